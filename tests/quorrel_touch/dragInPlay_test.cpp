// Drags in a level of the square-grid game opened the way a player opens it (the screen change
// from the start-up's screen), at the moments where the cells' boxes, cached by the drag on first
// use, could be taken from a board that is not yet, or no longer, where it is drawn: the first
// frames after the change, while its cover is still fading, and after new screen shapes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "games/quorrel/classes/gridTouchManager.h"
#include "games/quorrel/gameMain.h"
#include "support/findObject.h"
#include "support/testApp.h"

namespace quorrel_touch {
namespace {

using namespace quorrel;
using Phase = engine::TouchEvent::Phase;
using engine::DisplayObjectPtr;

constexpr double kFrame = 1000.0 / 60;

engine::Point contentCentre(const engine::DisplayObject& object) {
  if (const engine::DisplayObject* parent = object.parent()) return parent->localToContent(object.x, object.y);
  return {object.x, object.y};
}

using testing_support::findNamed;

// Where the current piece fits in a slot still empty (so that no slot fills and empties): the
// slot, the anchor cell and the cells the piece covers.
struct Spot {
  SideGridObjectPtr slot;
  GridPiecePtr anchor;
  std::vector<int> cells;
};

class PlayedLevel {
 public:
  PlayedLevel() : app(options()) {
    app.start();
    app.wait(3000);  // the start-up (a first start: the tutorial board) settled
  }
  static testing_support::TestAppOptions options() {
    testing_support::TestAppOptions o;
    o.flags = shell::BuildFlags{false, "quorrel", "dotGrid", false};
    o.runtime.pixelWidth = 640;
    o.runtime.pixelHeight = 1136;
    return o;
  }

  BoardPtr board() { return testing_support::gameModule<GameMain>(app.shell()).currentBoard(); }
  bool blocked() { return app.shell().uxUtils->isTouchBlocked(); }
  double counter(const std::string& event) { return app.shell().data->getNumber("gameEvent", event).value_or(0); }
  void open() {
    auto params = std::make_shared<shell::ScreenParams>();
    params->levelId = 5;
    app.shell().screenManager->transition("gameScreen", "playFromMainMenu", params);
  }

  std::optional<Spot> spotFor(Board& b) {
    auto& touch = testing_support::gameModule<GridTouchManager>(app.shell());
    const MiddleGridObject& piece = *b.currentMiddleGridObject;
    for (const auto& slot : b.sideGridObjects) {
      if (!filled(*slot).empty()) continue;
      for (const auto& anchor : slot->gridPieces) {
        if (!anchor->isAvailable.value_or(false)) continue;
        ShapeMatch m = touch.highlightPiecesFromFoundPiece(b, piece, anchor, *slot, true);
        if (!m.success) continue;
        Spot s{slot, anchor, {}};
        for (const auto& gp : m.pieces) s.cells.push_back(gp->id);
        return s;
      }
    }
    return std::nullopt;
  }

  // Drags the current piece so that its first cell ends on the centre of the anchor cell as it is
  // drawn now, and lets go there.
  void dragOnto(Board& b, const Spot& spot) {
    const auto& first = b.currentMiddleGridObject->gridPieces.front();
    const engine::Point home = first->view->parent()->localToContent(first->startX, first->startY);
    const engine::Point target = contentCentre(*spot.anchor->view);
    const engine::Point from{150, 480}, to{from.x + target.x - home.x, from.y + target.y - home.y};
    app.runtime().touch(Phase::Began, from.x, from.y);
    app.wait(kFrame);
    app.runtime().touch(Phase::Moved, (from.x + to.x) / 2, (from.y + to.y) / 2);
    app.wait(kFrame);
    app.runtime().touch(Phase::Moved, to.x, to.y);
    app.runtime().touch(Phase::Ended, to.x, to.y);
  }

  std::vector<int> filled(const SideGridObject& slot) {
    std::vector<int> out;
    for (const auto& gp : slot.gridPieces)
      if (gp->isAvailable == false) out.push_back(gp->id);
    return out;
  }

  testing_support::TestApp app;
};

TEST(DragInPlay, ADropInTheFirstFramesOfTheLevelAndEveryLaterDropLandWhereAimed) {
  PlayedLevel q;
  const BoardPtr before = q.board();
  q.open();
  const double grabs = q.counter("grabPiece");

  // Until the level's board is there and the change lifts its block, a drag reaches nothing.
  BoardPtr board;
  for (int frame = 0; frame < 60; ++frame) {
    q.app.wait(kFrame);
    if (q.board() != before && !q.blocked()) {
      board = q.board();
      break;
    }
    q.app.runtime().touch(Phase::Began, 150, 480);
    q.app.runtime().touch(Phase::Moved, 60, 200);
    q.app.runtime().touch(Phase::Ended, 60, 200);
  }
  ASSERT_TRUE(board) << "the level never became touchable";
  EXPECT_EQ(q.counter("grabPiece"), grabs);
  // The first touchable frame: the cover is still fading out and the piece still growing in.
  DisplayObjectPtr cover = findNamed(q.app.shell().layers.top, "screenTransitionCover");
  ASSERT_TRUE(cover);
  EXPECT_GT(cover->alpha, 0.5);
  EXPECT_LT(board->currentMiddleGridObject->gridPieces.front()->view->xScale, 0.9);

  std::optional<Spot> spot = q.spotFor(*board);
  ASSERT_TRUE(spot);
  q.dragOnto(*board, *spot);
  EXPECT_EQ(q.counter("grabPiece"), grabs + 1);
  EXPECT_EQ(q.filled(*spot->slot), spot->cells) << "the drop in the first frames";

  // Settled: the boxes taken in those first frames are still those of the cells.
  q.app.wait(1500);
  ASSERT_TRUE(board->isActive);
  for (const auto& slot : board->sideGridObjects)
    for (const auto& gp : slot->gridPieces) {
      ASSERT_TRUE(gp->box) << "every cell was tested by the drag";
      const engine::Point c = contentCentre(*gp->view);
      EXPECT_NEAR((gp->box->xMin + gp->box->xMax) / 2, c.x, 1e-9);
      EXPECT_NEAR((gp->box->yMin + gp->box->yMax) / 2, c.y, 1e-9);
    }
  std::optional<Spot> next = q.spotFor(*board);
  ASSERT_TRUE(next);
  q.dragOnto(*board, *next);
  EXPECT_EQ(q.filled(*next->slot), next->cells) << "a later drop of the level";
}

TEST(DragInPlay, DropsAfterTheWindowTakesNewShapesLandOnTheCellsAsDrawn) {
  PlayedLevel q;
  q.open();
  q.app.wait(1500);
  BoardPtr board = q.board();
  ASSERT_TRUE(board && board->isActive && !q.blocked());

  // A first drop caches the boxes on the shape the level opened on.
  std::optional<Spot> spot = q.spotFor(*board);
  ASSERT_TRUE(spot);
  q.dragOnto(*board, *spot);
  ASSERT_EQ(q.filled(*spot->slot), spot->cells);
  q.app.wait(500);

  for (auto [w, h] : {std::pair{1136, 640}, std::pair{1080, 2400}, std::pair{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    q.app.runtime().setScreenSize(w, h);
    q.app.wait(100);
    ASSERT_TRUE(board->isActive);
    std::optional<Spot> next = q.spotFor(*board);
    ASSERT_TRUE(next);
    q.dragOnto(*board, *next);
    EXPECT_EQ(q.filled(*next->slot), next->cells);
    q.app.wait(500);
  }
}

}  // namespace
}  // namespace quorrel_touch
