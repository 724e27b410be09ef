#include <gtest/gtest.h>

#include "shell/ux/uxUtils.h"
#include "uxTestSupport.h"

using Phase = engine::TouchEvent::Phase;
using ux_test::advance;
using ux_test::contains;
using ux_test::findByName;

namespace {

class UxUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { ux_test::startSettled(app); }
  shell::UxUtils& ux() { return *app.shell().uxUtils; }
  engine::Runtime& rt() { return app.runtime(); }
  bool touch(Phase p, double x, double y) { return rt().touch(p, x, y); }
  // A 40 × 40 pressable at (100, 100) in the screen layer, counting its presses.
  engine::DisplayObjectPtr pressable(int& presses, bool once = false) {
    auto obj = engine::newRect(app.shell().layers.mg, 100, 100, 40, 40);
    ux().touchPop(
        obj, [&presses] { ++presses; }, once);
    return obj;
  }
  testing_support::TestApp app;
};

TEST_F(UxUtilsTest, TouchBlocksAreCountedPerReason) {
  int presses = 0;
  pressable(presses);
  ux().disableTouch("a");
  ux().disableTouch("b");
  ux().disableTouch("b");
  auto blocker = findByName(rt().stage(), "touchBlocker");
  ASSERT_TRUE(blocker);
  // One blocker, above everything, the screen-change cover's layer included.
  EXPECT_EQ(rt().stage()->children().back(), blocker);
  EXPECT_EQ(blocker->alpha, 0);
  app.tap(100, 100);
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(contains(app.logText(), "touch\tdisabledPress\ta\n"));  // the label of the call that made it

  // Each unblock lifts one block of its own reason only.
  ux().enableTouch("a");
  ux().enableTouch("a");  // no block left under "a": only the log line
  ux().enableTouch("b");
  EXPECT_TRUE(ux().isTouchBlocked());
  EXPECT_EQ(findByName(rt().stage(), "touchBlocker"), blocker);
  app.tap(100, 100);
  EXPECT_EQ(presses, 0);
  ux().enableTouch("b");
  EXPECT_FALSE(ux().isTouchBlocked());
  EXPECT_FALSE(findByName(rt().stage(), "touchBlocker"));
  app.tap(100, 100);
  EXPECT_EQ(presses, 1);
  const auto& log = app.logText();
  EXPECT_TRUE(contains(log, "touch\tdisabled\ta\n"));
  EXPECT_TRUE(contains(log, "touch\tdisabled\tb\n"));
  EXPECT_TRUE(contains(log, "touch\tenabled\ta\n"));

  app.clearLog();
  ux().enableTouch("none");  // no blocker: only the log line
  EXPECT_EQ(app.logText(), "touch\tenabled\tnone\n");
}

TEST_F(UxUtilsTest, APendingUnblockLiftsOnlyItsOwnReason) {
  // A placement's delayed unblock, and the overlay that the placement's last round raised.
  ux().disableTouch("pieceInput");
  ux().enableTouch("pieceInput", 10);
  advance(rt(), 5);
  ux().disableTouch("gameOverlay_win");
  app.shell().tntManager->clearAllTimersAndTransitions();  // a screen change does not lose it
  advance(rt(), 10);
  EXPECT_TRUE(contains(app.logText(), "touch\tenabled\tpieceInput\n"));
  EXPECT_TRUE(ux().isTouchBlocked());
  EXPECT_EQ(ux().touchBlocks(), (std::map<std::string, int>{{"gameOverlay_win", 1}}));
  ux().enableTouch("gameOverlay_win", 0);
  EXPECT_FALSE(ux().isTouchBlocked());
}

