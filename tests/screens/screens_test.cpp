// The screens in process, on the virtual clock: the main menu's layout on two screen shapes and
// its button flight, and the game-over screen's countdown and give-up button.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/screens/gameOver.h"
#include "shell/screens/mainMenu.h"
#include "support/findObject.h"
#include "support/testApp.h"

namespace {

using engine::DisplayObjectPtr;

using testing_support::findId;
using testing_support::findNamed;

testing_support::TestAppOptions sized(int w, int h) {
  testing_support::TestAppOptions o;
  o.runtime.pixelWidth = w;
  o.runtime.pixelHeight = h;
  return o;
}

struct MenuShape {
  int pixelWidth, pixelHeight;
  size_t dots;
  double visibleWidth;
};

class MainMenuLayout : public ::testing::TestWithParam<MenuShape> {};

TEST_P(MainMenuLayout, FillsTheVisibleScreen) {
  const MenuShape shape = GetParam();
  testing_support::TestApp app(sized(shape.pixelWidth, shape.pixelHeight));
  app.start();
  app.shell().data->setNumber("score", "level", 4);
  app.shell().screenManager->show("mainMenu", "onStart");
  app.wait(500);
  DisplayObjectPtr menu = app.shell().screenManager->getCurrentScreen();
  ASSERT_EQ(menu->name, "mainMenu");

  DisplayObjectPtr dots = findNamed(menu, "dotPattern");
  ASSERT_TRUE(dots);
  EXPECT_EQ(dots->numChildren(), shape.dots);
  EXPECT_DOUBLE_EQ(dots->alpha, 0.05);
  for (const auto& dot : dots->children()) {
    EXPECT_EQ(dot->radius, 30);
    const double tenths = dot->alpha * 10;
    EXPECT_GE(tenths, 1 - 1e-9);
    EXPECT_LE(tenths, 10 + 1e-9);
  }
  // The dots cover the visible screen, centred on the canvas.
  engine::Bounds covered = dots->contentBounds();
  EXPECT_LE(covered.xMin, 160 - shape.visibleWidth / 2);
  EXPECT_GE(covered.xMax, 160 + shape.visibleWidth / 2);
  EXPECT_NEAR((covered.xMin + covered.xMax) / 2, 160, 1.01);

  for (auto [id, x, y] :
       {std::tuple{"play", 160.0, 254.0}, {"dailyPuzzle", 160.0, 368.0}, {"dailyPuzzleNotAvailable", 160.0, 368.0}}) {
    DisplayObjectPtr b = findId(menu, id);
    ASSERT_TRUE(b) << id;
    EXPECT_DOUBLE_EQ(b->x, x) << id;
    EXPECT_DOUBLE_EQ(b->y, y) << id;
  }
  DisplayObjectPtr toggle = findNamed(menu, "toggleSound");
  ASSERT_TRUE(toggle);
  EXPECT_DOUBLE_EQ(toggle->x, 160);
  EXPECT_DOUBLE_EQ(toggle->y, 444);

  // The archive button keeps 20 units from the visible top-right corner.
  DisplayObjectPtr archive = findId(menu, "dailyArchive");
  ASSERT_TRUE(archive);
  const double visibleRight = 160 + shape.visibleWidth / 2;
  const engine::Bounds b = archive->contentBounds();
  EXPECT_NEAR(b.xMax, visibleRight - 20, 1.0);
  EXPECT_NEAR(b.yMin, 20, 1.0);
  EXPECT_DOUBLE_EQ(archive->alpha, 0.75);

  DisplayObjectPtr level = findNamed(menu, "currentLevel");
  ASSERT_TRUE(level);
  EXPECT_EQ(level->text, "current level: 5");
  DisplayObjectPtr scoreGroup = findNamed(menu, "scoreGroup");
  EXPECT_DOUBLE_EQ(scoreGroup->y, 110);
  EXPECT_TRUE(findNamed(menu, "logo"));
}

INSTANTIATE_TEST_SUITE_P(Screens, MainMenuLayout,
                         ::testing::Values(MenuShape{640, 1136, 60, 320}, MenuShape{852, 1136, 70, 426}));

TEST(MainMenu, ParametersClearTheRestartFlagAndAScoreReplacesTheLogo) {
  testing_support::TestApp app;
  app.start();
  auto params = shell::makeScreenParams();
  params->isRestart = true;
  params->score = 17;
  app.shell().screenManager->show("mainMenu", "test", params);
  DisplayObjectPtr menu = app.shell().screenManager->getCurrentScreen();
  EXPECT_FALSE(params->isRestart.has_value());
  EXPECT_FALSE(findNamed(menu, "logo"));
  ASSERT_TRUE(findNamed(menu, "scoreValue"));
  EXPECT_EQ(findNamed(menu, "scoreValue")->text, "17");
  EXPECT_EQ(findNamed(menu, "scoreHeadline")->text, "score");
  EXPECT_EQ(findNamed(menu, "currentLevel")->text, "current level: 1");
}

// Under the daily archive the menu's faint dots stand still, so that the archive, once its cells
// have popped in, is a still screen that no frame needs to redraw; they twinkle on once it closes.
TEST(MainMenu, DotsStandStillUnderTheArchiveAndTwinkleOnAfter) {
  testing_support::TestAppOptions o;
  o.flags.releaseBuild = true;  // no debug overlay
  testing_support::TestApp app(o);
  app.start();
  auto& screens = *app.shell().screenManager;
  screens.show("mainMenu", "test");
  app.wait(500);
  DisplayObjectPtr pattern = findNamed(screens.getCurrentScreen(), "dotPattern");
  ASSERT_TRUE(pattern);
  auto dots = [&] { return engine::drawnStateHash(*pattern); };
  auto stage = [&] { return engine::drawnStateHash(*app.runtime().stage()); };
  uint64_t before = dots();
  app.wait(300);
  EXPECT_NE(dots(), before) << "the dots twinkle on the menu";

  screens.showAsOverlay("dailyArchive", "mainMenu", nullptr, true, 0.8);
  app.wait(4000);  // the last of the archive's cells pops in at 3.2 s
  EXPECT_FALSE(app.runtime().wantsEveryFrame());
  const uint64_t still = stage();
  app.wait(3000);
  EXPECT_EQ(stage(), still) << "nothing under or in the archive changed";

  screens.hideCurrentOverlay("dailyArchive");
  const uint64_t covered = dots();
  app.wait(1000);
  EXPECT_NE(dots(), covered) << "the dots twinkle again";
  EXPECT_TRUE(app.runtime().wantsEveryFrame());
}

TEST(MainMenu, HideButtonsSendsEverythingOffTheBottom) {
  testing_support::TestApp app;
  app.start();
  app.shell().screenManager->show("mainMenu", "onStart");
  app.wait(100);
  DisplayObjectPtr menu = app.shell().screenManager->getCurrentScreen();
  std::vector<DisplayObjectPtr> buttons = {findId(menu, "play"), findNamed(menu, "toggleSound"),
                                           findId(menu, "dailyPuzzle"), findId(menu, "dailyPuzzleNotAvailable"),
                                           findId(menu, "dailyArchive")};
  std::vector<double> startY;
  for (const auto& b : buttons) {
    ASSERT_TRUE(b);
    startY.push_back(b->y);
  }
  DisplayObjectPtr scoreGroup = findNamed(menu, "scoreGroup");
  app.shell().screenManager->moduleAs<shell::MainMenu>("mainMenu")->hideButtons(menu);
  // Touches pass through the flying buttons at once.
  for (const auto& b : buttons) EXPECT_TRUE(app.shell().uxUtils->pressState(b)->disabledToFalse);
  app.wait(900);  // the last flight takes 850 ms
  const double fall = app.shell().visualUtils->screenHeight();
  for (size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_DOUBLE_EQ(buttons[i]->alpha, 0) << i;
    EXPECT_NEAR(buttons[i]->y, startY[i] + fall, 1e-6) << i;
    EXPECT_NEAR(buttons[i]->xScale, 0.2, 1e-9) << i;
    EXPECT_GE(buttons[i]->rotation, 1);
    EXPECT_LE(buttons[i]->rotation, 360);
  }
  EXPECT_GT(scoreGroup->alpha, 0);  // 1.5 s for the score group
  app.wait(700);
  EXPECT_DOUBLE_EQ(scoreGroup->alpha, 0);
  EXPECT_NEAR(scoreGroup->y, 110 + fall, 1e-6);
}

TEST(MainMenu, ASolvedDayShowsTheGreyButtonWhichOnlyTellsSo) {
  testing_support::TestApp app;
  app.start();
  app.shell().screenManager->show("mainMenu", "onStart");
  DisplayObjectPtr menu = app.shell().screenManager->getCurrentScreen();
  EXPECT_DOUBLE_EQ(findId(menu, "dailyPuzzle")->alpha, 1);
  EXPECT_DOUBLE_EQ(findId(menu, "dailyPuzzleNotAvailable")->alpha, 0);

  app.shell().dailyPuzzleManager->onCompleteDailyPuzzle(1);
  app.shell().screenManager->show("mainMenu", "onWinDailyPuzzle");
  app.wait(100);
  menu = app.shell().screenManager->getCurrentScreen();
  EXPECT_DOUBLE_EQ(findId(menu, "dailyPuzzle")->alpha, 0);
  EXPECT_DOUBLE_EQ(findId(menu, "dailyPuzzleNotAvailable")->alpha, 1);
  for (int press = 0; press < 2; ++press) {
    app.tap(160, 368);
    app.wait(300);
    DisplayObjectPtr status = app.shell().uxUtils->statusMessage();
    ASSERT_TRUE(status) << press;
    bool found = false;
    for (const auto& c : status->children())
      found = found || c->text == "Today's puzzle has already been completed! Come back tomorrow!";
    EXPECT_TRUE(found) << press;
    EXPECT_TRUE(menu->isOnStage());
  }
  EXPECT_EQ(app.logText().find("playDailyPuzzleFromMainMenu"), std::string::npos);
}

class GameOverScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    app.start();
    app.wait(500);
  }
  void showFor(bool daily) {
    auto params = shell::makeScreenParams();
    params->isDailyPuzzle = daily;
    params->levelId = daily ? 1 : 3;
    params->startScore = 12;
    app.shell().screenManager->show("gameOver", "onDeath", params);
    screen = app.shell().screenManager->getCurrentScreen();
    ASSERT_EQ(screen->name, "gameOver");
  }
  std::string number() {
    DisplayObjectPtr n = findNamed(screen, "countDownNumber");
    return n ? n->children().back()->text : "";
  }
  testing_support::TestApp app;
  DisplayObjectPtr screen;
};

