// User info (start record, days since install across daylight saving), settings, and sessions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "engine/platform/calendar.h"
#include "shell/sessionManager.h"
#include "shell/settingsManager.h"
#include "shell/userInfo.h"
#include "storeHarness.h"
#include "support/scopedTimeZone.h"

using data_test::Json;
using data_test::StoreHarness;
namespace cal = engine::calendar;

namespace {

using testing_support::haveZone;
using testing_support::ScopedTimeZone;

// The data store plus the three components on top of it, brought up by hand.
struct Components {
  explicit Components(bool device = false) : h(data_test::testProduct(), options(device)) {
    // Only the objects are built here. Neither a start-up record nor a session exists until a test
    // asks for it, so the store begins empty and each test calls `sessions->init()` itself.
    userInfo = std::make_unique<shell::UserInfo>(*h.data, *h.app.shell().utils, h.app.runtime().clock(),
                                                 h.app.runtime().random(), h.app.shell().product.projectInfo);
    sessions = std::make_unique<shell::SessionManager>(h.app.runtime().clock(), h.app.runtime().systemEvents(),
                                                       *h.app.shell().utils, *userInfo);
    // Each event becomes one line of text, so a whole report can be compared as a list. The value
    // is cut to a whole number: 3.0 appears as "3".
    sessions->trackEvent = [this](const std::string& c, const std::string& n, double v, bool detailed) {
      tracked.push_back(c + " " + n + " " + std::to_string(static_cast<int>(v)) + (detailed ? " detailed" : ""));
    };
  }
  // The device flag decides the session threshold: 300 seconds on a device, 0.001 otherwise.
  static testing_support::TestAppOptions options(bool device) {
    testing_support::TestAppOptions o;
    o.runtime.device = device;
    return o;
  }
  engine::VirtualClock& clock() { return *h.app.runtime().virtualClock(); }
  // Suspend and resume go through the runtime's system events, the same object the session manager
  // was given, and not through a direct call to the manager.
  void suspend() { h.app.runtime().systemEvents().suspend(); }
  void resume() { h.app.runtime().systemEvents().resume(); }

  // Declared first so that it is destroyed last: the user info and the session manager are built
  // on references into its store and app.
  StoreHarness h;
  std::unique_ptr<shell::UserInfo> userInfo;
  std::unique_ptr<shell::SessionManager> sessions;
  std::vector<std::string> tracked;
};

}  // namespace

TEST(UserInfo, FirstAndSecondStartThroughStartUp) {
  // The folder outlives both apps below; it is the only thing the first start hands to the second.
  testing_support::TempDir docs;
  testing_support::TestAppOptions o;
  o.documentsDir = docs.path();
  o.runtime.nowEpochSeconds = 1767268800;
  Json first;
  {
    testing_support::TestApp app(o);
    app.start();
    auto& u = *app.shell().userInfo;
    EXPECT_EQ(u.getNumber("launches"), 1.0);
    EXPECT_TRUE(u.isFirstStart());
    EXPECT_EQ(u.get("installedTime"), Json(1767268800));
    // Both times are taken from the same moment at a first start, so they must match exactly.
    EXPECT_EQ(u.get("installedTime"), u.get("lastLaunch"));
    EXPECT_EQ(u.get("firstVersion"), Json(2));
    EXPECT_EQ(u.get("lastLaunchVersion"), Json(2));
    // The drawn number lies between 1 and 100000. It is drawn once and then kept, which the second
    // start checks.
    double seed = *u.getNumber("randomSeed");
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 100000);
    EXPECT_EQ(u.getNumber("sessions"), 1.0);
    EXPECT_EQ(u.getDaysSinceInstall(), 0);
    // The data is copied out because the app, and its store with it, is gone at the end of this
    // block.
    first = app.shell().data->loadedData();
  }
  // Three days and one minute later: 3 by calendar dates, and 259260 as elapsed seconds.
  o.runtime.nowEpochSeconds = 1767268800 + 3 * 86400 + 60;
  // With another seed for the generator, a number drawn again at this start would be expected to
  // differ from the stored one.
  o.runtime.seed = 999;  // a different draw at this start
  {
    testing_support::TestApp app(o);
    app.start();
    auto& u = *app.shell().userInfo;
    EXPECT_EQ(u.getNumber("launches"), 2.0);
    EXPECT_FALSE(u.isFirstStart());
    EXPECT_EQ(u.get("installedTime"), first["usr_installedTime"]);
    EXPECT_EQ(u.get("randomSeed"), first["usr_randomSeed"]);
    EXPECT_EQ(u.get("lastLaunch"), Json(1767268800 + 3 * 86400 + 60));
    EXPECT_EQ(u.getDaysSinceInstall(), 3);
    EXPECT_EQ(u.getTimeSinceInstall(), 3 * 86400 + 60);
    EXPECT_NE(app.logText().find("userInfo\tdaysSinceInstall\t3"), std::string::npos);
  }
}

