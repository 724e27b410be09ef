/*
 * Checks which timers and tweens the registry records, what cancelling and clearing do to them,
 * and what a record keeps alive. Each test gets a registry built on the clock, scheduler and utils
 * of a fresh app, and app.wait moves time on so that timers and tweens run. Cancelling stops the
 * work but leaves the records listed, while clearing stops it and empties the lists as well.
 */
#include <gtest/gtest.h>

#include "support/testApp.h"

using testing_support::TestApp;

// A registry of its own on a fresh app, so that nothing a screen starts is in its lists.
class Registry : public ::testing::Test {
 protected:
  shell::TntManager& tnt() { return registry; }
  // Must stay above the registry: members are built in order and destroyed in reverse, and the
  // registry is made from parts of this app.
  TestApp app;
  shell::TntManager registry{app.runtime().clock(), app.runtime().scheduler(), *app.shell().utils};
};

TEST_F(Registry, RecordsOnlyCompletionTweensAndNonExemptTimers) {
  auto obj = engine::newRect(app.runtime().stage(), 0, 0, 10, 10);
  bool completed = false;
  // Without onComplete the tween gets no record, so the clear below cannot reach it and it runs to
  // x 100.
  tnt().newTransition("plain", obj, {.time = 100, .to = {{engine::Prop::X, 100}}});
  tnt().newTransition("withCallback", obj,
                      {.time = 100, .to = {{engine::Prop::Y, 100}}, .onComplete = [&] { completed = true; }});
  // The trailing true exempts this tween, which has a completion and would otherwise be recorded.
  tnt().newTransition("exempt", obj, {.time = 100, .to = {{engine::Prop::Alpha, 0.5}}, .onComplete = [] {}}, true);
  int fired = 0, exemptFired = 0;
  tnt().newTimer("t", 50, [&] { ++fired; });
  tnt().newTimer("t", 50, [&] { ++fired; });
  tnt().newTimer(
      "exemptTimer", 50, [&] { ++exemptFired; }, 1, true);
  ASSERT_EQ(tnt().transitions().size(), 1u);
  EXPECT_EQ(tnt().transitions()[0]->id, "withCallback");
  ASSERT_EQ(tnt().timers().size(), 2u);

  app.clearLog();
  tnt().clearAllTimersAndTransitions();  // what a screen change does
  EXPECT_EQ(app.logText(),
            "tntManager\tclear all timers and transitions!\n"
            "tntManager\tcancelled transitions!\t1\n"
            "tntManager\tcancelled timers!\t2\n");
  // Far longer than the 50 ms timers and 100 ms tweens, so whatever the clear left running has
  // ended by now.
  app.wait(300);
  EXPECT_DOUBLE_EQ(obj->x, 100) << "the tween without a callback runs out";
  EXPECT_DOUBLE_EQ(obj->y, 0) << "the registered tween stopped where it was";
  EXPECT_FALSE(completed);
  EXPECT_DOUBLE_EQ(obj->alpha, 0.5);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(exemptFired, 1);
  EXPECT_TRUE(tnt().timers().empty());
}

TEST_F(Registry, CancelAllKeepsRecordsAndFinishedRecordsStay) {
  int fired = 0;
  tnt().newTimer("once", 10, [&] { ++fired; });
  app.wait(50);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(tnt().timers().size(), 1u) << "records stay after their timer fired";
  auto endless = tnt().newTimer(
      "endless", 10, [&] { ++fired; }, -1);
  tnt().cancelAllTimers();
  // Cancelling records that are already cancelled changes nothing: both stay listed.
  tnt().cancelAllTimers();
  EXPECT_EQ(tnt().timers().size(), 2u);
  // Room for ten firings of the 10 ms endless timer, so an unchanged count shows that it stopped.
  app.wait(100);
  EXPECT_EQ(fired, 1);
  tnt().cancelTimer(nullptr);  // harmless
  tnt().clearAllTimers();
  EXPECT_TRUE(tnt().timers().empty());
}

