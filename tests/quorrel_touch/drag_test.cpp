// The drag mechanic of "dotGrid": the piece follows the finger from wherever the touch began,
// the free cells under it light up, and letting go places it there or sends it home.
#include "games/quorrel/gameModes.h"
#include "touchFixture.h"

namespace quorrel_touch {
namespace {

std::vector<int> highlighted(const Board& board, int slotId) {
  std::vector<int> out;
  for (const auto& gp : board.sideGridObjects[slotId - 1]->gridPieces)
    if (gp->highlightPiece && gp->highlightPiece->alpha > 0) out.push_back(gp->id);
  return out;
}

struct DropCase {
  const char* name;
  PiecePattern pattern;
  const char* type;
  int cell;                 // of slot 2, under the piece's first cell
  std::vector<int> taken;   // cells of slot 2 filled beforehand
  std::vector<int> placed;  // empty: the piece goes home
};

class DragDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(DragDrop, PlacesOnFreeCellsOfTheSameShapeOrSendsThePieceHome) {
  const DropCase& c = GetParam();
  TouchApp q("dotGrid");
  auto board = q.newBoard({.levelId = 5});
  auto piece = q.deal(*board, c.pattern, c.type);
  q.fill(*board, 2, c.taken);
  const double grabs = q.counter("grabPiece"), placed = q.counter("placePiece"), released = q.counter("releasePiece");
  const double score = board->score.value();

  dragOnto(q, *board, *piece, 2, c.cell, false);
  EXPECT_EQ(q.counter("grabPiece"), grabs + 1);
  EXPECT_EQ(q.soundCount("tap"), 1);
  EXPECT_EQ(highlighted(*board, 2), c.placed);  // lit while the finger is still down
  q.touch(Phase::Ended, 0, 0);                  // the piece stays where the finger moved it

