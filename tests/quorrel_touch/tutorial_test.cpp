// The first-start tutorial: a hand over the board for the first two rounds of a tutorial board.
#include "touchFixture.h"

namespace quorrel_touch {
namespace {

engine::DisplayObjectPtr child(const engine::DisplayObjectPtr& group, const std::string& name) {
  if (!group) return nullptr;
  for (const auto& c : group->children())
    if (c->name == name) return c;
  return nullptr;
}
engine::DisplayObjectPtr hand(const Board& board) { return child(board.tutorialSlide, "tutorialHand"); }

bool registered(TouchApp& q, const std::string& name) {
  for (const auto& r : q.app.shell().tntManager->transitions())
    if (r->id == name) return true;
  for (const auto& r : q.app.shell().tntManager->timers())
    if (r->id == name) return true;
  return false;
}

// Plays the round's piece into the slot with the given id, by the product's own gesture.
void playInto(TouchApp& q, Board& board, int slotId) {
  const auto& slot = board.sideGridObjects[slotId - 1];
  if (q.settings().isDragMechanic.value_or(false)) {
    const auto& piece = *board.currentMiddleGridObject;
    dragOnto(q, board, piece, slotId, piece.gridPieces.front()->id);
  } else {
    q.tap(slot->startX, slot->startY);
  }
  q.wait(400);
}

struct PlanCase {
  const char* mode;
  int first, second;  // the slots the hand points at in rounds 1 and 2
  double u;
};

class TutorialPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(TutorialPlan, HandPointsAtThePlannedSlotsInTheFirstTwoRoundsOnly) {
  const PlanCase& c = GetParam();
  TouchApp q(c.mode);
  auto board = q.newBoard({.isTutorial = true, .levelId = 5});
  ASSERT_TRUE(board->tutorialGroup);
  EXPECT_EQ(board->tutorialGroup->parent(), board->contentGroup.get());
  EXPECT_EQ(board->contentGroup->children().back(), board->tutorialGroup);  // above the pieces

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(board->currentTutorialSlide, round);
    auto h = hand(*board);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->width, 51, 1e-9);
    EXPECT_NEAR(h->anchorX, 0.45, 1e-9);
    EXPECT_NEAR(h->anchorY, 0.15, 1e-9);
    EXPECT_EQ(h->rotation, -20);
    // In, and (dot grid) across to the slot: 5 u in all; the tap hand waits on its slot.
    q.wait(5 * c.u + 1);
    const auto& slot = board->sideGridObjects[(round == 1 ? c.first : c.second) - 1];
    EXPECT_NEAR(h->x, slot->startX, 1e-6);
    EXPECT_NEAR(h->y, slot->startY, 1e-6);
    EXPECT_GT(h->alpha, 0);
    playInto(q, *board, slot->id);
  }
  EXPECT_FALSE(board->tutorialSlide);
  EXPECT_EQ(board->tutorialGroup->numChildren(), 0u);
  playInto(q, *board, c.second);
  EXPECT_FALSE(board->tutorialSlide);
  EXPECT_EQ(board->tutorialGroup->numChildren(), 0u);
  EXPECT_TRUE(board->isActive);
}

