// Rounds: the fit test that loses a level, the stored next piece across boards, and whole levels
// played through the board's operations to a win and to a loss.
#include "quorrelFixture.h"

namespace quorrel_test {
namespace {

// The slot the piece goes into: with `completeSlots`, the fitting slot it fills the most (a slot
// it completes first); otherwise the first fitting slot it does not complete, if any.
SideGridObjectPtr chooseSlot(QuorrelApp& q, Board& board, bool completeSlots) {
  auto& input = q.module<GridInputManager>();
  const auto& piece = *board.currentMiddleGridObject;
  SideGridObjectPtr best, firstFit;
  int bestFilled = -1;
  for (const auto& slot : board.sideGridObjects) {
    if (!input.canPlaceGridObject(board, piece, *slot)) continue;
    if (!firstFit) firstFit = slot;
    int after = q.filledCount(board, slot->id) + static_cast<int>(piece.filledGridPositions.size());
    if (completeSlots ? after > bestFilled : (after < 6 && !best)) {
      best = slot;
      bestFilled = after;
    }
  }
  return best ? best : firstFit;
}

// Plays rounds until the board stops; returns the number of rounds played.
int playOut(QuorrelApp& q, Board& board, bool completeSlots) {
  int rounds = 0;
  while (board.isActive && rounds < 500) {
    auto slot = chooseSlot(q, board, completeSlots);
    if (!slot) {
      ADD_FAILURE() << "an active board's piece fits nowhere";
      break;
    }
    q.place(board, slot, board.currentMiddleGridObject->filledGridPositions);
    ++rounds;
  }
  return rounds;
}

bool hasOverlay(const Board& board) {
  return !board.view->children().empty() && board.view->children().back()->name == "gameOverlay";
}

TEST(FitTest, PieceThatFitsNoSlotLosesAtTheStartOfItsRound) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 5});
  auto& middle = q.module<MiddleGridObjectManager>();
  for (int slot = 1; slot <= 6; ++slot) q.fill(*board, slot, {1});
  auto previewBefore = board->currentNextMiddleGridObject;
  const double dieAnimations = q.counter("dieAnimation");

  board->pieceOdds = {{"topRight", 1}};
  middle.clearStoredNextPiece();
  q.module<BoardManager>().newRound(*board, false);

  EXPECT_EQ(board->currentMiddleGridObject->currentObjectShape, (PiecePattern{1}));
  EXPECT_FALSE(board->isActive);
  EXPECT_TRUE(hasOverlay(*board));
  EXPECT_EQ(q.counter("dieAnimation"), dieAnimations + 1);
  EXPECT_FALSE(middle.storedNextPiece());
  EXPECT_EQ(board->currentNextMiddleGridObject, previewBefore);  // no preview for a lost round
}

TEST(FitTest, OnlyTheRoundsPieceIsTestedNotThePreview) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 5});
  auto& middle = q.module<MiddleGridObjectManager>();
  for (int slot = 1; slot <= 6; ++slot) q.fill(*board, slot, {1});

  board->pieceOdds = {{"right", 1}};
  middle.clearStoredNextPiece();
  q.module<BoardManager>().newRound(*board, false);
  ASSERT_TRUE(board->isActive);
  EXPECT_EQ(board->currentMiddleGridObject->currentObjectShape, (PiecePattern{2}));

  // A preview that fits nowhere is still shown and the round is played.
  board->pieceOdds = {{"topRight", 1}};
  middle.getNewMiddleGridNextPieceObject(*board);
  EXPECT_EQ(board->currentNextMiddleGridObject->currentObjectShape, (PiecePattern{1}));
  EXPECT_TRUE(board->isActive);

  // It is the next round's piece: placing the current one hands it out, and it loses.
  q.place(*board, board->sideGridObjects[0], {2});
  EXPECT_EQ(board->currentMiddleGridObject->currentObjectShape, (PiecePattern{1}));
  EXPECT_FALSE(board->isActive);
}