  std::vector<int> expectedFilled = c.taken;
  expectedFilled.insert(expectedFilled.end(), c.placed.begin(), c.placed.end());
  std::sort(expectedFilled.begin(), expectedFilled.end());
  EXPECT_EQ(q.filled(*board, 2), expectedFilled);
  EXPECT_TRUE(highlighted(*board, 2).empty());
  if (!c.placed.empty()) {
    EXPECT_EQ(q.counter("placePiece"), placed + 1);
    EXPECT_EQ(q.counter("releasePiece"), released);
    EXPECT_EQ(board->score.value(), score + static_cast<double>(c.placed.size()));
    EXPECT_NE(board->currentMiddleGridObject, piece);
  } else {
    EXPECT_EQ(q.counter("placePiece"), placed);
    EXPECT_EQ(q.counter("releasePiece"), released + 1);
    EXPECT_EQ(board->score.value(), score);
    q.wait(217);
    for (const auto& gp : piece->gridPieces) {
      EXPECT_NEAR(gp->view->x, gp->startX, 1e-6);
      EXPECT_NEAR(gp->view->y, gp->startY, 1e-6);
    }
  }
}

// Slot 2's cells: 1 2 3 / 4 5 6 / 7 8 9.
INSTANTIATE_TEST_SUITE_P(Shapes, DragDrop,
                         ::testing::Values(DropCase{"pairOnFreeCells", {1, 2}, "double", 4, {}, {4, 5}},
                                           DropCase{"pairFromTheLastCellOfARow", {1, 2}, "double", 3, {}, {}},
                                           DropCase{"pairOverATakenCell", {1, 2}, "double", 4, {5}, {}},
                                           DropCase{"columnOnFreeCells", {1, 4}, "double", 3, {}, {3, 6}},
                                           DropCase{"columnFromTheLastRow", {1, 4}, "double", 7, {}, {}},
                                           DropCase{"cornerOnFreeCells", {2, 4, 5}, "smallcorner", 5, {}, {5, 7, 8}},
                                           DropCase{"cornerThatWouldWrapLeft", {2, 4, 5}, "smallcorner", 4, {}, {}},
                                           DropCase{"firstCellOnATakenCell", {1}, "single", 5, {5}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DragDrop, LettingGoAwayFromEverySlotSendsThePieceHomeIn200Ms) {
  for (Phase lift : {Phase::Ended, Phase::Cancelled}) {
    SCOPED_TRACE(engine::phaseName(lift));
    TouchApp q("dotGrid");
    auto board = q.newBoard({.levelId = 5});
    auto piece = q.deal(*board, {1, 2}, "double");
    const double released = q.counter("releasePiece");
    const auto& gp = piece->gridPieces[1];

    q.touch(Phase::Began, 300, 520);
    q.touch(Phase::Moved, 260, 540);
    EXPECT_NEAR(gp->view->x, gp->startX - 40, 1e-9);
    EXPECT_NEAR(gp->view->y, gp->startY + 20, 1e-9);
    q.touch(lift, 260, 540);
    EXPECT_EQ(q.counter("releasePiece"), released + 1);
    EXPECT_EQ(q.soundCount("16_swish_transition_subtle2"), 1);
    EXPECT_TRUE(q.blocked());
    EXPECT_NE(q.app.logText().find("touch\tdisabled\tdragPieceBack"), std::string::npos);
    q.wait(183);
    EXPECT_GT(std::abs(gp->view->x - gp->startX), 1e-3);
    q.wait(17);  // 200 ms
    EXPECT_NEAR(gp->view->x, gp->startX, 1e-6);
    EXPECT_NEAR(gp->view->y, gp->startY, 1e-6);
    EXPECT_TRUE(q.blocked());
    q.wait(17);
    EXPECT_FALSE(q.blocked());
    EXPECT_TRUE(q.filled(*board, 1).empty() && q.filled(*board, 2).empty() && q.filled(*board, 3).empty() &&
                q.filled(*board, 4).empty());
    EXPECT_EQ(board->currentMiddleGridObject, piece);
  }
}

// A piece sits centred in its 3 x 3 box, so a shape two cells wide lies between the box's
// columns. Moved by the offset from its box to a slot's, its cells end on the borders between
// the slot's columns, strictly inside no cell: it goes home. Moved a quarter cell further right
// and down, every shape of the mode lands on the empty slot, whichever is dealt.
TEST(DragDrop, EveryShapeMovedFromItsBoxToASlotAQuarterCellOffLandsButOneOnTheColumnBordersGoesHome) {
  // Each drop on a board of its own app: a placement may bring up the rating prompt over the next.
  auto drop = [](const PiecePattern& pattern, const std::string& type, double cellsOff) {
    TouchApp q("dotGrid");
    auto board = q.newBoard({.levelId = 5});
    q.deal(*board, pattern, type);
    const double off = cellsOff * q.settings().gridObjectSize / 3;
    const auto& slot = *board->sideGridObjects[1];
    const engine::Point from{engine::ScreenMetrics::kContentWidth / 2, q.settings().gameBoardCenterY};
    const engine::Point to{slot.startX + off, slot.startY + off};
    q.touch(Phase::Began, from.x, from.y);
    q.wait(17);
    q.touch(Phase::Moved, (from.x + to.x) / 2, (from.y + to.y) / 2);
    q.wait(17);
    q.touch(Phase::Moved, to.x, to.y);
    q.touch(Phase::Ended, to.x, to.y);
    EXPECT_EQ(q.counter("releasePiece"), q.filled(*board, 2).empty() ? 1 : 0);
    return q.filled(*board, 2).size();
  };

  EXPECT_EQ(drop({1, 2}, "double", 0), 0u);
  for (const auto& [type, patterns] : dotGridPieceTypes()) {
    for (const auto& pattern : patterns) {
      SCOPED_TRACE(type + " " + testing::PrintToString(pattern));
      EXPECT_EQ(drop(pattern, type, 0.25), pattern.size());
    }
  }
}

TEST(DragDrop, AFingerArrivingMidGestureDoesNotMoveThePiece) {
  TouchApp q("dotGrid");
  auto board = q.newBoard({.levelId = 5});
  auto piece = q.deal(*board, {1, 2}, "double");
  const double grabs = q.counter("grabPiece"), released = q.counter("releasePiece");
  const auto& gp = piece->gridPieces[0];

  q.app.shell().uxUtils->disableTouch("test");
  q.touch(Phase::Began, 150, 480);  // swallowed by the blocker
  q.app.shell().uxUtils->enableTouch("test");
  q.touch(Phase::Moved, 100, 400);
  q.touch(Phase::Ended, 100, 400);
  EXPECT_EQ(gp->view->x, gp->startX);
  EXPECT_EQ(gp->view->y, gp->startY);
  EXPECT_EQ(q.counter("grabPiece"), grabs);
  EXPECT_EQ(q.counter("releasePiece"), released);

  // A drag that does begin on the piece still works afterwards.
  dragOnto(q, *board, *piece, 2, 4);
  EXPECT_EQ(q.filled(*board, 2), (std::vector<int>{4, 5}));
}

TEST(DragDrop, TouchesOnThePieceOfAWonLevelDoNothing) {
  TouchApp q("dotGrid");
  const double target = q.newBoard({.levelId = 5})->targetPoints;
  auto board = q.newBoard({.levelId = 5, .startScore = target - 1});  // one cell wins
  auto piece = q.deal(*board, {1}, "single");
  dragOnto(q, *board, *piece, 1, 1);
  ASSERT_FALSE(board->isActive);
  q.wait(20);
  // The overlay's block holds; lifted here, the touches reach the inactive board itself.
  EXPECT_TRUE(q.blocked());
  q.app.shell().uxUtils->enableTouch("gameOverlay_win");
  ASSERT_FALSE(q.blocked());
  const double grabs = q.counter("grabPiece"), released = q.counter("releasePiece");
  const double x = piece->gridPieces[0]->view->x;
  q.touch(Phase::Began, 150, 480);
  q.touch(Phase::Moved, 100, 400);
  q.touch(Phase::Ended, 100, 400);
  EXPECT_EQ(q.counter("grabPiece"), grabs);
  EXPECT_EQ(q.counter("releasePiece"), released);
  EXPECT_EQ(piece->gridPieces[0]->view->x, x);
}

}  // namespace
}  // namespace quorrel_touch
