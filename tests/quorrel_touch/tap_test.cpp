// The tap mechanic of "pies": a tapped slot that can take the piece receives it after its flight
// and ends the round; one that cannot sends it out and back without scoring.
#include <algorithm>

#include "touchFixture.h"

namespace quorrel_touch {
namespace {

engine::DisplayObjectPtr flightGroup(const Board& board) {
  for (const auto& child : board.view->children())
    if (child->name == "flyingGridPieces") return child;
  return nullptr;
}

TEST(TapPlacement, FittingSlotReceivesThePieceAfterItsFlightAndTheRoundEnds) {
  TouchApp q("pies");
  auto board = q.newBoard({.levelId = 5});  // target 175: the round cannot win
  auto piece = q.deal(*board, {2, 3}, "double");
  const auto slot = board->sideGridObjects[2];  // slot 3, right of the centre
  const double endRounds = q.counter("endRound"), placed = q.counter("placePiece");

  q.tap(slot->startX, slot->startY);
  EXPECT_EQ(q.soundCount("09menuclick04"), 1);
  EXPECT_TRUE(q.blocked());
  auto flight = flightGroup(*board);
  ASSERT_TRUE(flight);
  EXPECT_EQ(board->view->children().back(), flight);  // above everything on the board
  EXPECT_EQ(flight->numChildren(), 2u);

  // The slices fly with a back-out: they pass the slot's centre and settle on it.
  double furthest = 0;
  for (int frame = 0; frame < 20; ++frame) {
    q.app.runtime().stepFrame();
    furthest = std::max(furthest, piece->gridPieces[0]->view->x);
  }
  EXPECT_GT(furthest, slot->startX + 1);
  EXPECT_TRUE(q.filled(*board, 3).empty());
  EXPECT_EQ(q.counter("endRound"), endRounds);

  q.app.runtime().stepFrame();  // 350 ms
  EXPECT_EQ(q.filled(*board, 3), (std::vector<int>{2, 3}));
  EXPECT_EQ(board->sideGridObjects[2]->pieceAt(2)->view->alpha, 1);
  EXPECT_EQ(board->score.value(), 2);
  EXPECT_EQ(q.counter("placePiece"), placed + 1);
  EXPECT_EQ(q.counter("endRound"), endRounds + 1);
  EXPECT_FALSE(flightGroup(*board));
  EXPECT_NE(board->currentMiddleGridObject, piece);  // the next round's piece
  EXPECT_TRUE(q.blocked());
  q.wait(17);
  EXPECT_FALSE(q.blocked());
}

TEST(TapPlacement, SlotThatCannotTakeThePieceSendsItOutAndBackWithoutScoring) {
  TouchApp q("pies");
  auto board = q.newBoard({.levelId = 5});
  auto piece = q.deal(*board, {2, 3}, "double");
  q.fill(*board, 3, {3});
  const auto slot = board->sideGridObjects[2];
  const auto& gp = piece->gridPieces[0];
  const double released = q.counter("releasePiece"), endRounds = q.counter("endRound");

  q.tap(slot->startX, slot->startY);
  EXPECT_EQ(q.soundCount("09menuclick04"), 1);
  EXPECT_TRUE(q.blocked());
  EXPECT_FALSE(flightGroup(*board));  // a refused piece stays in its own group
  q.wait(233);                        // 250 ms after the tap
  EXPECT_EQ(q.counter("releasePiece"), released);
  q.app.runtime().stepFrame();
  EXPECT_EQ(q.counter("releasePiece"), released + 1);
  EXPECT_EQ(q.soundCount("16_swish_transition_subtle2"), 1);
  EXPECT_NEAR(gp->view->x, slot->startX, 1e-3);  // the turning point
  q.wait(17);
  EXPECT_FALSE(q.blocked());  // the player may tap again while the piece is on its way back
  EXPECT_NE(gp->view->x, gp->startX);
  q.wait(170);
  EXPECT_NE(gp->view->x, gp->startX);
  q.wait(17);  // 187 ms after turning back
  EXPECT_NEAR(gp->view->x, gp->startX, 1e-6);
  EXPECT_NEAR(gp->view->y, gp->startY, 1e-6);

  EXPECT_EQ(board->score.value(), 0);
  EXPECT_EQ(q.counter("endRound"), endRounds);
  EXPECT_EQ(q.filled(*board, 3), (std::vector<int>{3}));
  EXPECT_EQ(board->currentMiddleGridObject, piece);
}

TEST(TapPlacement, SecondTapDuringAFlightIsSwallowedByTheBlocker) {
  TouchApp q("pies");
  auto board = q.newBoard({.levelId = 5});
  q.deal(*board, {1}, "topRight");
  const auto& s3 = board->sideGridObjects[2];
  const auto& s1 = board->sideGridObjects[0];

  q.tap(s3->startX, s3->startY);
  q.wait(100);
  q.tap(s1->startX, s1->startY);
  q.wait(400);
  EXPECT_EQ(q.filled(*board, 3), (std::vector<int>{1}));
  EXPECT_TRUE(q.filled(*board, 1).empty());
  EXPECT_EQ(q.soundCount("09menuclick04"), 1);
  EXPECT_NE(q.app.logText().find("touch\tdisabledPress\tpieceInput"), std::string::npos);

  // The same during a refusal's outward flight.
  auto piece = q.deal(*board, {1}, "topRight");
  q.tap(s3->startX, s3->startY);  // slice 1 of slot 3 is taken now
  q.wait(100);
  q.tap(s1->startX, s1->startY);
  q.wait(400);
  EXPECT_TRUE(q.filled(*board, 1).empty());
  EXPECT_EQ(q.soundCount("09menuclick04"), 2);
  EXPECT_EQ(board->currentMiddleGridObject, piece);
}

// A level that ends with the round's placement: won by reaching the target, or lost because
// the next piece fits nowhere. The end overlay's own touch block is lifted by the placement's
// pending unblock, so the slots themselves must ignore the taps.
struct EndCase {
  const char* name;
  bool win;
};

class TapAfterLevelEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(TapAfterLevelEnd, TapsOnSlotsDoNothing) {
  TouchApp q("pies");
  BoardPtr board;
  if (GetParam().win) {
    board = q.newBoard({.levelId = 5, .startScore = 174});  // one slice wins
    q.deal(*board, {1}, "topRight");
  } else {
    board = q.newBoard({.levelId = 5});
    // The preview's piece will fit nowhere: its positions are taken in every slot.
    const auto next = q.module<MiddleGridObjectManager>().storedNextPiece();
    ASSERT_TRUE(next);
    for (int id = 1; id <= 6; ++id) q.fill(*board, id, next->pattern);
    int free = 1;
    while (std::find(next->pattern.begin(), next->pattern.end(), free) != next->pattern.end()) ++free;
    q.deal(*board, {free}, "topRight");
  }
  const auto& s1 = board->sideGridObjects[0];
  q.tap(s1->startX, s1->startY);
  q.wait(400);
  ASSERT_FALSE(board->isActive);
  // The overlay's block holds; lifted here, the taps reach the inactive board itself.
  EXPECT_TRUE(q.blocked());
  q.app.shell().uxUtils->enableTouch(GetParam().win ? "gameOverlay_win" : "gameOverlay_die");
  EXPECT_FALSE(q.blocked());

  const auto before = q.filled(*board, 4);
  const double sounds = q.soundCount("09menuclick04"), placed = q.counter("placePiece"),
               released = q.counter("releasePiece");
  const auto& s4 = board->sideGridObjects[3];
  q.tap(s4->startX, s4->startY);
  q.tap(s1->startX, s1->startY);
  q.wait(400);
  EXPECT_EQ(q.soundCount("09menuclick04"), sounds);
  EXPECT_EQ(q.counter("placePiece"), placed);
  EXPECT_EQ(q.counter("releasePiece"), released);
  EXPECT_EQ(q.filled(*board, 4), before);
  EXPECT_FALSE(flightGroup(*board));
}

INSTANTIATE_TEST_SUITE_P(Overlays, TapAfterLevelEnd, ::testing::Values(EndCase{"win", true}, EndCase{"loss", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorrel_touch
