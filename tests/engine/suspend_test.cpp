// A suspended application: the millisecond timer stands still (the wall clock goes on), no
// timer, tween or frame listener runs, and after the resume everything goes on from where it
// stood, without a leap for the time spent away.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/app/runtime.h"

namespace {

using namespace engine;

TEST(Suspend, TheWorldStandsStillAndGoesOnWithoutALeap) {
  RuntimeOptions o;
  Runtime rt(o);
  auto box = newRect(rt.stage(), 0, 0, 10, 10);
  int fired = 0, frames = 0, frameEnds = 0;
  rt.timer(500, [&] { ++fired; });
  rt.tween(box, {.time = 1000, .to = {{Prop::X, 100}}});
  rt.addFrameListener([&](double) { ++frames; });
  rt.addFrameEndListener([&](double) { ++frameEnds; });
  for (int i = 0; i < 15; ++i) rt.stepFrame();  // 250 ms
  const double ms = rt.now(), x = box->x, wall = rt.clock().wallSeconds();
  ASSERT_GT(x, 0);
  ASSERT_EQ(frames, 15);

  rt.systemEvents().suspend();
  EXPECT_TRUE(rt.suspended());
  EXPECT_FALSE(rt.wantsEveryFrame()) << "a sleeping loop stays asleep";
  EXPECT_FALSE(rt.msUntilNextTimer());
  for (int i = 0; i < 600; ++i) rt.stepFrame();  // ten seconds away
  EXPECT_EQ(rt.now(), ms);
  EXPECT_EQ(box->x, x);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(frames, 15);
  EXPECT_EQ(frameEnds, 615) << "what a frame's end gathers still goes out";
  EXPECT_NEAR(rt.clock().wallSeconds() - wall, 10, 1e-3) << "the wall clock goes on";
  rt.systemEvents().suspend();  // a second suspend changes nothing

  rt.systemEvents().resume();
  EXPECT_FALSE(rt.suspended());
  EXPECT_TRUE(rt.wantsEveryFrame());
  for (int i = 0; i < 14; ++i) rt.stepFrame();
  EXPECT_EQ(fired, 0) << "the timer still has its 250 ms to go";
  rt.stepFrame();
  EXPECT_EQ(fired, 1);
  EXPECT_NEAR(box->x, 50, 1e-6) << "the tween is half way after 500 ms of running time";
  EXPECT_EQ(frames, 30);
}

// A finger still down when the application leaves the screen is cancelled where it was, once.
TEST(Suspend, ATouchStillDownIsCancelled) {
  RuntimeOptions o;
  Runtime rt(o);
  auto plate = newRect(rt.stage(), 160, 284, 1000, 1000);
  std::vector<TouchEvent> heard;
  plate->addTouchListener([&](const TouchEvent& e) {
    heard.push_back(e);
    return true;
  });
  rt.touch(TouchEvent::Phase::Began, 100, 100);
  rt.touch(TouchEvent::Phase::Moved, 120, 140);
  rt.systemEvents().suspend();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2].phase, TouchEvent::Phase::Cancelled);
  EXPECT_EQ(heard[2].x, 120);
  EXPECT_EQ(heard[2].y, 140);
  EXPECT_EQ(heard[2].xStart, 100);
  rt.systemEvents().resume();
  rt.systemEvents().suspend();
  EXPECT_EQ(heard.size(), 3u) << "nothing is down any more";
  rt.systemEvents().resume();

  // A touch that ended is not cancelled.
  rt.touch(TouchEvent::Phase::Began, 100, 100);
  rt.touch(TouchEvent::Phase::Ended, 100, 100);
  rt.systemEvents().suspend();
  EXPECT_EQ(heard.size(), 5u);
}

TEST(Suspend, TheRealClockLeavesOutTheTimeSuspended) {
  RealClock clock;
  auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  sleep(5);
  clock.hold();
  const double held = clock.ms(), wall = clock.wallSeconds();
  sleep(200);
  EXPECT_EQ(clock.ms(), held);
  EXPECT_GT(clock.wallSeconds() - wall, 0.19);
  clock.hold();  // a second hold keeps the first moment
  clock.release();
  const double after = clock.ms();
  EXPECT_GE(after, held);
  EXPECT_LT(after, held + 100) << "the 200 ms away are not counted";
  sleep(20);
  EXPECT_GT(clock.ms(), after + 15) << "and it runs again";
  clock.release();  // a second release changes nothing
  EXPECT_LT(clock.ms(), after + 1000);
}

}  // namespace
