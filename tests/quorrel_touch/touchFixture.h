// A started puzzle application with a board of its own on top of the stage, driven by touches
// at content coordinates on the virtual clock. Sounds and game events are observed through the
// sound manager and the data store's event counters.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/gridTouchManager.h"
#include "games/quorrel/classes/middleGridObject.h"
#include "games/quorrel/classes/tutorialManager.h"
#include "games/quorrel/gameMain.h"
#include "games/quorrel/gameSettings.h"
#include "support/testApp.h"

namespace quorrel_touch {

using namespace quorrel;
using Phase = engine::TouchEvent::Phase;

inline testing_support::TestAppOptions productOptions(const std::string& mode, bool withRenderer) {
  testing_support::TestAppOptions o;
  o.flags = shell::BuildFlags{false, "quorrel", mode, false};
  o.runtime.withRenderer = withRenderer;
  return o;
}

class TouchApp {
 public:
  explicit TouchApp(const std::string& mode = "pies", bool withRenderer = false)
      : app(productOptions(mode, withRenderer)) {
    app.start();
    // Let the start-up's screen change finish and lift its touch block.
    app.wait(3000);
    // The tests' boards sit above whatever the start-up showed; a plate under them keeps
    // touches that no board object takes from reaching the screens beneath.
    holder = engine::newGroup(app.runtime().stage());
    holder->name = "testBoards";
    auto plate = engine::newRect(holder, 160, 284, 2000, 2000);
    plate->alpha = 0;
    plate->isHitTestable = true;
    plate->addTouchListener([](const engine::TouchEvent&) { return true; });
    app.shell().soundManager->onPlay = [sounds = sounds_](const std::string& path) { sounds->push_back(path); };
  }

  template <typename T>
  T& module() {
    return testing_support::gameModule<T>(app.shell());
  }
  const GameSettings& settings() { return module<GameSettingsModule>().settings; }

  // A new started board on top of the stage.
  BoardPtr newBoard(shell::ScreenParams options = {}) {
    auto board = std::dynamic_pointer_cast<Board>(module<GameMain>().newBoard(options));
    holder->insert(board->view);
    return board;
  }

  // Deals the given piece as the board's current one (its drag listener included).
  MiddleGridObjectPtr deal(Board& board, const PiecePattern& pattern, const std::string& type) {
    auto& middle = module<MiddleGridObjectManager>();
    if (board.currentMiddleGridObject) board.currentMiddleGridObject->view->removeSelf();
    auto piece = middle.createNewMiddleGridObject(board, pattern, type, false);
    board.currentMiddleGridObject = piece;
    if (settings().isDragMechanic.value_or(false)) module<GridTouchManager>().addMiddlePieceTouchListener(board, piece);
    app.wait(800);  // the cells grow in
    return piece;
  }

  void fill(Board& board, int slotId, const std::vector<int>& positions) {
    for (int position : positions)
      module<GridPieceObject>().fillGridPiece(board, board.sideGridObjects[slotId - 1]->pieceAt(position), {});
  }
  std::vector<int> filled(const Board& board, int slotId) {
    std::vector<int> out;
    for (const auto& p : board.sideGridObjects[slotId - 1]->gridPieces)
      if (p->isAvailable == false) out.push_back(p->id);
    return out;
  }

  double counter(const std::string& event) { return app.shell().data->getNumber("gameEvent", event).value_or(0); }
  int soundCount(const std::string& name) {
    int n = 0;
    for (const auto& s : *sounds_) n += s == "game_quorrel/sound/" + name + ".mp3";
    return n;
  }
  bool blocked() { return app.shell().uxUtils->isTouchBlocked(); }

  void touch(Phase phase, double x, double y) { app.runtime().touch(phase, x, y); }
  void tap(double x, double y) { app.tap(x, y); }
  void wait(double ms) { app.wait(ms); }

  testing_support::TestApp app;
  engine::DisplayObjectPtr holder;

 private:
  std::shared_ptr<std::vector<std::string>> sounds_ = std::make_shared<std::vector<std::string>>();
};

// Drags the piece so that its first cell ends over `cell` of side slot `slotId`, and returns
// the touch's end point.
inline engine::Point dragOnto(TouchApp& q, Board& board, const MiddleGridObject& piece, int slotId, int cell,
                              bool lift = true, Phase liftPhase = Phase::Ended) {
  const auto& anchor = piece.gridPieces.front();
  const auto& target = board.sideGridObjects[slotId - 1]->pieceAt(cell);
  const double dx = target->view->x - anchor->startX, dy = target->view->y - anchor->startY;
  const engine::Point from{150, 480}, to{from.x + dx, from.y + dy};  // below the board
  q.touch(Phase::Began, from.x, from.y);
  q.wait(17);
  q.touch(Phase::Moved, from.x + dx / 2, from.y + dy / 2);
  q.wait(17);
  q.touch(Phase::Moved, to.x, to.y);
  if (lift) q.touch(liftPhase, to.x, to.y);
  return to;
}

}  // namespace quorrel_touch
