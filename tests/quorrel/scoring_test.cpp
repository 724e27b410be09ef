// Round scoring of both mechanics, level setups of both table variants, the score bar, and the
// hue turns of the colour themes.
#include <cmath>

#include "games/quorrel/classes/colorThemeManager.h"
#include "quorrelFixture.h"

namespace quorrel_test {
namespace {

TEST(RoundScoring, DoubleThatFillsASlotScoresItsSlicesAndBothNeighbours) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 5});  // target 175: no win on the way
  // Slot 3 holds 4 slices (free: 1, 2); its neighbours 2 and 4 hold 3 and 1.
  q.fill(*board, 3, {3, 4, 5, 6});
  q.fill(*board, 2, {1, 3, 5});
  q.fill(*board, 4, {2});
  q.fill(*board, 1, {4});  // not a neighbour: left alone
  // Score and counters are read after the fills, so the checks below measure only what this one
  // placement adds.
  const double before = board->score.value();
  const double emptied = q.counter("emptiedSideGridObject"), cleared = q.counter("clearNeighbors");

  // The vector counts from zero and slot ids from one, so index 2 is slot 3. Slices 1 and 2 are
  // the two it lacks, which brings it to six.
  q.place(*board, board->sideGridObjects[2], {1, 2});

  // Two placed slices, the six cleared from the full slot and the neighbours' 3 + 1 make 12.
  EXPECT_EQ(board->score.value() - before, 2 + 6 + 4);
  // Each number belongs to the slot it is keyed by. Slot 3 shows its placed and cleared slices
  // together, 2 + 6 = 8, and the three numbers add up to the 12 scored. Slot 1 shows none.
  EXPECT_EQ(q.floatingPoints(*board), (std::vector<std::pair<int, std::string>>{{2, "3"}, {3, "8"}, {4, "1"}}));
  EXPECT_EQ(q.filledCount(*board, 3), 0);
  EXPECT_EQ(q.filledCount(*board, 2), 0);
  EXPECT_EQ(q.filledCount(*board, 4), 0);
  EXPECT_EQ(q.filledCount(*board, 1), 1);
  // Slot 2 held slice 1, so emptying a neighbour must also reset the flag on the view, not just
  // the slot's count of filled positions.
  EXPECT_EQ(board->sideGridObjects[1]->pieceAt(1)->view->extra["filled"], false);
  EXPECT_EQ(q.counter("emptiedSideGridObject"), emptied + 1);
  // One clear is counted for the whole placement, although two neighbours were emptied.
  EXPECT_EQ(q.counter("clearNeighbors"), cleared + 1);
  // The points gathered per slot must not outlast the placement that scored them, or they would
  // leak into the next one.
  EXPECT_TRUE(q.module<LevelScoreManager>().roundPoints().empty());
  EXPECT_EQ(board->scoreBar->scoreText->text, shell::numberText(board->score.value()));
}

TEST(RoundScoring, PlacementThatLeavesTheSlotOpenScoresItsSlicesOnly) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 5});
  q.place(*board, board->sideGridObjects[0], {4});
  EXPECT_EQ(board->score.value(), 1);
  EXPECT_EQ(q.floatingPoints(*board), (std::vector<std::pair<int, std::string>>{{1, "1"}}));
  // A placed slice shows in two places on its view, full alpha and the "filled" flag.
  EXPECT_EQ(board->sideGridObjects[0]->pieceAt(4)->view->alpha, 1);
  EXPECT_EQ(board->sideGridObjects[0]->pieceAt(4)->view->extra["filled"], true);
}

TEST(RoundScoring, DailyPuzzleScoresOneOnlyForAFullSlot) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.isDailyPuzzle = true, .levelId = 7});  // target 5
  EXPECT_EQ(board->levelMechanic, "collectBlockBreaks");
  EXPECT_EQ(board->scoreBar->scoreText->text, "0/5");
  // The daily bar has no fill to scale; progress is only the "score/target" text.
  EXPECT_FALSE(board->scoreBar->topBar);

  // In a regular level these two slices would score 2 at once. Here an open slot gives neither
  // score nor a floating number.
  q.place(*board, board->sideGridObjects[0], {1, 2});
  EXPECT_EQ(board->score.value(), 0);
  EXPECT_TRUE(q.floatingPoints(*board).empty());

  q.fill(*board, 4, {1, 2, 3, 4});
  q.fill(*board, 3, {1, 2, 3});
  // Index 3 is slot 4, where 4 + 2 slices make it full. Slot 3's three slices are cleared with it
  // but add nothing, so the score rises by 1 and not by 2 + 6 + 3.
  q.place(*board, board->sideGridObjects[3], {5, 6});
  EXPECT_EQ(board->score.value(), 1);
  EXPECT_EQ(board->scoreBar->scoreText->text, "1/5");
  EXPECT_EQ(q.floatingPoints(*board), (std::vector<std::pair<int, std::string>>{{4, "1"}}));
  EXPECT_EQ(q.filledCount(*board, 3), 0);  // the neighbour is still cleared
}