TEST_F(Registry, DefaultNameIsTimeAndTextForm) {
  auto r = tnt().newTimer("", 10, [] {});
  std::string prefix = std::to_string(app.runtime().clock().wallSecondsWhole()) + "_function: ";
  // rfind from position 0 can match at the start alone, so this tests that the id begins with the
  // prefix.
  EXPECT_EQ(r->id.rfind(prefix, 0), 0u) << r->id;
}

// Records stay listed and counted after their timer or tween is over, but hold nothing of it:
// the tweened object and whatever the listeners captured go once nothing else keeps them.
TEST_F(Registry, FinishedAndCancelledRecordsKeepNoDisplayObjectAlive) {
  struct Case {
    const char* name;
    bool cancel;  // cancelled before it ends instead of running out
  };
  for (const Case& c : {Case{"finished", false}, Case{"cancelled", true}}) {
    SCOPED_TRACE(c.name);
    auto tweened = engine::newRect(app.runtime().stage(), 0, 0, 10, 10);  // shown while it moves
    auto inListener = engine::newRect(nullptr, 0, 0, 10, 10);
    auto inCompletion = engine::newRect(nullptr, 0, 0, 10, 10);
    auto inRepeating = engine::newRect(nullptr, 0, 0, 10, 10);
    // Weak pointers watch the four objects without keeping them alive themselves.
    std::weak_ptr<engine::DisplayObject> weakTweened = tweened, weakListener = inListener,
                                         weakCompletion = inCompletion, weakRepeating = inRepeating;
    int fired = 0;
    auto timer = tnt().newTimer("once", 50, [&fired, inListener] { fired += inListener ? 1 : 0; });
    tnt().newTimer(
        "repeating", 50, [&fired, inRepeating] { fired += inRepeating ? 1 : 0; }, 2);
    auto transition = tnt().newTransition(
        "move", tweened, {.time = 100, .to = {{engine::Prop::X, 5}}, .onComplete = [&fired, inCompletion] {
                            fired += inCompletion ? 1 : 0;
                          }});
    // From here the captures inside the listeners are the last owners of these three objects.
    inListener.reset(), inCompletion.reset(), inRepeating.reset();
    EXPECT_FALSE(weakCompletion.expired()) << "a running tween keeps its completion";
    EXPECT_FALSE(weakListener.expired()) << "a running timer keeps its listener";
    if (c.cancel) {
      // One frame: the tween has moved a little, and no 50 ms timer has fired yet.
      app.wait(17);
      tnt().cancelAllTimers();
      tnt().cancelAllTransitions();
    }
    app.wait(300);
    // Run to the end it is 1 from the single timer, 2 from the repeating one and 1 from the
    // completion.
    EXPECT_EQ(fired, c.cancel ? 0 : 4);
    // A cancelled tween stays where its one frame took it, that frame's share of the 100 ms way to
    // 5.
    EXPECT_NEAR(tweened->x, c.cancel ? 5 * engine::Runtime::kFrameMs / 100 : 5.0, 1e-6);
    // The stage holds the rectangle too, so it must leave the stage before dropping the last local
    // pointer can free it.
    tweened->removeSelf();  // its screen goes
    tweened.reset();
    EXPECT_TRUE(weakTweened.expired());
    EXPECT_TRUE(weakListener.expired());
    EXPECT_TRUE(weakRepeating.expired());
    EXPECT_TRUE(weakCompletion.expired());
    EXPECT_TRUE(transition->target.expired());
    EXPECT_FALSE(timer->timer->active());

    app.clearLog();
    // Also empties the lists for the next case, which expects the same counts of 1 and 2.
    tnt().clearAllTimersAndTransitions();
    EXPECT_EQ(app.logText(),
              "tntManager\tclear all timers and transitions!\n"
              "tntManager\tcancelled transitions!\t1\n"
              "tntManager\tcancelled timers!\t2\n")
        << "the records were still listed";
  }
}
