// A started application of one of the puzzle products, with shortcuts to the package's modules
// and to the placement's completion (fill the positions, credit them, end the round), so that
// levels can be played through the board's operations without touches.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/gridPieceTypes.h"
#include "games/quorrel/classes/gridTouchManager.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/classes/middleGridObject.h"
#include "games/quorrel/classes/sideGridObject.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameMain.h"
#include "games/quorrel/gameSettings.h"
#include "support/testApp.h"

namespace quorrel_test {

using namespace quorrel;

inline testing_support::TestAppOptions productOptions(const std::string& mode, bool withRenderer = false) {
  testing_support::TestAppOptions o;
  o.flags = shell::BuildFlags{false, "quorrel", mode, false};
  o.runtime.withRenderer = withRenderer;
  return o;
}

class QuorrelApp {
 public:
  explicit QuorrelApp(const std::string& mode = "pies", bool withRenderer = false)
      : app(productOptions(mode, withRenderer)) {
    app.start();
    // A stage group for the boards the tests make themselves (the game screen does this in play).
    holder = engine::newGroup(app.runtime().stage());
    holder->name = "testBoards";
  }

  template <typename T>
  T& module() {
    return testing_support::gameModule<T>(app.shell());
  }
  GameMain& game() { return module<GameMain>(); }
  const GameSettings& settings() { return module<GameSettingsModule>().settings; }

  // A new started board, shown on the stage.
  BoardPtr newBoard(shell::ScreenParams options = {}) {
    auto board = std::dynamic_pointer_cast<Board>(game().newBoard(options));
    holder->insert(board->view);
    return board;
  }

  // The placement's completion for the given positions of a slot.
  void place(Board& board, const SideGridObjectPtr& slot, const std::vector<int>& positions) {
    auto& pieces = module<GridPieceObject>();
    auto piece = board.currentMiddleGridObject;
    module<GameEvent>().dispatch("placePiece", board.shared_from_this());
    int count = 0;
    for (int position : positions) {
      pieces.fillGridPiece(board, slot->pieceAt(position), piece ? piece->objectColor : Rgb{});
      ++count;
    }
    module<LevelScoreManager>().addRoundPointsPerSideGridObject(board, slot.get(), count, "placeGridObject");
    module<BoardManager>().endRound(board, piece, slot, count);
  }

  // Fills positions of a slot directly (setting up a position on the board).
  void fill(Board& board, int slotId, const std::vector<int>& positions) {
    for (int position : positions)
      module<GridPieceObject>().fillGridPiece(board, board.sideGridObjects[slotId - 1]->pieceAt(position), {});
  }

  int filledCount(const Board& board, int slotId) {
    int n = 0;
    for (const auto& p : board.sideGridObjects[slotId - 1]->gridPieces) n += p->isAvailable == false;
    return n;
  }

  double counter(const std::string& event) { return app.shell().data->getNumber("gameEvent", event).value_or(0); }

  // The texts of the floating round points currently on the board, by the slot under them.
  std::vector<std::pair<int, std::string>> floatingPoints(const Board& board) {
    std::vector<std::pair<int, std::string>> found;
    for (const auto& child : board.contentGroup->children()) {
      if (child->name != "roundPoints" || child->numChildren() < 2) continue;
      const auto& face = child->children()[1];
      for (const auto& slot : board.sideGridObjects)
        if (std::abs(face->x - slot->startX) < 0.01 && std::abs(face->y - (slot->startY - 8)) < 0.01)
          found.emplace_back(slot->id, face->text);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  testing_support::TestApp app;
  engine::DisplayObjectPtr holder;
};

}  // namespace quorrel_test