TEST_F(GameOverScreen, CountsTenToZeroThenStartsTheLevelOverAt11s) {
  showFor(false);
  // Without a capture the background is the plain transition colour.
  DisplayObjectPtr background = findNamed(screen, "gameOverBackground");
  ASSERT_TRUE(background);
  EXPECT_NEAR(background->fill.r, 26 / 255.0, 1e-6);
  DisplayObjectPtr countDown = findNamed(screen, "countDown");
  EXPECT_DOUBLE_EQ(countDown->x, 160);
  EXPECT_DOUBLE_EQ(countDown->y, 210);
  DisplayObjectPtr fill = findNamed(screen, "countDownFill");
  ASSERT_TRUE(fill && fill->mask);
  EXPECT_DOUBLE_EQ(fill->mask->xScale, 0.25);
  // The number's shadow sits 3 units below it.
  DisplayObjectPtr digits = findNamed(screen, "countDownNumber");
  ASSERT_EQ(digits->numChildren(), 2u);
  EXPECT_DOUBLE_EQ(digits->children()[0]->y - digits->children()[1]->y, 3);

  std::vector<std::string> shown;
  app.wait(100);
  for (int s = 0; s <= 10; ++s) {
    shown.push_back(number());
    app.wait(1000);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
  // The white fill has drained down through the fixed mask.
  EXPECT_NEAR(fill->y + fill->mask->y, 0, 1e-6);
  EXPECT_GT(fill->y, 140);
  EXPECT_TRUE(screen->isOnStage());
  app.wait(400);  // 11.5 s: time up at 11 s, then the cover's swap
  EXPECT_FALSE(screen->isOnStage());
  EXPECT_EQ(app.shell().screenManager->getCurrentScreenName(), "gameScreen");
  EXPECT_NE(app.logText().find("screens\tCreating\tgameScreen\tforceGoBackGameOver\n"), std::string::npos);
}

TEST_F(GameOverScreen, NoThanksWorksOnlyFrom2sAndLeadsADailyPuzzleHome) {
  showFor(true);
  DisplayObjectPtr giveUp = findId(screen, "backToMainMenu");
  ASSERT_TRUE(giveUp);
  const double x = giveUp->x, y = giveUp->y;
  EXPECT_DOUBLE_EQ(x, 160);
  EXPECT_DOUBLE_EQ(y, 484);
  DisplayObjectPtr keep = findId(screen, "keepPlaying");
  EXPECT_DOUBLE_EQ(keep->y, 404);
  app.wait(1500);
  app.tap(x, y);
  app.wait(400);
  EXPECT_TRUE(screen->isOnStage());
  EXPECT_EQ(app.logText().find("backToMainForced_"), std::string::npos);
  app.wait(300);  // 2.2 s: fading in, touchable
  app.tap(x, y);
  app.wait(400);
  EXPECT_FALSE(screen->isOnStage());
  EXPECT_EQ(app.shell().screenManager->getCurrentScreenName(), "mainMenu");
  EXPECT_NE(app.logText().find("screens\tCreating\tmainMenu\tbackToMainForced_nil\n"), std::string::npos);
}

TEST_F(GameOverScreen, StopFreezesTheCountdown) {
  showFor(false);
  app.wait(3100);
  EXPECT_EQ(number(), "7");
  const shell::ScreenOps* ops = app.shell().screenManager->screenOps().find(screen.get());
  ASSERT_TRUE(ops && ops->stopTimer);
  ops->stopTimer();
  DisplayObjectPtr fill = findNamed(screen, "countDownFill");
  const double frozenY = fill->y;
  app.wait(12000);
  EXPECT_TRUE(screen->isOnStage());
  EXPECT_EQ(number(), "7");
  EXPECT_DOUBLE_EQ(fill->y, frozenY);
}

}  // namespace

