// Daily reminders: a full run of 20 with 20 different texts after a start, kept within a
// session and replaced by a new session; nothing kept in the simulator.
#include <gtest/gtest.h>

#include <set>

#include "servicesHarness.h"
#include "shell/localNotificationsManager.h"

using namespace services_test;
using testing_support::TestApp;

namespace {

std::vector<engine::PendingNotification> pending(TestApp& app) {
  return engine::NotificationStore(app.runtime().documents(), app.runtime().clock()).pending();
}

void backgroundFor(TestApp& app, double seconds) {
  app.runtime().systemEvents().suspend();
  app.runtime().virtualClock()->jumpWall(seconds);
  app.runtime().systemEvents().resume();
}

TEST(Reminders, AStartSchedulesTwentyDailyRemindersWithDifferentTexts) {
  TestApp app(deviceOptions());
  app.start();
  double startedAt = app.runtime().clock().wallSeconds();
  auto run = pending(app);
  ASSERT_EQ(run.size(), 20u);
  std::set<std::string> texts;
  for (size_t i = 0; i < run.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(run[i].fireAt, startedAt + 86400.0 * static_cast<double>(i + 1));
    EXPECT_EQ(run[i].record["badge"], 1);
    EXPECT_EQ(run[i].record["sound"], "sound.mp3");
    std::string alert = run[i].record["alert"];
    EXPECT_FALSE(contains(alert, "dailynotification_")) << "a localised text, not the key: " << alert;
    texts.insert(alert);
  }
  EXPECT_EQ(texts.size(), 20u);
  EXPECT_TRUE(texts.count("Another day, another Daily Puzzle!"));
  EXPECT_TRUE(contains(app.logText(), "notifications\tscheduleDailyReminders\t20\n"));
}

TEST(Reminders, OnlyANewSessionReplacesTheRun) {
  TestApp app(deviceOptions());
  app.start();
  auto first = pending(app);
  ASSERT_EQ(first.size(), 20u);

  backgroundFor(app, 299);  // same session
  auto same = pending(app);
  ASSERT_EQ(same.size(), 20u);
  for (size_t i = 0; i < same.size(); ++i) {
    EXPECT_EQ(same[i].id, first[i].id);
    EXPECT_EQ(same[i].fireAt, first[i].fireAt);
  }

  backgroundFor(app, 301);  // a new session
  double resumedAt = app.runtime().clock().wallSeconds();
  auto renewed = pending(app);
  ASSERT_EQ(renewed.size(), 20u) << "the old run is cancelled, not added to";
  std::vector<std::string> oldOrder, newOrder;
  for (size_t i = 0; i < renewed.size(); ++i) {
    EXPECT_GT(renewed[i].id, first.back().id);
    EXPECT_DOUBLE_EQ(renewed[i].fireAt, resumedAt + 86400.0 * static_cast<double>(i + 1));
    oldOrder.push_back(first[i].record["alert"]);
    newOrder.push_back(renewed[i].record["alert"]);
  }
  EXPECT_NE(oldOrder, newOrder) << "a new shuffle of the texts";
}

// Within one session the clock may still move a long way (a changed date, a machine that slept
// without suspending the game): more than a day away from the run's start, the run starts afresh.
TEST(Reminders, AClockMovedMoreThanADayWithinASessionReschedulesTheRun) {
  TestApp app(deviceOptions());
  app.start();
  const auto first = pending(app);
  ASSERT_EQ(first.size(), 20u);
  app.runtime().virtualClock()->jumpWall(3600);  // an hour: nothing changes
  app.wait(100);
  EXPECT_EQ(pending(app)[0].id, first[0].id);

  for (double jump : {2 * 86400.0, -3 * 86400.0}) {
    const auto before = pending(app);
    app.runtime().virtualClock()->jumpWall(jump);
    app.runtime().stepFrame();
    const double now = app.runtime().clock().wallSeconds();
    const auto renewed = pending(app);
    ASSERT_EQ(renewed.size(), 20u) << jump;
    EXPECT_GT(renewed[0].id, before.back().id) << jump;
    EXPECT_NEAR(renewed[0].fireAt, now + 86400.0, 1.0) << jump;
    app.wait(100);
    EXPECT_EQ(pending(app)[0].id, renewed[0].id) << "once per move, not every frame";
  }
  EXPECT_TRUE(contains(app.logText(), "notifications\tclock moved by\t"));
}

TEST(Reminders, TheFlyingGameCancelsTheRunAndSchedulesNone) {
  // A run left by an earlier start in the same folder goes; the flying game has no daily puzzle.
  testing_support::TempDir docs;
  auto options = deviceOptions();
  options.documentsDir = docs.path();
  {
    TestApp pies(options);
    pies.start();
    ASSERT_EQ(pending(pies).size(), 20u);
  }
  options.flags = {false, "skarrow", "regular", false};
  TestApp app(options);
  app.start();
  EXPECT_TRUE(pending(app).empty());
  EXPECT_TRUE(contains(app.logText(), "notifications\tscheduleDailyReminders\t0\n"));
}

TEST(Reminders, TheSimulatorKeepsNothing) {
  TestApp app;
  app.start();
  EXPECT_FALSE(app.runtime().documents().exists(engine::NotificationStore::kFileName));
  EXPECT_TRUE(contains(app.logText(), "notifications\tscheduleDailyReminders\t20\n"));
}

}  // namespace
