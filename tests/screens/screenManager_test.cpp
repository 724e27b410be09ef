// The screen manager on the virtual clock: the transition's timeline, show, overlays and their
// backdrop, the registry's clean-up at a screen change, and the failure paths.
#include <gtest/gtest.h>

#include "support/testApp.h"

using engine::DisplayObjectPtr;
using shell::ScreenManager;
using shell::ScreenParamsPtr;

namespace {

// A screen that remembers what it was made with and starts one registered, non-exempt tween so
// that a test can see the clean-up cancel it.
struct ProbeScreen : shell::ScreenModule {
  explicit ProbeScreen(shell::Shell& s, std::string label) : shell(s), label(std::move(label)) {}
  DisplayObjectPtr create(const ScreenParamsPtr& params, const DisplayObjectPtr& extra) override {
    ++made;
    lastParams = params;
    lastExtra = extra;
    auto group = engine::newGroup();
    group->name = label;
    auto face = engine::newRect(group, 160, 284, 100, 100);
    face->name = label + "_face";
    engine::TweenParams spin;
    spin.time = 10000;
    spin.to = {{engine::Prop::Rotation, 360}};
    spin.onComplete = [] {};
    registered = shell.tntManager->newTransition("probeSpin", face, spin);
    return group;
  }
  shell::Shell& shell;
  std::string label;
  int made = 0;
  ScreenParamsPtr lastParams;
  DisplayObjectPtr lastExtra;
  shell::TransitionRecordPtr registered;
};

class ScreenManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.start();
    app.wait(1000);  // whatever start-up opened has settled
    manager().registerScreen("alpha", [this] {
      alpha = std::make_shared<ProbeScreen>(app.shell(), "alpha");
      return alpha;
    });
    manager().registerScreen("beta", [this] {
      beta = std::make_shared<ProbeScreen>(app.shell(), "beta");
      return beta;
    });
    manager().registerScreen("nothing", [] { return shell::ScreenModulePtr(); });
  }

  ScreenManager& manager() { return *app.shell().screenManager; }
  bool blocked() { return app.shell().uxUtils->isTouchBlocked(); }
  // Runs the clock forward in 1 ms steps until `ms` after `t0`.
  void runTo(double ms) {
    auto& rt = app.runtime();
    while (rt.now() < t0 + ms - 1e-9) {
      rt.virtualClock()->advance(1);
      rt.scheduler().step(rt.now());
    }
  }
  DisplayObjectPtr cover() {
    for (const auto& c : app.shell().layers.top->children())
      if (c->name == "screenTransitionCover") return c;
    return nullptr;
  }
  void markStart() { t0 = app.runtime().now(); }

  testing_support::TestApp app;
  std::shared_ptr<ProbeScreen> alpha, beta;
  double t0 = 0;
};

TEST_F(ScreenManagerTest, TransitionFollowsItsTimeline) {
  manager().show("alpha", "test");
  app.wait(100);
  DisplayObjectPtr oldScreen = manager().getCurrentScreen();
  ASSERT_TRUE(oldScreen && oldScreen->isOnStage());
  auto oldSpin = alpha->registered;
  bool doneRan = false;

  markStart();
  auto params = shell::makeScreenParams();
  params->isDailyPuzzle = true;
  params->levelId = 3;
  manager().transition("beta", "onWin", params, nullptr, [&] {
    doneRan = true;
    EXPECT_TRUE(manager().getCurrentScreen() && manager().getCurrentScreen()->name == "beta");
  });
  ASSERT_TRUE(cover());
  auto c = cover();
  EXPECT_EQ(c->alpha, 0);
  EXPECT_NEAR(c->width, app.runtime().screen().actualContentWidth(), 1e-9);
  EXPECT_NEAR(c->x, 160, 1e-9);
  EXPECT_NEAR(c->y, 284, 1e-9);
  EXPECT_TRUE(blocked());

  runTo(75);
  EXPECT_GT(c->alpha, 0.5);  // ease-out: more than half way at half time
  EXPECT_LT(c->alpha, 1);
  runTo(150);
  EXPECT_DOUBLE_EQ(c->alpha, 1);
  runTo(152);
  EXPECT_TRUE(oldScreen->isOnStage());
  EXPECT_EQ(beta, nullptr);
  runTo(153);
  EXPECT_FALSE(oldScreen->isOnStage());
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->made, 1);
  EXPECT_EQ(beta->lastParams, params);  // shared, not copied
  EXPECT_TRUE(doneRan);
  EXPECT_TRUE(oldSpin->transition->cancelled);  // the old screen's registered tween
  EXPECT_EQ(manager().activeScreens().size(), 1u);
  EXPECT_TRUE(blocked());
  runTo(172);
  EXPECT_TRUE(blocked());
  runTo(174);
  EXPECT_FALSE(blocked());
  runTo(180);
  EXPECT_DOUBLE_EQ(c->alpha, 1);
  runTo(255);
  EXPECT_GT(c->alpha, 0.5);  // ease-in: less than half faded at half time
  EXPECT_LT(c->alpha, 1);
  runTo(329);
  EXPECT_TRUE(c->isOnStage());
  runTo(331);
  EXPECT_FALSE(c->isOnStage());
  EXPECT_EQ(cover(), nullptr);
  EXPECT_FALSE(beta->registered->transition->cancelled);  // the new screen runs on

  const std::string& log = app.logText();
  EXPECT_NE(log.find("screens\tCreating\tbeta\tonWin\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tRemoving\talpha\tonWin\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tRemoved\talpha\tonWin\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tclean up\tonWin\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tCreated screen!\tbeta\tonWin\n"), std::string::npos);
  EXPECT_NE(log.find("touch\tdisabled\tscreenChange_beta"), std::string::npos);
}