TEST_F(UxUtilsTest, TouchPopPressRules) {
  struct Step {
    Phase phase;
    double x, y;
    double yAfter;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int presses;
  };
  const Case cases[] = {
      {"slide 10 and release over it",
       {{Phase::Began, 100, 100, 102}, {Phase::Moved, 110, 100, 100}, {Phase::Ended, 110, 100, 100}},
       1},
      {"move 2 and release: stays sunk until the end",
       {{Phase::Began, 100, 100, 102}, {Phase::Moved, 102, 102, 102}, {Phase::Ended, 102, 102, 100}},
       1},
      {"release outside",
       {{Phase::Began, 100, 100, 102},
        {Phase::Moved, 110, 100, 100},  // still over it: back at rest
        {Phase::Moved, 200, 300, 100},  // off it: it hears nothing more
        {Phase::Ended, 200, 300, 100}},
       0},
      {"cancelled", {{Phase::Began, 100, 100, 102}, {Phase::Cancelled, 100, 100, 100}}, 0},
      {"began elsewhere, ended over it", {{Phase::Began, 300, 500, 100}, {Phase::Ended, 100, 100, 100}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int presses = 0;
    auto obj = pressable(presses);
    for (const Step& s : c.steps) {
      touch(s.phase, s.x, s.y);
      EXPECT_EQ(obj->y, s.yAfter) << engine::phaseName(s.phase);
    }
    EXPECT_EQ(presses, c.presses);
    obj->removeSelf();
  }
}

TEST_F(UxUtilsTest, OnceOnlyPressesOnceAndSwallowsLaterTouches) {
  int beneath = 0, presses = 0;
  pressable(beneath);
  auto obj = pressable(presses, true);
  app.tap(100, 100);
  app.tap(100, 100);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(beneath, 0);  // swallowed, not passed on
  EXPECT_TRUE(touch(Phase::Began, 100, 100));
  EXPECT_EQ(obj->y, 100);  // no sinking either
  EXPECT_TRUE(ux().pressState(obj)->disabled);
  EXPECT_EQ(obj->alpha, 1);
}

TEST_F(UxUtilsTest, DisabledToFalseLetsTouchesThrough) {
  int beneath = 0, top = 0;
  pressable(beneath);
  auto obj = pressable(top);
  ux().pressState(obj)->disabledToFalse = true;
  app.tap(100, 100);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(beneath, 1);
  EXPECT_EQ(obj->y, 100);
}

TEST_F(UxUtilsTest, ImagesTextsAndMasks) {
  auto parent = app.shell().layers.mg;
  auto img = ux().newImageRect(parent, "icons/icon_play", 600, 400, 10, 20, 0.5, 30);
  EXPECT_EQ(img->image, "images/large/icons/icon_play.png");
  EXPECT_EQ(img->width, 154);
  EXPECT_EQ(img->height, 102);
  EXPECT_EQ(img->parent(), parent.get());
  EXPECT_EQ(img->alpha, 0.5);
  EXPECT_EQ(img->rotation, 30);
  auto unscaled = ux().newImageRect(parent, "x", 24, 24, 0, 0, 1, 0, true);
  EXPECT_EQ(unscaled->width, 24);
  // The rest y is the one it was made with, not where it is when first touched.
  int presses = 0;
  img->y = 300;
  ux().touchPop(img, [&presses] { ++presses; });
  touch(Phase::Began, 10, 300);
  EXPECT_EQ(img->y, 22);

  auto q = ux().quickText();
  EXPECT_EQ(q->text, "text");
  EXPECT_EQ(q->fontSize, 18);
  EXPECT_EQ(q->font, "SourceSansPro-Regular");
  EXPECT_EQ(q->parent(), rt().stage().get());  // no parent: on top of everything
  auto red = ux().quickText("hi", 12, parent, 1, 2, shell::ColorList{255, 0, 0});
  EXPECT_EQ(red->fill, (engine::Color{1, 0, 0, 1}));

  auto st = ux().newShadowText({"score", 0, 0, 0, "SourceSansPro-Bold", 30, engine::TextAlign::Center, parent});
  ASSERT_EQ(st.group->numChildren(), 2u);
  EXPECT_EQ(st.group->children()[0], st.shadow);
  EXPECT_EQ(st.shadow->y, 3);
  EXPECT_EQ(st.shadow->alpha, 0.5);
  EXPECT_EQ(st.shadow->fill, (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(st.face->fill, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(st.group->parent(), parent.get());
  st.setText("best");
  EXPECT_EQ(st.shadow->text, "best");
  EXPECT_EQ(st.face->text, "best");

  auto offStage = engine::newGroup();  // built before it is shown
  auto inside = ux().newImageRect(offStage, "x", 10, 10);
  EXPECT_EQ(inside->parent(), offStage.get());

  ux().newMask(img);
  ASSERT_TRUE(img->mask);
  EXPECT_EQ(img->mask->image, "images/large/misc/mask.png");
  EXPECT_EQ(img->mask->xScale, 0.25);
  EXPECT_EQ(img->mask->yScale, 0.25);
}

TEST_F(UxUtilsTest, StatusMessageSlidesFromTheVisibleTopEdge) {
  rt().setScreenSize(320, 628);  // top gutter 30
  ux().showStatus();
  auto first = ux().statusMessage();
  ASSERT_TRUE(first);
  EXPECT_EQ(rt().stage()->children().back(), first);
  auto text = first->children().back();
  EXPECT_EQ(text->text, "Ok!");
  EXPECT_EQ(text->wrapWidth, 288);
  EXPECT_EQ(first->x, 160);
  const double h = first->localHeight();
  EXPECT_DOUBLE_EQ(first->children().front()->width, 320);
  EXPECT_NEAR(first->contentBounds().yMax, -30, 1e-9);  // just out of sight
  advance(rt(), 200);
  EXPECT_NEAR(first->contentBounds().yMin, -30, 1e-9);  // flush with the visible top edge

  advance(rt(), 800);
  ux().showStatus("second");
  EXPECT_FALSE(first->isOnStage());  // replaced at once
  auto second = ux().statusMessage();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->children().back()->text, "second");
  advance(rt(), 200);
  EXPECT_NEAR(second->contentBounds().yMin, -30, 1e-9);
  advance(rt(), 2000);  // 2.2 s: the first one's slide-out would have run by now
  EXPECT_TRUE(second->isOnStage());
  EXPECT_NEAR(second->contentBounds().yMin, -30, 1e-9);
  advance(rt(), 300);  // 2.5 s after the call: the slide-out begins
  EXPECT_NEAR(second->contentBounds().yMin, -30, 1e-9);
  advance(rt(), 100);
  EXPECT_LT(second->contentBounds().yMin, -30 - 1);
  EXPECT_TRUE(second->isOnStage());
  advance(rt(), 100);
  EXPECT_FALSE(second->isOnStage());
  EXPECT_FALSE(ux().statusMessage());
  EXPECT_GT(h, 16);
}

TEST_F(UxUtilsTest, LoaderDotsCycleAndHide) {
  ux().showLoader("test");
  ux().showLoader("again");  // one loader at most
  auto loader = findByName(rt().stage(), "loader");
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader, ux().loader());
  const auto& dots = loader->children()[1];
  ASSERT_EQ(dots->numChildren(), 3u);
  for (int i = 0; i < 3; ++i) {
    auto b = dots->children()[i]->contentBounds();
    EXPECT_NEAR((b.xMin + b.xMax) / 2, 160 - 32 + 24 * i, 1e-9);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 284, 1e-9);
  }
  // Dot 2 starts growing 200 ms after dot 1 and peaks at 600 ms.
  advance(rt(), 100);
  EXPECT_EQ(loader->alpha, 1);
  EXPECT_GT(dots->children()[0]->xScale, 0.2);
  EXPECT_LT(dots->children()[1]->xScale, 0.01);
  advance(rt(), 500);
  EXPECT_NEAR(dots->children()[1]->xScale, 1, 1e-9);
  app.shell().tntManager->clearAllTimersAndTransitions();
  advance(rt(), 600);  // 1.2 s: the second cycle has begun despite the bulk cancel
  EXPECT_LT(dots->children()[0]->xScale, 0.5);

  int presses = 0;
  pressable(presses);
  EXPECT_TRUE(touch(Phase::Began, 100, 100));
  EXPECT_TRUE(touch(Phase::Ended, 100, 100));
  EXPECT_EQ(presses, 0);  // nothing beneath the loader can be touched

  ux().hideLoader("test");
  advance(rt(), 50);
  ux().showLoader("while fading");  // still counts as present
  EXPECT_EQ(ux().loader(), loader);
  advance(rt(), 50);
  EXPECT_FALSE(loader->isOnStage());
  EXPECT_FALSE(ux().loader());
  const auto& log = app.logText();
  for (const char* line : {"loader\ttry to show!\ttest\n", "loader\twill show!\n", "loader\ttry to hide!\ttest\n",
                           "loader\twill hide!\n", "loader\tremove!\n"}) {
    EXPECT_TRUE(contains(log, line)) << line;
  }
}

TEST_F(UxUtilsTest, CloseButtonAndFadePlate) {
  auto parent = app.shell().layers.mg;
  int closes = 0;
  auto close = ux().createCloseButton(
      parent, [&closes] { ++closes; }, 200, 100);
  ASSERT_EQ(close->numChildren(), 3u);
  EXPECT_EQ(close->children()[0]->radius, 16);
  EXPECT_EQ(close->children()[1]->width, 3);
  EXPECT_EQ(close->children()[1]->height, 16);
  EXPECT_EQ(close->children()[1]->rotation, 45);
  EXPECT_EQ(close->children()[2]->rotation, -45);
  app.tap(200, 100);
  app.tap(200, 100);
  EXPECT_EQ(closes, 1);  // once only

  int taps = 0;
  auto plate = ux().createFadePlate(
      parent, [&taps] { ++taps; }, true);
  EXPECT_EQ(plate->alpha, 0);
  EXPECT_EQ(plate->fill.a, 0.5f);
  EXPECT_TRUE(touch(Phase::Began, 160, 400));  // swallowed even before it shows
  advance(rt(), 300);
  EXPECT_EQ(plate->alpha, 1);
  app.tap(160, 400);
  app.tap(160, 400);
  EXPECT_EQ(taps, 1);
}

TEST_F(UxUtilsTest, PopEffect) {
  auto parent = app.shell().layers.mg;
  auto now = engine::newRect(parent, 0, 0, 10, 10);
  ux().popEffect(now);
  EXPECT_EQ(now->xScale, 0.2);
  advance(rt(), 800);
  EXPECT_NEAR(now->xScale, 1, 1e-9);

  auto later = engine::newRect(parent, 0, 0, 10, 10);
  auto removed = engine::newRect(parent, 0, 0, 10, 10);
  ux().popEffect(later, 100);
  ux().popEffect(removed, 100);
  removed->removeSelf();
  EXPECT_EQ(later->xScale, 1);
  advance(rt(), 100);
  EXPECT_NEAR(later->xScale, 0.2, 1e-6);
  EXPECT_EQ(removed->xScale, 1);
}

}  // namespace