INSTANTIATE_TEST_SUITE_P(Modes, TutorialPlan,
                         ::testing::Values(PlanCase{"pies", 3, 5, 700}, PlanCase{"dotGrid", 2, 1, 450}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(Tutorial, OrdinaryBoardHasNoTutorialLayer) {
  TouchApp q("pies");
  auto board = q.newBoard({.levelId = 1});
  EXPECT_FALSE(board->tutorialGroup);
  EXPECT_FALSE(board->tutorialSlide);
}

TEST(Tutorial, HandFadesOutAfterAGoodPlacementButNotAfterARefusedOne) {
  TouchApp q("pies");
  auto board = q.newBoard({.isTutorial = true, .levelId = 5});
  q.wait(1500);
  auto slide = board->tutorialSlide;
  ASSERT_TRUE(slide);
  // Slot 3 cannot take the piece: the hand stays.
  q.fill(*board, 3, board->currentMiddleGridObject->filledGridPositions);
  const auto& s3 = board->sideGridObjects[2];
  q.tap(s3->startX, s3->startY);
  q.wait(500);
  EXPECT_EQ(slide->alpha, 1);
  EXPECT_EQ(board->tutorialSlide, slide);

  const auto& s1 = board->sideGridObjects[0];
  q.tap(s1->startX, s1->startY);
  q.wait(117);
  EXPECT_GT(slide->alpha, 0.1);
  EXPECT_LT(slide->alpha, 0.9);
  q.wait(133);  // 250 ms after the tap
  EXPECT_NEAR(slide->alpha, 0, 1e-9);
  EXPECT_EQ(board->tutorialSlide, slide);  // the piece is still flying
  q.wait(117);
  EXPECT_FALSE(slide->parent());  // round 2 replaced it
  ASSERT_TRUE(board->tutorialSlide);
  EXPECT_EQ(board->tutorialSlide->alpha, 1);
}

TEST(Tutorial, TapHandPulsesOnItsSlotAndFadesInAgainAfter36400Ms) {
  TouchApp q("pies");
  auto board = q.newBoard({.isTutorial = true, .levelId = 5});
  auto h = hand(*board);
  ASSERT_TRUE(h);
  const auto& s3 = board->sideGridObjects[2];
  EXPECT_EQ(h->alpha, 0);
  EXPECT_EQ(h->xScale, 2);
  q.wait(700);
  EXPECT_NEAR(h->alpha, 0, 1e-9);  // u of waiting
  q.wait(700);
  EXPECT_NEAR(h->alpha, 1, 1e-9);
  EXPECT_NEAR(h->xScale, 1, 1e-9);
  q.wait(700);
  EXPECT_NEAR(h->xScale, 1.5, 1e-9);  // pulse 1 presses
  q.wait(700);
  EXPECT_NEAR(h->xScale, 1, 1e-9);  // pulse 2 releases
  EXPECT_TRUE(registered(q, "tutorialAniHandIn"));
  EXPECT_TRUE(registered(q, "tutorialAniHandUpDown_2"));
  EXPECT_TRUE(registered(q, "tutorialSlideTimer"));

  q.wait(36400 - 2800 - 350);  // inside pulse 50: fading out
  EXPECT_LT(h->alpha, 0.9);
  EXPECT_GT(h->alpha, 0.1);
  EXPECT_TRUE(registered(q, "tutorialAniHandUpDown_50"));
  q.wait(350);  // 36.4 s: the loop starts again
  EXPECT_EQ(h->alpha, 0);
  EXPECT_EQ(h->xScale, 2);
  q.wait(700);
  EXPECT_NEAR(h->xScale, 2, 1e-9);
  q.wait(350);
  EXPECT_GT(h->alpha, 0.1);  // fading in again on the same slot
  EXPECT_LT(h->xScale, 2);
  q.wait(350);
  EXPECT_NEAR(h->alpha, 1, 1e-9);
  EXPECT_NEAR(h->xScale, 1, 1e-9);
  EXPECT_EQ(h->x, s3->startX);
  EXPECT_EQ(h->y, s3->startY);
}

TEST(Tutorial, DragHandCarriesAFaintCopyOfThePieceToItsSlotEvery2700Ms) {
  TouchApp q("dotGrid");
  auto board = q.newBoard({.isTutorial = true, .levelId = 5});
  auto h = hand(*board);
  auto copy = child(board->tutorialSlide, "tutorialPiece");
  ASSERT_TRUE(h && copy);
  const auto& piece = *board->currentMiddleGridObject;
  EXPECT_EQ(copy->numChildren(), piece.gridPieces.size());  // the cells only: no disc
  // Hand above the copy.
  EXPECT_EQ(board->tutorialSlide->children().back(), h);
  const auto& s2 = board->sideGridObjects[1];

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(h->alpha, 0);
    EXPECT_EQ(copy->alpha, 0);
    EXPECT_EQ(h->xScale, 2);
    // The copy starts right over the piece, cell on cell, with the hand on it.
    for (size_t i = 0; i < piece.gridPieces.size(); ++i) {
      const auto& cell = copy->children()[i];
      EXPECT_NEAR(copy->x + cell->x, piece.gridPieces[i]->view->x, 1e-9);
      EXPECT_NEAR(copy->y + cell->y, piece.gridPieces[i]->view->y, 1e-9);
    }
    EXPECT_EQ(h->x, copy->x);
    EXPECT_EQ(h->y, copy->y);
    const double startX = copy->x;
    q.wait(900);  // in
    EXPECT_NEAR(h->alpha, 1, 1e-9);
    EXPECT_NEAR(copy->alpha, 0.25, 1e-9);
    EXPECT_EQ(h->x, startX);
    q.wait(1350);  // across
    EXPECT_NEAR(h->x, s2->startX, 1e-6);
    EXPECT_NEAR(copy->y, s2->startY, 1e-6);
    q.wait(450);  // out, and the next pass begins
  }
  for (const char* name : {"tutorialAniHandIn", "tutorialAniHandDrag", "tutorialAniHandOut", "tutorialSlideTimer"})
    EXPECT_TRUE(registered(q, name)) << name;
}

TEST(Tutorial, HandPointsAt100100WhenThePlannedSlotIsMissing) {
  for (const char* mode : {"pies", "dotGrid"}) {
    SCOPED_TRACE(mode);
    TouchApp q(mode);
    auto board = q.newBoard({.isTutorial = true, .levelId = 5});
    auto& tutorial = q.module<TutorialManager>();
    tutorial.removeTutorialSlide(*board);
    tutorial.showTutorialSlide(*board, 1, board->currentMiddleGridObject, {});
    q.wait(5 * tutorial.timeUnit() + 1);
    auto h = hand(*board);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->x, 100, 1e-6);
    EXPECT_NEAR(h->y, 100, 1e-6);
  }
}

}  // namespace
}  // namespace quorrel_touch
