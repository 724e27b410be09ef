// Taps at the worst moments: under the cover of a screen change that follows a rewarded video,
// and on the pause button while a level's end overlay is up. Each block of the touch blocker
// is lifted only by its own unblock, so none of these taps reaches the screen underneath.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/classes/middleGridObject.h"
#include "games/quorrel/gameContext.h"
#include "games/quorrel/gameMain.h"
#include "shell/ads/adManager.h"
#include "shell/ads/provider_testads.h"
#include "shell/screens/screenManager.h"
#include "support/testApp.h"

namespace {

using engine::DisplayObjectPtr;

DisplayObjectPtr findWhere(const DisplayObjectPtr& root, const std::function<bool(const engine::DisplayObject&)>& is) {
  if (!root) return nullptr;
  if (is(*root)) return root;
  for (const auto& c : root->children())
    if (auto f = findWhere(c, is)) return f;
  return nullptr;
}

int occurrences(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

engine::Point centreOf(const DisplayObjectPtr& object) {
  engine::Bounds b = object->contentBounds();
  return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

class StrayTaps : public ::testing::Test {
 protected:
  void SetUp() override {
    app.start();
    app.wait(500);
    testads().setLoaded("rewardedVideo", true);
  }
  shell::ProviderTestads& testads() {
    return *static_cast<shell::ProviderTestads*>(app.shell().adManager->providerNamed("testads"));
  }
  shell::ScreenManager& screens() { return *app.shell().screenManager; }
  DisplayObjectPtr named(const std::string& name) {
    return findWhere(app.runtime().stage(), [&](const engine::DisplayObject& o) { return o.name == name; });
  }
  DisplayObjectPtr withId(const std::string& id) {
    return findWhere(app.runtime().stage(),
                     [&](const engine::DisplayObject& o) { return o.id == id && o.isOnStage(); });
  }
  // Runs frames until the cover of a screen change shows; false after 10 s without one.
  bool runUntilCover() {
    for (int frame = 0; frame < 600; ++frame) {
      if (named("screenTransitionCover")) return true;
      app.runtime().stepFrame();
    }
    return false;
  }
  int scoreShown() {
    DisplayObjectPtr text = named("scoreText");
    return text ? std::stoi(text->text) : -1;
  }
  quorrel::GameMain& game() { return testing_support::gameModule<quorrel::GameMain>(app.shell()); }

  testing_support::TestApp app;
};

TEST_F(StrayTaps, GameOverButtonsUnderTheCoverAfterContinueLeaveTheContinuedBoard) {
  auto params = shell::makeScreenParams();
  params->isDailyPuzzle = false;
  params->levelId = 3;
  params->startScore = 16;
  screens().show("gameOver", "onDeath", params);
  app.wait(2500);  // "no thanks…" is touchable from 2 s on
  const engine::Point keep = centreOf(withId("keepPlaying")), giveUp = centreOf(withId("backToMainMenu"));
  const engine::Point countDown = centreOf(named("countDown"));
  app.clearLog();

  app.tap(keep.x, keep.y);  // "continue!": the test video plays to its end by itself
  ASSERT_TRUE(runUntilCover());
  ASSERT_NE(app.logText().find("screens\tonComplete rewarded\tgameOver\twatched\n"), std::string::npos);
  // The first frames of the cover, before the game-over screen goes at 153 ms.
  for (int round = 0; round < 3; ++round) {
    app.tap(giveUp.x, giveUp.y);
    app.tap(keep.x, keep.y);
    app.tap(countDown.x, countDown.y);
  }
  app.wait(600);

  const std::string& log = app.logText();
  EXPECT_EQ(log.find("backToMainForced_"), std::string::npos);
  EXPECT_EQ(occurrences(log, "screens\tCreating\tgameScreen\t"), 1);
  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tkeepPlaying_watched\n"), std::string::npos);
  EXPECT_EQ(screens().getCurrentScreenName(), "gameScreen");
  auto board = game().currentBoard();
  ASSERT_TRUE(board && board->isShown());
  EXPECT_EQ(board->isRestart, true);
  EXPECT_EQ(board->levelIdValue, 3);
  EXPECT_EQ(scoreShown(), 16);
  EXPECT_FALSE(app.shell().uxUtils->isTouchBlocked());
}

TEST_F(StrayTaps, MenuButtonsUnderTheCoverAfterAPaidArchiveDay) {
  app.runtime().virtualClock()->jumpWall(2 * 86400.0);  // day 3: days 1 and 2 need a video
  screens().show("mainMenu", "test");
  app.wait(1500);
  const engine::Point play = centreOf(withId("play")), daily = centreOf(withId("dailyPuzzle"));
  screens().showAsOverlay("dailyArchive", "mainMenu", nullptr, true, 0.8);
  app.wait(1000);
  app.clearLog();

  app.tap(76, 84);  // day 1, after a video
  ASSERT_TRUE(runUntilCover());
  // One tap a frame up to the swap at 153 ms; the archive's fade-out ends at 150 ms, and from
  // then on nothing but the touch blocker lies over the menu.
  for (int round = 0; round < 5; ++round) {
    app.tap(play.x, play.y);
    app.tap(daily.x, daily.y);
  }
  app.wait(600);

  const std::string& log = app.logText();
  EXPECT_EQ(log.find("playFromMainMenu"), std::string::npos);
  EXPECT_EQ(log.find("playDailyPuzzleFromMainMenu"), std::string::npos);
  EXPECT_EQ(occurrences(log, "screens\tCreating\tgameScreen\t"), 1);
  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tplayDailyPuzzleArchive\n"), std::string::npos);
  auto board = game().currentBoard();
  ASSERT_TRUE(board && board->isShown());
  EXPECT_EQ(board->levelIdValue, 1);
  // The archive's own block went with the screen change's.
  EXPECT_FALSE(app.shell().uxUtils->isTouchBlocked());
  EXPECT_TRUE(app.shell().uxUtils->touchBlocks().empty());
}

// The level ends with a real placement (its flight and its delayed unblock), and the pause
// button is tapped all through the overlay that follows.
struct EndCase {
  const char* label;
  bool win;
  double overlayMs;
  const char* next;  // the log line of the screen that follows
};

class PauseDuringOverlay : public StrayTaps, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PauseDuringOverlay, ReachesNothing) {
  const EndCase c = GetParam();
  auto params = shell::makeScreenParams();
  params->levelId = 5;
  screens().show("gameScreen", "test", params);
  app.wait(1500);
  auto board = game().currentBoard();
  ASSERT_TRUE(board);
  auto& scores = testing_support::gameModule<quorrel::LevelScoreManager>(app.shell());
  auto& middle = testing_support::gameModule<quorrel::MiddleGridObjectManager>(app.shell());
  if (c.win) {
    scores.incrementScore(*board, board->scoreBar, board->targetPoints - 1);
  } else {
    // Every slot holds position 1; the piece in play (position 2) fits, the next one (1) nowhere.
    auto& pieces = testing_support::gameModule<quorrel::GridPieceObject>(app.shell());
    for (const auto& slot : board->sideGridObjects) pieces.fillGridPiece(*board, slot->pieceAt(1), {});
    board->currentMiddleGridObject->view->removeSelf();
    board->currentMiddleGridObject = middle.createNewMiddleGridObject(*board, quorrel::PiecePattern{2}, "right", false);
    board->pieceOdds = {{"topRight", 1}};
    middle.getNewMiddleGridNextPieceObject(*board);
  }
  app.wait(800);
  const engine::Point pause = centreOf(withId("pause"));
  const engine::Point slot = centreOf(board->sideGridObjects[0]->view);
  app.clearLog();

  app.tap(slot.x, slot.y);
  for (int frame = 0; frame < 60 && board->isActive; ++frame) app.runtime().stepFrame();
  ASSERT_FALSE(board->isActive);
  ASSERT_NE(app.logText().find(c.win ? "gameEvent\twinAnimation\n" : "gameEvent\tdieAnimation\n"), std::string::npos);
  for (double at = 0; at < c.overlayMs - 100; at += 50) {
    app.tap(pause.x, pause.y);
    app.wait(33);
  }
  app.wait(600);

  const std::string& log = app.logText();
  EXPECT_EQ(log.find("Creating overlay\tpauseMenu"), std::string::npos);
  EXPECT_NE(log.find("touch\tdisabledPress\t"), std::string::npos);  // the taps met the blocker
  EXPECT_NE(log.find(c.next), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ends, PauseDuringOverlay,
                         ::testing::Values(EndCase{"win", true, 1750, "screens\tCreating\tgameScreen\tonWin\n"},
                                           EndCase{"loss", false, 1250, "screens\tCreating\tgameOver\tonDeath\n"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