// In a browser the daily puzzles' pictures may arrive after the game has started: the archive
// and today's puzzle wait for them behind the loader and open once they are there.
TEST(MainMenu, DailyPuzzlesWaitBehindTheLoaderForPicturesStillArriving) {
  for (const std::string action : {"dailyArchive", "dailyPuzzle"}) {
    testing_support::TestApp app;
    app.start();
    auto& screens = *app.shell().screenManager;
    screens.show("mainMenu", "onStart");
    app.wait(100);
    bool arrived = false;
    app.shell().uxUtils->resourcesComplete = [&arrived] { return arrived; };
    const auto* run = app.shell().buttonFunctions->find(action);
    ASSERT_TRUE(run) << action;
    (*run)(nullptr, screens.getCurrentScreen(), nullptr);
    app.wait(1000);
    EXPECT_TRUE(app.shell().uxUtils->loader()) << action;
    EXPECT_EQ(screens.getCurrentScreenName(), "mainMenu") << action;
    EXPECT_EQ(screens.getCurrentOverlayName(), "") << action;
    arrived = true;
    app.wait(2000);
    EXPECT_FALSE(app.shell().uxUtils->loader()) << action;
    if (action == "dailyArchive") EXPECT_EQ(screens.getCurrentOverlayName(), "dailyArchive");
    else EXPECT_EQ(screens.getCurrentScreenName(), "gameScreen");
  }
}