TEST(RoundScoring, DailyPuzzleRoundPointsAddUpInASlotUntilItIsFull) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.isDailyPuzzle = true, .levelId = 7});
  auto& scores = q.module<LevelScoreManager>();
  const auto& slot = board->sideGridObjects[1];
  q.place(*board, slot, {1, 2});
  q.place(*board, slot, {3});
  // The map is keyed by the slot's id as text and keeps 2 + 1 = 3 across two placements, although
  // the score has not moved.
  EXPECT_EQ(scores.roundPoints(), (RoundPointsMap{{"2", 3}}));
  EXPECT_NE(q.app.logText().find("pointsPerSideGridObject\tplaceGridObject\tid\t2\tpointsToGet\t1\ttotal\t3\n"),
            std::string::npos);
  EXPECT_TRUE(q.floatingPoints(*board).empty());

  // The slot becomes full: its one point shows and the map starts afresh.
  q.place(*board, slot, {4, 5, 6});
  // Six slices went in over three placements, yet the full slot is worth one point, not the
  // gathered sum.
  EXPECT_EQ(board->score.value(), 1);
  EXPECT_EQ(q.floatingPoints(*board), (std::vector<std::pair<int, std::string>>{{2, "1"}}));
  EXPECT_TRUE(scores.roundPoints().empty());
}

TEST(ScoreBar, ContinuedLevelOpensAtItsScoreAndFullBarLightsTheNextLevel) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 4, .startScore = 120, .isRestart = true});  // target 150
  EXPECT_EQ(board->isRestart, true);
  // The fill is score over target: 120 / 150 = 0.8.
  EXPECT_DOUBLE_EQ(board->scoreBar->topBar->xScale, 0.8);
  EXPECT_EQ(board->scoreBar->scoreText->text, "120");
  EXPECT_EQ(board->scoreBar->view->x, 160);
  EXPECT_EQ(board->scoreBar->view->y, 71);
  // The right circle takes the bar's colour only once the target is reached; at 120 of 150 it must
  // still differ.
  EXPECT_NE(board->scoreBar->rightCircle->fill, board->scoreBar->barColor.toColor());

  auto fresh = q.newBoard({.levelId = 4});
  // With no score the bar keeps a scale of 0.01 and does not go down to 0.
  EXPECT_DOUBLE_EQ(fresh->scoreBar->topBar->xScale, 0.01);
  EXPECT_EQ(fresh->scoreBar->scoreText->text, "0");

  // The board and its bar are passed in explicitly, so the first board's bar is updated even
  // though a newer board has been opened since.
  q.module<LevelScoreManager>().updateScoreBar(*board, board->scoreBar, true);
  board->score = 200;
  q.module<LevelScoreManager>().updateScoreBar(*board, board->scoreBar, true);
  // 200 / 150 would be 1.33; the scale stops at 1 while the text still shows the real score.
  EXPECT_DOUBLE_EQ(board->scoreBar->topBar->xScale, 1);
  EXPECT_EQ(board->scoreBar->scoreText->text, "200");
  EXPECT_EQ(board->scoreBar->rightCircle->fill, board->scoreBar->barColor.toColor());
}

TEST(LevelSetup, PieLevelOneAndThePastTheTableEscalation) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 1});
  EXPECT_EQ(board->targetPoints, 35);
  EXPECT_EQ(board->levelIcon, "1f609");
  std::map<std::string, int> expected = {{"topRight", 1}, {"right", 1},      {"bottomRight", 1}, {"topLeft", 1},
                                         {"left", 1},     {"bottomLeft", 1}, {"double", 1},      {"triple", 0}};
  // The whole map is compared, so "triple" must be present with weight 0, not left out.
  EXPECT_EQ(board->pieceOdds, expected);

  auto& scores = q.module<LevelScoreManager>();
  const int last = scores.lastListedLevel();
  LevelEntry lastRow = scores.getLevelSetup(*board, last, "regular");
  // One level past the table repeats the last row's weights and icon and asks for 10 points more.
  LevelEntry past = scores.getLevelSetup(*board, last + 1, "regular");
  EXPECT_EQ(past.targetPoints.value(), lastRow.targetPoints.value() + 10);
  EXPECT_EQ(past.pieceOdds, lastRow.pieceOdds);
  EXPECT_EQ(past.levelIcon, lastRow.levelIcon);
}