TEST(FitTest, DotGridTriesEveryCellAsAnAnchorAndNeverWrapsRows) {
  QuorrelApp q("dotGrid");
  auto board = q.newBoard({.levelId = 1});
  auto& touch = q.module<GridTouchManager>();
  auto& middle = q.module<MiddleGridObjectManager>();
  auto pair = middle.createNewMiddleGridObject(*board, PiecePattern{1, 2}, std::string("double"), false);
  const auto& slot = *board->sideGridObjects[0];
  // Anchored on cell 3 the second cell would wrap into row 2.
  EXPECT_FALSE(touch.highlightPiecesFromFoundPiece(*board, *pair, slot.pieceAt(3), slot, true).success);
  auto match = touch.highlightPiecesFromFoundPiece(*board, *pair, slot.pieceAt(5), slot);
  ASSERT_TRUE(match.success);
  EXPECT_EQ(match.pieces[1]->id, 6);
  EXPECT_DOUBLE_EQ(match.pieces[0]->highlightPiece->alpha, 0.5);

  // Every slot filled but for single cells at row ends: a pair fits nowhere, so the round loses.
  for (int s = 1; s <= 4; ++s) q.fill(*board, s, {1, 2, 4, 5, 6, 7, 8, 9});
  board->pieceOdds = {{"double", 1}};
  middle.clearStoredNextPiece();
  q.module<BoardManager>().newRound(*board, false);
  EXPECT_FALSE(board->isActive);
}

TEST(WholeLevel, PlayedToAWin) {
  QuorrelApp q("pies");
  const double created = q.counter("create"), started = q.counter("start"), ends = q.counter("endRound"),
               newRounds = q.counter("newRound"), placed = q.counter("placePiece"), wins = q.counter("win");
  auto board = q.newBoard();  // nothing stored yet: level 1
  ASSERT_EQ(board->levelId(), 1);
  EXPECT_TRUE(board->isActive);

  int rounds = playOut(q, *board, true);
  ASSERT_FALSE(board->isActive);
  EXPECT_GE(board->score.value(), 35);
  EXPECT_TRUE(hasOverlay(*board));
  EXPECT_EQ(q.counter("create"), created + 1);
  EXPECT_EQ(q.counter("start"), started + 1);
  EXPECT_EQ(q.counter("endRound"), ends + rounds);
  EXPECT_EQ(q.counter("placePiece"), placed + rounds);
  EXPECT_EQ(q.counter("newRound"), newRounds + rounds - 1);
  EXPECT_EQ(q.counter("winAnimation"), 1);
  EXPECT_EQ(q.counter("win"), wins);  // only when the overlay's time is over

  // The stored next piece is the preview shown at the end, and it outlives the level.
  auto shown = board->currentNextMiddleGridObject;
  auto stored = q.module<MiddleGridObjectManager>().storedNextPiece();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pattern, shown->currentObjectShape);
  EXPECT_EQ(stored->type, shown->objectShapeId);

  q.app.wait(1700);
  EXPECT_EQ(q.counter("win"), wins);
  q.app.wait(70);
  EXPECT_EQ(q.counter("win"), wins + 1);
  EXPECT_EQ(q.app.shell().data->getNumber("score", "level").value_or(0), 1);

  // The next board opens on level 2 with that piece in the middle.
  auto next = q.newBoard();
  EXPECT_EQ(next->levelId(), 2);
  EXPECT_EQ(next->currentMiddleGridObject->currentObjectShape, stored->pattern);
  EXPECT_EQ(next->currentMiddleGridObject->objectShapeId, stored->type);
}

TEST(WholeLevel, PlayedToALoss) {
  QuorrelApp q("pies");
  const double deaths = q.app.shell().userInfo->getNumber("gameDeaths").value_or(0);
  const double dies = q.counter("die"), dieAnimations = q.counter("dieAnimation");
  auto board = q.newBoard({.levelId = 30});  // target 400: out of reach for a careless player

  int rounds = playOut(q, *board, false);
  ASSERT_FALSE(board->isActive);
  EXPECT_GT(rounds, 0);
  EXPECT_LT(board->score.value(), board->targetPoints);
  EXPECT_TRUE(hasOverlay(*board));
  EXPECT_EQ(q.counter("dieAnimation"), dieAnimations + 1);
  EXPECT_FALSE(q.module<MiddleGridObjectManager>().storedNextPiece());
  const double score = board->score.value();

  q.app.wait(1270);
  EXPECT_EQ(q.counter("die"), dies + 1);
  EXPECT_EQ(q.app.shell().userInfo->getNumber("gameDeaths").value_or(0), deaths + 1);
  EXPECT_EQ(q.app.shell().data->getNumber("score", "level").value_or(0), 0);
  EXPECT_EQ(q.app.shell().screenManager->getCurrentScreenName(), "gameOver");
  EXPECT_EQ(board->score.value(), score);
}