TEST(UserInfo, LostDataFileMakesTheNextStartAFirstStart) {
  testing_support::TempDir docs;
  testing_support::TestAppOptions o;
  o.documentsDir = docs.path();
  // Two starts come first, so the third would not be a first start if the file were still there.
  // Its removal alone makes the difference.
  for (int i = 0; i < 2; ++i) {
    testing_support::TestApp app(o);
    app.start();
  }
  std::filesystem::remove(std::filesystem::path(docs.path()) / "cache");
  testing_support::TestApp app(o);
  app.start();
  EXPECT_TRUE(app.shell().userInfo->isFirstStart());
}

// Days are counted between local dates, not as elapsed time divided by 86400. From 23:50 to 00:10
// is twenty minutes yet counts as 1, and from 00:05 to 23:55 on one date counts as 0.
TEST(UserInfo, DaysSinceInstallByLocalCalendarDates) {
  if (!haveZone("Europe/Berlin")) GTEST_SKIP() << "time zone data for Europe/Berlin is not installed";
  // The zone must be set before the table is built, because `localEpoch` turns each date into
  // seconds by the zone in force at that moment.
  ScopedTimeZone tz("Europe/Berlin");
  struct Case {
    const char* what;
    int64_t installed, asked;
    int64_t days;
  };
  // In the spring night the clock skips from 2:00 to 3:00, so 23:59 to 3:01 is only 2 hours and 2
  // minutes, and still one date further. A question asked before the install gives a negative
  // count; it is not held at 0.
  const Case cases[] = {
      {"23:50 to 00:10 next day", cal::localEpoch(2026, 1, 10, 23, 50), cal::localEpoch(2026, 1, 11, 0, 10), 1},
      {"same day", cal::localEpoch(2026, 1, 10, 0, 5), cal::localEpoch(2026, 1, 10, 23, 55), 0},
      {"10 days before spring change to 20 after", cal::localEpoch(2026, 3, 19, 8, 0),
       cal::localEpoch(2026, 4, 18, 8, 0), 30},
      {"same, late install and early question", cal::localEpoch(2026, 3, 19, 23, 30),
       cal::localEpoch(2026, 4, 18, 0, 15), 30},
      {"across the autumn change", cal::localEpoch(2026, 10, 15, 0, 30), cal::localEpoch(2026, 11, 14, 23, 30), 30},
      {"over the spring night itself", cal::localEpoch(2026, 3, 28, 23, 59), cal::localEpoch(2026, 3, 29, 3, 1), 1},
      {"28th to the 3rd of the next month", cal::localEpoch(2026, 2, 28, 12, 0), cal::localEpoch(2026, 3, 3, 9, 0), 3},
      {"across a leap day", cal::localEpoch(2028, 2, 28, 12, 0), cal::localEpoch(2028, 3, 1, 12, 0), 2},
      {"asked before install", cal::localEpoch(2026, 5, 2, 10, 0), cal::localEpoch(2026, 5, 1, 10, 0), -1},
  };
  Components c;
  for (const auto& k : cases) {
    EXPECT_EQ(c.userInfo->getDaysSinceInstall(k.installed, k.asked), k.days) << k.what;
    // The same through the stored install time.
    c.h.data->set("usr", "installedTime", k.installed);
    // With no install time passed in, the stored one is used, and both routes must agree.
    EXPECT_EQ(c.userInfo->getDaysSinceInstall(std::nullopt, k.asked), k.days) << k.what;
  }
  // Whole elapsed days (an hour lost to daylight saving) would give 28 for the late-install case.
  EXPECT_EQ((cal::localEpoch(2026, 4, 18, 0, 15) - cal::localEpoch(2026, 3, 19, 23, 30)) / 86400, 28);
}

TEST(UserInfo, DaysSinceInstallWithoutPlausibleInstallTime) {
  Components c;
  EXPECT_EQ(c.userInfo->getDaysSinceInstall(), 0);  // absent
  // The two methods treat such a small time differently: the day count ignores it and gives 0,
  // while the elapsed time still subtracts it from the clock.
  c.h.data->set("usr", "installedTime", 9999);
  EXPECT_EQ(c.userInfo->getDaysSinceInstall(), 0);  // implausibly small: counted from now
  EXPECT_EQ(c.userInfo->getTimeSinceInstall(), static_cast<int64_t>(c.clock().wallSeconds()) - 9999);
  c.h.data->emptyField("usr", "installedTime");
  // With nothing stored there is nothing to subtract, so the result is 0 and not the whole clock
  // reading.
  EXPECT_EQ(c.userInfo->getTimeSinceInstall(), 0);
}