TEST_F(ScreenManagerTest, RecreatingTheSameScreenWarnsAndKeepsOne) {
  manager().transition("alpha", "first");
  app.wait(400);
  DisplayObjectPtr first = manager().getCurrentScreen();
  app.clearLog();
  manager().transition("alpha", "onWin");
  app.wait(400);
  EXPECT_FALSE(first->isOnStage());
  EXPECT_TRUE(manager().getCurrentScreen()->isOnStage());
  EXPECT_NE(manager().getCurrentScreen(), first);
  EXPECT_EQ(alpha->made, 2);
  EXPECT_EQ(manager().activeScreens().size(), 1u);
  EXPECT_NE(app.logText().find("screens\tWARNING! Created screen twice\talpha\tonWin\n"), std::string::npos);
  EXPECT_EQ(cover(), nullptr);
  EXPECT_FALSE(blocked());
}

TEST_F(ScreenManagerTest, ShowSwapsAtOnceAndLiftsItsOwnBlockAfter20ms) {
  manager().show("alpha", "a");
  app.wait(100);
  DisplayObjectPtr oldScreen = manager().getCurrentScreen();
  app.shell().uxUtils->disableTouch("dieEvent");  // as the "die" event does before the show
  markStart();
  auto extra = engine::newRect(nullptr, 0, 0, 10, 10);
  manager().show("beta", "onDeath", nullptr, extra);
  EXPECT_FALSE(oldScreen->isOnStage());
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->lastExtra, extra);
  EXPECT_TRUE(manager().getCurrentScreen()->isOnStage());
  EXPECT_EQ(cover(), nullptr);
  runTo(19);
  EXPECT_TRUE(blocked());
  runTo(21);
  // The show's own block is gone; the one taken before it holds until its own unblock.
  EXPECT_EQ(app.shell().uxUtils->touchBlocks(), (std::map<std::string, int>{{"dieEvent", 1}}));
  app.shell().uxUtils->enableTouch("dieEvent");
  EXPECT_FALSE(blocked());
}

TEST_F(ScreenManagerTest, CleanUpCancelsRegisteredButNotExempt) {
  manager().show("alpha", "a");
  int fired = 0;
  auto plain = app.shell().tntManager->newTimer("plain", 50, [&] { ++fired; });
  auto exempt = app.shell().tntManager->newTimer(
      "kept", 50, [&] { fired += 10; }, 1, true);
  manager().cleanUp("test");
  EXPECT_TRUE(app.shell().tntManager->timers().empty());
  EXPECT_TRUE(app.shell().tntManager->transitions().empty());
  EXPECT_TRUE(alpha->registered->transition->cancelled);
  app.wait(100);
  EXPECT_EQ(fired, 10);
}