TEST(WholeLevel, DailyPuzzleWinCompletesTheDayAndKeepsTheStoredLevel) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.isDailyPuzzle = true, .levelId = 1});  // target 3 full slots
  const double completed = q.counter("completedDailyPuzzle");
  // Single slices from here on, so that slots can always be completed.
  board->pieceOdds = {{"topRight", 1},   {"right", 1}, {"bottomRight", 1},
                      {"bottomLeft", 1}, {"left", 1},  {"topLeft", 1}};
  int rounds = playOut(q, *board, true);
  ASSERT_FALSE(board->isActive);
  EXPECT_EQ(board->score.value(), 3) << rounds << " rounds";
  q.app.wait(1770);
  EXPECT_EQ(q.counter("completedDailyPuzzle"), completed + 1);
  EXPECT_EQ(q.app.shell().data->getNumber("score", "level").value_or(0), 0);
}

// Loses the board at the start of its next round: slice 1 is taken everywhere, the piece is slice 1.
void loseNextRound(QuorrelApp& q, Board& board) {
  for (int slot = 1; slot <= 6; ++slot) q.fill(board, slot, {1});
  board.pieceOdds = {{"topRight", 1}};
  q.module<MiddleGridObjectManager>().clearStoredNextPiece();
  q.module<BoardManager>().newRound(board, false);
}

struct ContinuedLoss {
  bool daily;
  const char* screen;
};

TEST(WholeLevel, LosingAContinuedLevelShowsNoGameOverScreen) {
  for (ContinuedLoss c : {ContinuedLoss{false, "gameScreen"}, ContinuedLoss{true, "mainMenu"}}) {
    QuorrelApp q("pies");
    auto board = q.newBoard({.isDailyPuzzle = c.daily, .levelId = 4, .startScore = 2, .isRestart = true});
    const double restarts = q.counter("restart"), dies = q.counter("die");
    EXPECT_EQ(restarts, 1);
    loseNextRound(q, *board);
    ASSERT_FALSE(board->isActive);
    q.app.wait(1270 + 400);  // the overlay, then the screen transition
    EXPECT_EQ(q.counter("die"), dies + 1);
    EXPECT_EQ(q.app.shell().screenManager->getCurrentScreenName(), c.screen) << "daily " << c.daily;
  }
}

TEST(Events, EveryDispatchIsCountedAndOnlyListedOnesReachAnalytics) {
  QuorrelApp q("pies");
  auto& events = q.module<GameEvent>();
  const double before = q.counter("releasePiece");
  events.dispatch("releasePiece");
  events.dispatch("releasePiece");
  EXPECT_EQ(q.counter("releasePiece"), before + 2);
  EXPECT_FALSE(GameEvent::isTracked("releasePiece"));
  EXPECT_FALSE(GameEvent::isTracked("endRound"));
  EXPECT_TRUE(GameEvent::isTracked("pauseRestart"));
  EXPECT_NE(q.app.logText().find("gameEvent\treleasePiece"), std::string::npos);
}

TEST(Frame, OptionsLevelWinsOverTheStoredLevel) {
  QuorrelApp q("pies");
  q.app.shell().data->setIfHigher("score", "level", 3);
  EXPECT_EQ(q.newBoard()->levelId(), 4);
  EXPECT_EQ(q.newBoard({.levelId = 7})->levelId(), 7);
  EXPECT_EQ(q.game().getCurrentBoard()->levelId(), 7);
}

}  // namespace
}  // namespace quorrel_test