TEST(LevelSetup, DotGridLevelTwentyEscalatesFromLevelEight) {
  QuorrelApp q("dotGrid");
  auto board = q.newBoard({.levelId = 20});
  // The target grows by 10 a level from 200 at level 8: 200 + 12 * 10 = 320 here, and 200 + 10 =
  // 210 for level 9 below.
  EXPECT_EQ(board->targetPoints, 320);
  std::map<std::string, int> level8 = {{"single", 5}, {"double", 10},      {"triple", 7},
                                       {"four", 5},   {"smallcorner", 11}, {"longcorner", 9}};
  EXPECT_EQ(board->pieceOdds, level8);
  EXPECT_FALSE(board->levelIcon);
  EXPECT_EQ(q.module<LevelScoreManager>().getLevelSetup(*board, 9, "regular").targetPoints, 210);
}

TEST(LevelSetup, DailyEntryWithoutWeightsTakesTheDefaultOnes) {
  QuorrelApp q("dotGrid");
  auto board = q.newBoard({.isDailyPuzzle = true, .levelId = 5});
  EXPECT_EQ(board->levelIcon, "1f644");
  // Day 5 has its own icon and target; only the missing weights are filled in from the defaults.
  EXPECT_EQ(board->targetPoints, 4);
  std::map<std::string, int> defaults = {{"single", 7}, {"double", 10},     {"triple", 8},
                                         {"four", 4},   {"smallcorner", 8}, {"longcorner", 5}};
  EXPECT_EQ(board->pieceOdds, defaults);
  // A day past the table takes the default entry whole.
  LevelEntry later = q.module<LevelScoreManager>().getLevelSetup(*board, 40, "collectBlockBreaks");
  EXPECT_EQ(later.levelIcon, "1f928");
  EXPECT_EQ(later.targetPoints, 3);
}

TEST(LevelSetup, PieDailyPuzzlesPastDay31RepeatTheMonth) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.isDailyPuzzle = true, .levelId = 33});
  // 33 - 31 = 2, so the pie variant wraps round where the dot grid falls back to its default
  // entry.
  EXPECT_EQ(board->levelIcon, "1f1fa-1f1f2");  // day 2
  EXPECT_EQ(board->targetPoints, 3);
  EXPECT_EQ(board->pieceOdds.size(), 8u);
}

struct HueCase {
  int theme;
  double degrees;
};

// The angle is theme * 25 modulo 360: theme 15 gives 375, so 15, and theme 72 gives 1800, five
// whole turns, so 0. Theme 1 is the exception, with 0 instead of 25.
TEST(ColourThemes, HueTurnsByTwentyFiveDegreesPerThemeExceptThemeOne) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 1});
  auto& themes = q.module<ColorThemeManager>();
  // Pure red turned by the theme's angle.
  for (HueCase c : {HueCase{1, 0}, HueCase{2, 50}, HueCase{15, 15}, HueCase{72, 0}, HueCase{3, 75}}) {
    // Setting the theme on the open board is enough, since the colour is worked out from it at
    // each call.
    board->themeId = c.theme;
    Rgb got = themes.getColorFromHex(*board, "#ff0000");
    Rgb want = turnHue({255, 0, 0}, c.degrees);
    EXPECT_NEAR(got.r, want.r, 1e-9) << "theme " << c.theme;
    EXPECT_NEAR(got.g, want.g, 1e-9) << "theme " << c.theme;
    EXPECT_NEAR(got.b, want.b, 1e-9) << "theme " << c.theme;
  }
  // Concrete values: red by 50 degrees is (255, 212.5, 0); theme 1 keeps the settings colour.
  board->themeId = 2;
  Rgb turned = themes.getColorFromHex(*board, "#ff0000");
  EXPECT_NEAR(turned.r, 255, 1e-9);
  // Green climbs from 0 to 255 over the first 60 degrees, so 50 degrees gives 255 * 50 / 60 =
  // 212.5. This pins the result without relying on turnHue.
  EXPECT_NEAR(turned.g, 212.5, 1e-9);
  EXPECT_NEAR(turned.b, 0, 1e-9);
  board->themeId = 1;
  Rgb bar = themes.getColorFromHex(*board, "#90e66e");
  EXPECT_NEAR(bar.r, 0x90, 1e-9);
  EXPECT_NEAR(bar.g, 0xe6, 1e-9);
  EXPECT_NEAR(bar.b, 0x6e, 1e-9);
  // Greys never turn.
  board->themeId = 7;
  Rgb grey = themes.getColorFromHex(*board, "#1a1a1a");
  // 0x1a is 26. With three equal channels there is no hue to turn, even at theme 7's 175 degrees.
  EXPECT_NEAR(grey.r, 26, 1e-9);
  EXPECT_NEAR(grey.b, 26, 1e-9);
}

TEST(ColourThemes, ThemeFollowsTheLevelAndColoursTheBar) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 15});
  EXPECT_EQ(board->themeId, 15);
  // Level 15 brings theme 15, whose 375 degrees come to 15 after a full turn.
  Rgb want = turnHue(hexToRgb("#90e66e"), 15);
  EXPECT_EQ(board->scoreBar->barColor, want);
}

}  // namespace
}  // namespace quorrel_test
