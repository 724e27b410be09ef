// Daily puzzle ids and day keys on the local calendar, across daylight-saving changes and
// restarts, and the main menu's pair of daily buttons.
#include <gtest/gtest.h>

#include <functional>

#include "engine/platform/calendar.h"
#include "servicesHarness.h"
#include "shell/dailyPuzzleManager.h"
#include "shell/screens/screenManager.h"

using namespace services_test;
using testing_support::TestApp;
using testing_support::TestAppOptions;
namespace cal = engine::calendar;

namespace {

struct DstCase {
  const char* zone;
  int year, month, day;  // install date, a few days before the change
  int hour;              // install time of day
};

class DailyPuzzleDst : public ::testing::TestWithParam<DstCase> {};

TEST_P(DailyPuzzleDst, IdsAdvanceOncePerDateAndKeysStayAtNoon) {
  const DstCase c = GetParam();
  ScopedTimeZone tz(c.zone);
  TestAppOptions o;
  o.runtime.nowEpochSeconds = static_cast<double>(cal::localEpoch(c.year, c.month, c.day, c.hour, 30));
  TestApp app(o);
  app.start();
  auto& dpm = *app.shell().dailyPuzzleManager;
  auto& clock = *app.runtime().virtualClock();

  EXPECT_EQ(dpm.getCurrentDailyPuzzleId(), 1);
  EXPECT_TRUE(dpm.isDailyPuzzleAvailable());
  bool sawChange = false;
  int64_t previousKey = 0;
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    // Late in the evening and early in the morning of puzzle n's date: the same id.
    int64_t dayStart = cal::localEpoch(c.year, c.month, c.day + n - 1, 0, 5);
    int64_t dayEnd = cal::localEpoch(c.year, c.month, c.day + n - 1, 23, 55);
    for (int64_t moment : {dayStart, dayEnd}) {
      clock.jumpWall(static_cast<double>(moment) - clock.wallSeconds());
      EXPECT_EQ(dpm.getCurrentDailyPuzzleId(), n);
      EXPECT_EQ(dpm.dayKeyForId(n), shell::DailyPuzzleManager::dayKeyForMoment(moment));
    }
    int64_t key = std::stoll(dpm.dayKeyForId(n));
    cal::LocalDateTime local = cal::localDateTime(key);
    EXPECT_EQ(local.hour, 12);
    EXPECT_EQ(local.minute, 0);
    if (previousKey) {
      int64_t step = key - previousKey;
      EXPECT_TRUE(step == 86400 || step == 82800 || step == 90000) << step;
      sawChange = sawChange || step != 86400;
    }
    previousKey = key;

    // A puzzle solved on its own day is found by the look-ups for that day.
    dpm.onCompleteDailyPuzzle(n);
    EXPECT_FALSE(dpm.isDailyPuzzleAvailable());
    EXPECT_TRUE(dpm.isDailyPuzzleCompletedForId(n));
  }
  EXPECT_TRUE(sawChange) << "the range must cross a daylight-saving change";
  EXPECT_EQ(dpm.completionMap().size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Zones, DailyPuzzleDst,
                         ::testing::Values(DstCase{"Europe/Berlin", 2026, 3, 26, 23},   // spring forward
                                           DstCase{"Europe/Berlin", 2026, 10, 22, 0},   // fall back
                                           DstCase{"America/New_York", 2026, 3, 5, 1},  // spring forward
                                           DstCase{"America/New_York", 2026, 10, 29, 22}));

TEST(DailyPuzzle, SolvedDaysSurviveARestart) {
  ScopedTimeZone tz("Europe/Berlin");
  testing_support::TempDir docs;
  TestAppOptions o;
  o.documentsDir = docs.path();
  o.runtime.nowEpochSeconds = static_cast<double>(cal::localEpoch(2026, 3, 27, 9, 0));
  {
    TestApp app(o);
    app.start();
    auto& dpm = *app.shell().dailyPuzzleManager;
    dpm.onCompleteDailyPuzzle(1);
    dpm.onCompleteDailyPuzzle(1);  // twice: still one entry
    EXPECT_EQ(dpm.completionMap().size(), 1u);
  }
  // Three days later (across the change to summer time), a new run on the same data.
  o.runtime.nowEpochSeconds = static_cast<double>(cal::localEpoch(2026, 3, 30, 8, 0));
  TestApp app(o);
  app.start();
  auto& dpm = *app.shell().dailyPuzzleManager;
  EXPECT_EQ(dpm.getCurrentDailyPuzzleId(), 4);
  EXPECT_TRUE(dpm.isDailyPuzzleCompletedForId(1));
  EXPECT_FALSE(dpm.isDailyPuzzleCompletedForId(2));
  EXPECT_TRUE(dpm.isDailyPuzzleAvailable());
  dpm.onCompleteDailyPuzzle(2);  // through the archive
  EXPECT_TRUE(dpm.isDailyPuzzleCompletedForId(2));
  EXPECT_FALSE(dpm.isDailyPuzzleCompletedForId(3));
  EXPECT_TRUE(dpm.isDailyPuzzleAvailable());
}

TEST(DailyPuzzle, ButtonPairShowsOneAndRefreshesOnANewSession) {
  TestApp app(deviceOptions());
  app.start();
  auto& dpm = *app.shell().dailyPuzzleManager;
  auto active = engine::newRect(app.runtime().stage(), 0, 0, 10, 10);
  auto notActive = engine::newRect(app.runtime().stage(), 0, 0, 10, 10);
  dpm.addDailyUpdateToggleButton("mainMenu", active, notActive);
  EXPECT_EQ(active->alpha, 1);
  EXPECT_EQ(notActive->alpha, 0);

  dpm.onCompleteDailyPuzzle(dpm.getCurrentDailyPuzzleId());
  EXPECT_EQ(active->alpha, 1) << "a completion alone does not refresh the buttons";

  // Back after more than the session threshold: the resume function refreshes the pair.
  app.runtime().systemEvents().suspend();
  app.runtime().virtualClock()->jumpWall(301);
  app.runtime().systemEvents().resume();
  EXPECT_EQ(active->alpha, 0);
  EXPECT_EQ(notActive->alpha, 1);

  // A pair whose buttons are gone is skipped.
  active.reset();
  notActive->removeSelf();
  notActive.reset();
  app.runtime().systemEvents().suspend();
  app.runtime().virtualClock()->jumpWall(301);
  app.runtime().systemEvents().resume();
}

TEST(DailyPuzzle, WithoutInstallTimeTodayIsDayOne) {
  TestApp app;
  app.start();
  app.shell().data->emptyField("usr", "installedTime");
  EXPECT_EQ(app.shell().dailyPuzzleManager->getCurrentDailyPuzzleId(), 1);
  EXPECT_EQ(app.shell().dailyPuzzleManager->dayKeyForId(1),
            shell::DailyPuzzleManager::dayKeyForMoment(app.runtime().clock().wallSecondsWhole()));
}

TEST(DailyPuzzle, AClockSetBeforeTheInstallDayCountsAsTheInstallDay) {
  TestApp app;
  app.start();
  app.wait(1000);
  auto& daily = *app.shell().dailyPuzzleManager;
  app.runtime().virtualClock()->jumpWall(-86400);  // a day before the install day
  app.clearLog();
  EXPECT_EQ(daily.getCurrentDailyPuzzleId(), 1);
  EXPECT_TRUE(
      contains(app.logText(), "dailyPuzzle\tclock before install day, days since install\t-1\tplaying id\t1\n"));
  EXPECT_TRUE(daily.isDailyPuzzleAvailable());
  daily.onCompleteDailyPuzzle(1);
  EXPECT_FALSE(daily.isDailyPuzzleAvailable()) << "today is day 1, now solved";

  // The archive lists day 1 alone, solved.
  app.shell().screenManager->showAsOverlay("dailyArchive", "mainMenu", nullptr, true, 0.8);
  bool headline = false;
  std::function<void(const engine::DisplayObjectPtr&)> scan = [&](const engine::DisplayObjectPtr& o) {
    headline = headline || o->text == "Daily Puzzles (1/1)";
    for (const auto& c : o->children()) scan(c);
  };
  scan(app.runtime().stage());
  EXPECT_TRUE(headline);
}

}  // namespace