// The caller gives only the name; the component adds the category, which is why every key in the
// file starts with "usr_".
TEST(UserInfo, CountersInOwnCategory) {
  Components c;
  c.userInfo->increment("gameStarts");
  c.userInfo->increment("rewardedWatched", 3);
  // Text goes in, but the file below holds a real true, by the same conversion as the store's own
  // `setBool`.
  c.userInfo->setBool("rateShown", "true");
  c.userInfo->setIfHigher("ratedRating", 4);
  EXPECT_EQ(c.h.fileJson(),
            (Json{{"usr_gameStarts", 1}, {"usr_rewardedWatched", 3}, {"usr_rateShown", true}, {"usr_ratedRating", 4}}));
  EXPECT_TRUE(c.userInfo->getBool("rateShown"));
}

// A setting never stored and one switched off both read as not enabled. Only `hasValue` tells them
// apart, because `disable` stores false instead of removing the field.
TEST(Settings, EnableDisableAndNeverStored) {
  StoreHarness h;
  shell::SettingsManager s(*h.data);
  EXPECT_FALSE(s.isEnabled("sound", "active"));
  EXPECT_FALSE(s.hasValue("sound", "active"));
  s.disable("sound", "active");
  EXPECT_FALSE(s.isEnabled("sound", "active"));
  EXPECT_TRUE(s.hasValue("sound", "active"));
  s.enable("vibration", "active");
  EXPECT_TRUE(s.isEnabled("vibration", "active"));
  EXPECT_EQ(h.fileJson(), (Json{{"settings_sound_active", false}, {"settings_vibration_active", true}}));
}

// A resume starts a new session only when the time away exceeds the threshold. The counter in the
// store and the number in memory must move together.
TEST(Sessions, ThresholdOnADevice) {
  Components c(/*device=*/true);
  EXPECT_EQ(c.sessions->threshold(), 300.0);
  int dailyCalls = 0, reminderCalls = 0;
  c.sessions->addResumeFunction("updateDailyPuzzleStatus", [&] { ++dailyCalls; });
  // If this function survived the second registration under the same name, the count would jump by
  // 100 and show it.
  c.sessions->addResumeFunction("scheduleDailyReminders", [&] { reminderCalls += 100; });
  c.sessions->addResumeFunction("scheduleDailyReminders", [&] { ++reminderCalls; });  // replaces
  c.sessions->init();
  EXPECT_EQ(c.sessions->sessionNumber(), 1);
  EXPECT_EQ(c.userInfo->getNumber("sessions"), 1.0);
  // This count is the marker for what follows: it must outlive the short break and be gone after
  // the long one.
  c.sessions->incrementSessionData("gameEvent", "start");

  // Back after 299 s: the same session goes on.
  c.suspend();
  c.clock().jumpWall(299);
  c.resume();
  EXPECT_EQ(c.sessions->sessionNumber(), 1);
  EXPECT_EQ(c.userInfo->getNumber("sessions"), 1.0);
  // Neither `init` nor a resume within the same session may run the resume functions.
  EXPECT_EQ(dailyCalls + reminderCalls, 0);
  EXPECT_EQ(c.sessions->getSessionData("gameEvent", "start"), 1.0);

  // Back after 301 s: a new session, empty counts, both resume functions once.
  c.suspend();
  c.clock().jumpWall(301);
  c.resume();
  EXPECT_EQ(c.sessions->sessionNumber(), 2);
  EXPECT_EQ(c.sessions->currentSession().sessionsAmount, 2);
  EXPECT_EQ(c.userInfo->getNumber("sessions"), 2.0);
  EXPECT_EQ(dailyCalls, 1);
  EXPECT_EQ(reminderCalls, 1);
  EXPECT_TRUE(c.sessions->currentSession().sessionEvents.empty());
  // The new session starts at the moment of the resume, not when the app was suspended.
  EXPECT_EQ(c.sessions->currentSession().sessionStarted, c.clock().wallSecondsWhole());
  EXPECT_NE(c.h.app.logText().find("sessionManager\tnewSession\t2"), std::string::npos);

  // A clock set back: no new session.
  c.suspend();
  c.clock().jumpWall(-5000);
  // The time away comes out as -5000 seconds, which is below the threshold, so the session goes
  // on.
  c.resume();
  EXPECT_EQ(c.sessions->sessionNumber(), 2);
}