TEST_F(ScreenManagerTest, OverlayWithTapToClose) {
  manager().show("alpha", "a");
  app.wait(100);
  DisplayObjectPtr screen = manager().getCurrentScreen();
  markStart();
  manager().showAsOverlay("beta", "gameScreen");
  DisplayObjectPtr overlay = manager().getCurrentOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(manager().getCurrentOverlayName(), "beta");
  EXPECT_TRUE(screen->isOnStage());  // lies over the screen, does not replace it
  EXPECT_EQ(overlay->parent(), app.shell().layers.mg.get());
  EXPECT_EQ(app.shell().layers.mg->children().back(), overlay);
  ASSERT_EQ(overlay->numChildren(), 2u);
  DisplayObjectPtr backdrop = overlay->children()[0];
  EXPECT_DOUBLE_EQ(backdrop->alpha, 0.5);
  EXPECT_EQ(backdrop->fill, (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(overlay->children()[1]->name, "beta");
  EXPECT_EQ(beta->lastExtra, nullptr);
  EXPECT_EQ(overlay->alpha, 0);
  EXPECT_TRUE(blocked());
  runTo(50);
  EXPECT_DOUBLE_EQ(overlay->alpha, 1);
  runTo(69);
  EXPECT_TRUE(blocked());
  runTo(71);
  EXPECT_FALSE(blocked());

  // A tap beside the content closes it; a second tap during the fade meets the blocker.
  app.clearLog();
  app.tap(10, 500);
  EXPECT_TRUE(blocked());
  EXPECT_NE(app.logText().find("screens\tHiding overlay\tbeta\tgameScreen\n"), std::string::npos);
  app.tap(10, 500);
  size_t hides = 0;
  for (size_t p = 0; (p = app.logText().find("Hiding overlay", p)) != std::string::npos; ++p) ++hides;
  EXPECT_EQ(hides, 1u);
  EXPECT_NE(app.logText().find("touch\tdisabledPress"), std::string::npos);
  app.wait(200);
  EXPECT_FALSE(overlay->isOnStage());
  EXPECT_EQ(manager().getCurrentOverlay(), nullptr);
  EXPECT_TRUE(screen->isOnStage());
  EXPECT_FALSE(blocked());
}

TEST_F(ScreenManagerTest, OverlayWithoutTapToCloseSwallowsTouches) {
  manager().show("alpha", "a");
  int pressed = 0;
  auto beneath = engine::newRect(manager().getCurrentScreen(), 20, 20, 40, 40);
  beneath->addTouchListener([&](const engine::TouchEvent&) { return ++pressed, true; });
  manager().showAsOverlay("beta", "mainMenu", nullptr, true, 0.8);
  app.wait(100);
  DisplayObjectPtr overlay = manager().getCurrentOverlay();
  EXPECT_DOUBLE_EQ(overlay->children()[0]->alpha, 0.8);
  for (auto phase : {engine::TouchEvent::Phase::Began, engine::TouchEvent::Phase::Moved,
                     engine::TouchEvent::Phase::Ended, engine::TouchEvent::Phase::Cancelled}) {
    EXPECT_TRUE(app.runtime().touch(phase, 20, 20));
  }
  app.wait(300);
  EXPECT_EQ(pressed, 0);
  EXPECT_TRUE(overlay->isOnStage());
  EXPECT_EQ(manager().getCurrentOverlay(), overlay);

  manager().hideCurrentOverlay("dailyArchive");
  manager().hideCurrentOverlay("dailyArchive");  // a second request during the fade changes nothing
  markStart();
  runTo(149);
  EXPECT_TRUE(overlay->isOnStage());
  runTo(151);
  EXPECT_FALSE(overlay->isOnStage());
  runTo(172);
  EXPECT_FALSE(blocked());
}

TEST_F(ScreenManagerTest, OverlaySurvivesAScreenChangeThatFollowsItsHide) {
  manager().show("alpha", "a");
  manager().showAsOverlay("beta", "gameScreen");
  app.wait(100);
  DisplayObjectPtr overlay = manager().getCurrentOverlay();
  manager().hideCurrentOverlay("pauseMenu");
  manager().transition("alpha", "pauseMenu");
  app.wait(400);
  EXPECT_FALSE(overlay->isOnStage());
  EXPECT_EQ(manager().getCurrentOverlay(), nullptr);
  EXPECT_EQ(manager().getCurrentScreenName(), "alpha");
  EXPECT_TRUE(manager().getCurrentScreen()->isOnStage());
  EXPECT_FALSE(blocked());
}

TEST_F(ScreenManagerTest, MissingCreatorsAreLoggedAndLeaveTouchFree) {
  manager().show("alpha", "a");
  app.wait(100);
  DisplayObjectPtr before = manager().getCurrentScreen();
  app.clearLog();
  manager().showAsOverlay("nothing", "x");
  EXPECT_FALSE(blocked());
  EXPECT_EQ(manager().getCurrentOverlay(), nullptr);
  EXPECT_NE(app.logText().find("screens\tScreen overlay does not have a creator!\tnothing\tx\n"), std::string::npos);

  manager().hideCurrentOverlay(std::nullopt);
  EXPECT_FALSE(blocked());
  EXPECT_NE(app.logText().find("screens\tHiding overlay\tnil\tnil\n"), std::string::npos);

  manager().show("nothing", "y");
  EXPECT_NE(app.logText().find("screens\tScreen does not have a creator!\tnothing\ty\n"), std::string::npos);
  EXPECT_FALSE(before->isOnStage());  // the old screen went first
  EXPECT_TRUE(manager().activeScreens().empty());
  app.wait(30);
  EXPECT_FALSE(blocked());
}

}  // namespace
