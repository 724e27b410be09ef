#include <gtest/gtest.h>

#include "engine/anim/easing.h"
#include "engine/anim/scheduler.h"

using namespace engine;

TEST(Easing, KnownPoints) {
  struct Case {
    Easing curve;
    double t, expected;
  };
  const Case cases[] = {
      {Easing::Linear, 0.25, 0.25},     {Easing::InQuad, 0.5, 0.25},           {Easing::OutQuad, 0.5, 0.75},
      {Easing::InOutQuad, 0.25, 0.125}, {Easing::InOutQuad, 0.75, 0.875},      {Easing::OutBack, 0.5, 1.0876975},
      {Easing::OutElastic, 0.1, 1.25},  {Easing::OutElastic, 0.25, 0.9116117},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-6) << static_cast<int>(c.curve) << " at " << c.t;
  }
  for (Easing e :
       {Easing::Linear, Easing::InQuad, Easing::OutQuad, Easing::InOutQuad, Easing::OutBack, Easing::OutElastic}) {
    EXPECT_DOUBLE_EQ(ease(e, 0), 0);
    EXPECT_DOUBLE_EQ(ease(e, 1), 1);
  }
  EXPECT_EQ(easingByName("outBack"), Easing::OutBack);
  EXPECT_EQ(easingByName("nonsense"), Easing::Linear);
}

class SchedulerTest : public ::testing::Test {
 protected:
  void runTo(double ms) {
    while (now_ + 1000.0 / 60 <= ms + 1e-9) {
      now_ += 1000.0 / 60;
      s_.step(now_);
    }
  }
  Scheduler s_;
  double now_ = 0;
};

TEST_F(SchedulerTest, TweenMovesPropertiesAfterDelayAndCompletes) {
  auto obj = newRect(nullptr, 0, 0, 10, 10);
  int completed = 0;
  s_.startTween(
      now_, obj,
      {.time = 100, .delay = 50, .easing = Easing::Linear, .to = {{Prop::X, 100}, {Prop::Alpha, 0}}, .onComplete = [&] {
         ++completed;
       }});
  runTo(40);
  EXPECT_EQ(obj->x, 0) << "nothing moves during the delay";
  runTo(100);
  EXPECT_GT(obj->x, 30);
  EXPECT_LT(obj->x, 70);
  runTo(200);
  EXPECT_DOUBLE_EQ(obj->x, 100);
  EXPECT_DOUBLE_EQ(obj->alpha, 0);
  EXPECT_EQ(completed, 1);
  runTo(400);
  EXPECT_EQ(completed, 1);
}

TEST_F(SchedulerTest, CancelledTweenKeepsItsValuesAndNeverCompletes) {
  auto obj = newRect(nullptr, 0, 0, 10, 10);
  bool completed = false;
  auto tw = s_.startTween(now_, obj, {.time = 200, .to = {{Prop::Y, 200}}, .onComplete = [&] { completed = true; }});
  runTo(100);
  double reached = obj->y;
  EXPECT_GT(reached, 0);
  tw->cancel();
  runTo(500);
  EXPECT_DOUBLE_EQ(obj->y, reached);
  EXPECT_FALSE(completed);
}

TEST_F(SchedulerTest, PausedTweensOfASubtreeStandStillAndRunOnFromWhereTheyStood) {
  auto group = newGroup(nullptr);
  auto inside = newRect(group, 0, 0, 10, 10);
  auto outside = newRect(nullptr, 0, 0, 10, 10);
  int completed = 0;
  s_.startTween(now_, inside, {.time = 200, .to = {{Prop::X, 200}}, .onComplete = [&] { ++completed; }});
  s_.startTween(now_, group, {.time = 200, .delay = 300, .to = {{Prop::Alpha, 0}}});
  s_.startTween(now_, outside, {.time = 200, .to = {{Prop::X, 200}}});
  runTo(100);
  const double reached = inside->x;
  s_.pauseTweensUnder(*group, now_);
  EXPECT_EQ(s_.runningTweens(), 1u) << "paused ones keep no frame loop awake";
  runTo(1100);
  EXPECT_DOUBLE_EQ(inside->x, reached);
  EXPECT_DOUBLE_EQ(group->alpha, 1) << "a delayed one waits too";
  EXPECT_DOUBLE_EQ(outside->x, 200);
  EXPECT_EQ(completed, 0);
  s_.resumeTweensUnder(*group, now_);
  EXPECT_EQ(s_.runningTweens(), 2u);
  runTo(1150);
  EXPECT_GT(inside->x, reached);
  EXPECT_LT(inside->x, 200);
  runTo(1200);  // 100 ms were left of it
  EXPECT_DOUBLE_EQ(inside->x, 200);
  EXPECT_EQ(completed, 1);
  EXPECT_DOUBLE_EQ(group->alpha, 1);
  runTo(1520);  // of its 300 ms delay 100 ran before the pause and 200 after, then 200 ms of tween
  EXPECT_DOUBLE_EQ(group->alpha, 0);
}

TEST_F(SchedulerTest, TweenOfVanishedTargetEndsQuietly) {
  bool completed = false;
  {
    auto obj = newRect(nullptr, 0, 0, 10, 10);
    s_.startTween(now_, obj, {.time = 100, .to = {{Prop::X, 5}}, .onComplete = [&] { completed = true; }});
  }
  runTo(300);
  EXPECT_FALSE(completed);
  EXPECT_EQ(s_.runningTweens(), 0u);
}

TEST_F(SchedulerTest, TimersFireTheirCount) {
  int once = 0, thrice = 0, forever = 0;
  s_.startTimer(now_, 100, [&] { ++once; });
  s_.startTimer(
      now_, 100, [&] { ++thrice; }, 3);
  auto endless = s_.startTimer(
      now_, 100, [&] { ++forever; }, -1);
  runTo(99);
  EXPECT_EQ(once + thrice + forever, 0);
  runTo(1000);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(thrice, 3);
  EXPECT_EQ(forever, 10);
  endless->cancel();
  runTo(2000);
  EXPECT_EQ(forever, 10);
}

TEST_F(SchedulerTest, ListenerStartedTimersWaitForTheNextStep) {
  int inner = 0;
  s_.startTimer(now_, 10, [&] { s_.startTimer(now_, 0, [&] { ++inner; }); });
  runTo(20);  // first step at 16.7 fires the outer timer only
  EXPECT_EQ(inner, 0);
  runTo(34);
  EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, ThrowingListenerIsReportedAndOthersRun) {
  std::string reported;
  s_.onError = [&](const std::string& what) { reported = what; };
  int ran = 0;
  s_.startTimer(now_, 10, [] { throw std::runtime_error("boom"); });
  s_.startTimer(now_, 10, [&] { ++ran; });
  runTo(20);
  EXPECT_EQ(reported, "boom");
  EXPECT_EQ(ran, 1);
}