// Off a device almost any pause starts a new session: 0.01 seconds is above the 0.001 threshold,
// while a pause of exactly zero is not.
TEST(Sessions, SimulatorThresholdIsAlmostZero) {
  Components c;
  EXPECT_EQ(c.sessions->threshold(), 0.001);
  c.sessions->init();
  c.suspend();
  c.resume();  // no time passed
  EXPECT_EQ(c.sessions->sessionNumber(), 1);
  c.suspend();
  c.clock().jumpWall(0.01);
  c.resume();
  EXPECT_EQ(c.sessions->sessionNumber(), 2);
}

TEST(Sessions, ReportsAtEverySuspendWithGrowingCounts) {
  Components c(/*device=*/true);
  c.sessions->init();
  c.sessions->incrementSessionData("gameEvent", "placePiece");
  c.sessions->incrementSessionData("gameEvent", "placePiece", 2);
  // Without a category and a name the key is built from the two fallback words, "general" and
  // "genral". The second is spelled this way in the reported key, so the expected text has to
  // match it.
  c.sessions->incrementSessionData(std::nullopt, std::nullopt);
  c.suspend();
  EXPECT_EQ(c.tracked, (std::vector<std::string>{"sessionData gameEvent_placePiece 3 detailed",
                                                 "sessionData general_genral 1 detailed"}));
  // Cleared so that the next comparison sees only what the second suspend reports.
  c.tracked.clear();
  c.clock().jumpWall(60);
  c.resume();
  c.sessions->incrementSessionData("gameEvent", "placePiece");
  c.suspend();
  // The counts are totals for the session so far: 3 before the break and 4 after it. Adding up the
  // reports of one session would count the same events twice.
  EXPECT_EQ(c.tracked, (std::vector<std::string>{"sessionData gameEvent_placePiece 4 detailed",
                                                 "sessionData general_genral 1 detailed"}));
}

TEST(Sessions, SessionDataAndLength) {
  Components c(/*device=*/true);
  c.sessions->init();
  // An unknown session count is nullopt, unlike `getNumber` of the data store, which gives 0 for
  // an absent field.
  EXPECT_EQ(c.sessions->getSessionData("a", "b"), std::nullopt);
  c.sessions->setSessionData("a", "b", 7);
  c.sessions->incrementSessionData("a", "b", std::numeric_limits<double>::quiet_NaN());  // not a number: 1
  EXPECT_EQ(c.sessions->getSessionData("a", "b"), 8.0);
  EXPECT_EQ(shell::SessionManager::sessionDataKey(std::nullopt, "x"), "general_x");
  EXPECT_EQ(shell::SessionManager::sessionDataKey("gameEvent", std::nullopt), "gameEvent_genral");
  // The wait is in milliseconds and also moves the wall clock: 2.5 seconds plus the jump of 40
  // gives 42.5, reported as 42 whole seconds.
  c.h.app.wait(2500);
  c.clock().jumpWall(40);
  EXPECT_EQ(c.sessions->getCurrentSessionLength(), 42);
}

TEST(Sessions, StartUpWiresSessionsAndIntegrityReportsToAnalytics) {
  testing_support::TempDir docs;
  testing_support::TestAppOptions o;
  o.documentsDir = docs.path();
  {
    testing_support::TestApp app(o);
    app.start();
    app.shell().data->setNumber("score", "level", 3);
  }
  // Edit the guarded level in the file, as a player with a text editor would.
  Json file = Json::parse(*engine::Documents(docs.path()).read("cache"));
  // Only the level changes; whatever else the first app saved stays as it was, so the guard no
  // longer finds the value it vouched for.
  file["score_level"] = 50;
  ASSERT_TRUE(engine::Documents(docs.path()).writeAtomic("cache", file.dump()));

  testing_support::TestApp app(o);
  app.start();
  // The edited value is dropped at load: the field is absent, neither 50 nor the earlier 3.
  EXPECT_FALSE(app.shell().data->hasValue("score", "level"));
  const std::string reported = "[category] => string \"db_hashError\"";
  EXPECT_EQ(app.logText().find(reported), std::string::npos);  // not yet: analytics is not ready
  app.wait(300);                                               // the report goes out 200 ms later
  size_t event = app.logText().find("analytics\tevent");
  // Stops here when there is no event, since the position found is where the next two searches
  // begin. Starting there keeps them from matching earlier lines of the log.
  ASSERT_NE(event, std::string::npos);
  EXPECT_NE(app.logText().find(reported, event), std::string::npos);
  EXPECT_NE(app.logText().find("[name] => string \"score_level\"", event), std::string::npos);

  app.shell().sessionManager->incrementSessionData("gameEvent", "start");
  // Start-up has already logged a good deal; clearing it ties the matches below to this suspend.
  app.clearLog();
  app.runtime().systemEvents().suspend();
  EXPECT_NE(app.logText().find("[category] => string \"sessionData\""), std::string::npos);
  EXPECT_NE(app.logText().find("[name] => string \"gameEvent_start\""), std::string::npos);
}
