// Analytics fan-out, read from the outbox: readiness, delayed reports, detail trackers, each
// tracker's own forms on the Android bridge and on the per-service plug-ins, the attribution
// token list, unhandled errors, and secrets kept out of files and logs.
#include <gtest/gtest.h>

#include <stdexcept>

#include "servicesHarness.h"
#include "shell/analytics/analyticsManager.h"

using namespace services_test;
using testing_support::TestApp;

namespace {

// Calls made after `mark`, as "plugin call args" texts for compact comparison.
std::vector<std::string> calls(TestApp& app, size_t mark) {
  std::vector<std::string> out;
  for (const auto& l : outboxSince(app, mark)) {
    out.push_back(l["plugin"].get<std::string>() + " " + l["call"].get<std::string>() + " " + l["args"].dump());
  }
  return out;
}

class Analytics : public ::testing::TestWithParam<std::string> {
 protected:
  Analytics() : app(deviceOptions(GetParam())) { app.start(); }
  bool android() const { return GetParam() == "Android"; }
  shell::AnalyticsManager& analytics() { return *app.shell().analyticsManager; }
  TestApp app;
};

TEST_P(Analytics, AReportBeforeReadinessIsDroppedAndADelayedOneArrives) {
  app.wait(50);
  size_t mark = outbox(app).size();
  analytics().trackEvent({.category = "early", .name = "dropped"});
  analytics().trackEventWithDelay({.category = "db_hashError", .name = "score_score", .value = "5_abc"});
  EXPECT_TRUE(calls(app, mark).empty());
  EXPECT_TRUE(contains(app.logText(), "analytics\tCould not track\ttrackEvent\tdropped\n"));
  app.shell().tntManager->clearAllTimersAndTransitions();  // a screen change does not lose it
  app.wait(250);
  auto made = calls(app, mark);
  ASSERT_FALSE(made.empty());
  for (const auto& c : made) EXPECT_FALSE(contains(c, "dropped")) << c;
  std::string ga = android() ? R"(PluginsVemmo GameAnalyticsFuncs ["event","db_hashError:score_score:5_abc",0])"
                             : R"(plugin.gameanalytics event ["db_hashError:score_score:5_abc",0])";
  EXPECT_NE(std::find(made.begin(), made.end(), ga), made.end());
}

TEST_P(Analytics, ADetailedEventReachesOnlyTheDetailTrackers) {
  app.wait(150);
  size_t mark = outbox(app).size();
  analytics().trackEvent({.category = "buttonPress", .name = "play", .isDetailed = true});
  auto made = calls(app, mark);
  if (android()) {
    EXPECT_EQ(made,
              (std::vector<std::string>{R"(PluginsVemmo GameAnalyticsFuncs ["event","buttonPress:play:General",0])",
                                        R"(PluginsVemmo FirebaseFuncs ["event","play","General",1])"}));
  } else {
    EXPECT_EQ(made, (std::vector<std::string>{R"(plugin.gameanalytics event ["buttonPress:play:General",0])",
                                              R"(plugin.firebase event ["play","General",1])"}));
  }
  EXPECT_TRUE(contains(app.logText(), "analytics\tNot tracking, detailed\tfacebook\tbuttonPress\tplay\n"));
}

TEST_P(Analytics, EachTrackerGetsTheLevelInItsOwnForm) {
  app.wait(150);
  size_t mark = outbox(app).size();
  analytics().trackLevel(12);
  std::vector<std::string> expected =
      android()
          ? std::vector<std::string>{R"(PluginsVemmo GameAnalyticsFuncs ["levelcomplete","general","general","12"])",
                                     R"(PluginsVemmo FirebaseFuncs ["level",12])",
                                     R"(PluginsVemmo ApplovinFuncs ["level","12"])",
                                     R"(PluginsVemmo FacebookFuncs ["level",12])",
                                     R"(PluginsVemmo AppsflyerFuncs ["tracklevel",12])"}
          : std::vector<std::string>{R"(plugin.gameanalytics levelcomplete ["general","general","12"])",
                                     R"(plugin.firebase level [12])", R"(plugin.applovin level ["12"])",
                                     R"(plugin.facebookAnalytics level [12])", R"(plugin.appsflyer level [12])"};
  EXPECT_EQ(calls(app, mark), expected);
}

TEST_P(Analytics, EventFormsAndTheAttributionTokens) {
  app.wait(150);
  size_t mark = outbox(app).size();
  analytics().trackEvent({.category = "menu", .name = "Big  Button"});
  analytics().trackEvent({.category = "ads_af", .name = "rewardedvideo_watched", .token = "rewardedvideo_watched"});
  analytics().trackEvent({.category = "gameEvent", .name = "pause", .token = "game_pause"});
  analytics().trackEvent(
      {.category = "gameEvent", .name = "completedDailyPuzzle", .token = "game_completeddailypuzzle"});
  analytics().trackEvent({.category = "x", .name = "forced", .token = "custom_token", .forceReport = true});
  analytics().trackEvent({.category = "x", .name = "valued", .value = 7, .amount = 3, .trackValue = true});
  analytics().trackEvent({.category = "x"});  // no name: nothing
  auto made = calls(app, mark);
  auto has = [&](const std::string& c) { return std::find(made.begin(), made.end(), c) != made.end(); };
  auto count = [&](const std::string& prefix) {
    return std::count_if(made.begin(), made.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  };
  if (android()) {
    EXPECT_TRUE(has(R"(PluginsVemmo FirebaseFuncs ["event","big_button","General",1])"));
    EXPECT_TRUE(has(R"(PluginsVemmo GameAnalyticsFuncs ["event","menu:Big  Button:General",0])"));
    EXPECT_TRUE(has(R"(PluginsVemmo FacebookFuncs ["event","Big  Button"])"));
    EXPECT_TRUE(has(R"(PluginsVemmo FirebaseFuncs ["eventvalue","valued","7",3])"));
    EXPECT_TRUE(has(R"(PluginsVemmo GameAnalyticsFuncs ["event","x:valued:7",3])"));
    EXPECT_EQ(count("PluginsVemmo AppsflyerFuncs"), 4);
    std::vector<std::string> af;
    for (const auto& c : made) {
      if (c.rfind("PluginsVemmo AppsflyerFuncs", 0) == 0) af.push_back(c);
    }
    EXPECT_EQ(af, (std::vector<std::string>{R"(PluginsVemmo AppsflyerFuncs ["rewardedvideo_watched"])",
                                            R"(PluginsVemmo AppsflyerFuncs ["Ad_Watched"])",
                                            R"(PluginsVemmo AppsflyerFuncs ["game_completeddailypuzzle"])",
                                            R"(PluginsVemmo AppsflyerFuncs ["custom_token"])"}));
  } else {
    EXPECT_TRUE(has(R"(plugin.firebase event ["big_button","General",1])"));
    std::vector<std::string> af;
    for (const auto& c : made) {
      if (c.rfind("plugin.appsflyer", 0) == 0) af.push_back(c);
    }
    EXPECT_EQ(af, (std::vector<std::string>{R"(plugin.appsflyer event ["rewardedvideo_watched"])",
                                            R"(plugin.appsflyer event ["Ad_Watched"])",
                                            R"(plugin.appsflyer event ["game_completeddailypuzzle"])",
                                            R"(plugin.appsflyer event ["custom_token"])"}));
  }
  for (const auto& c : made) EXPECT_FALSE(contains(c, "game_pause")) << c;
}

TEST_P(Analytics, AnUnhandledErrorIsReportedAndTheAppGoesOn) {
  app.wait(150);
  size_t mark = outbox(app).size();
  app.runtime().timer(10, [] { throw std::runtime_error("boom"); });
  bool ranAfter = false;
  app.runtime().timer(50, [&ranAfter] { ranAfter = true; });
  app.wait(100);
  EXPECT_TRUE(ranAfter);
  const std::string text = "boom\n \nSTACK TRACE\nnone";
  auto made = outboxSince(app, mark);
  auto has = [&](const std::string& plugin, const std::string& call, const Json& args) {
    return std::any_of(made.begin(), made.end(),
                       [&](const Json& l) { return l["plugin"] == plugin && l["call"] == call && l["args"] == args; });
  };
  if (android()) {
    EXPECT_TRUE(has("PluginsVemmo", "GameAnalyticsFuncs", Json::array({"error", text})));
    EXPECT_TRUE(has("PluginsVemmo", "FirebaseFuncs", Json::array({"senderror", text})));
  } else {
    EXPECT_TRUE(has("plugin.gameanalytics", "error", Json::array({text})));
    EXPECT_TRUE(has("plugin.firebase", "senderror", Json::array({text})));
  }
  EXPECT_EQ(made.size(), 2u) << "only the two error trackers";
}

TEST_P(Analytics, StartUpCallsAndNoSecretInTheClear) {
  auto lines = calls(app, 0);
  const auto& p = app.shell().product.projectInfo;
  if (android()) {
    EXPECT_EQ(lines[0], R"(PluginsVemmo GameAnalyticsFuncs ["init","test","<secret:32>","<secret:40>"])");
    EXPECT_EQ(lines[1], R"(PluginsVemmo FirebaseFuncs ["init"])");
    EXPECT_EQ(lines[2], R"(plugin.facebook publishInstall [])");
    EXPECT_EQ(lines[3], R"(PluginsVemmo AppsflyerFuncs ["init","<secret:22>",")" + p.pushGoogleProjectNo + R"("])");
  } else {
    EXPECT_EQ(lines[0], R"(plugin.gameanalytics init ["test","<secret:1>","<secret:1>"])");
    EXPECT_EQ(lines[1], R"(plugin.facebook publishInstall [])");
  }
  std::string file = app.runtime().documents().read(engine::Outbox::kFileName).value_or("");
  for (const std::string* secret :
       {&p.gameAnalyticsIdAndroid, &p.gameAnalyticsSecretKeyAndroid, &p.appsFlyerId, &p.applovinSdkKey}) {
    ASSERT_GT(secret->size(), 8u);
    EXPECT_FALSE(contains(file, *secret));
    EXPECT_FALSE(contains(app.logText(), *secret));
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, Analytics, ::testing::Values("Android", "iOS"));

TEST(AnalyticsSimulator, OnlyThePrintTrackerAndItReceivesDetailedEvents) {
  TestApp app;
  app.start();
  app.wait(150);
  app.clearLog();
  app.shell().analyticsManager->trackEvent({.category = "buttonPress", .name = "play", .isDetailed = true});
  EXPECT_TRUE(contains(app.logText(), "analytics\tevent\n"));
  EXPECT_TRUE(contains(app.logText(), "[category] => string \"buttonPress\""));
  EXPECT_FALSE(contains(app.logText(), "Not tracking"));
  EXPECT_EQ(app.shell().analyticsManager->activeTrackers(), std::vector<std::string>{"print"});
  EXPECT_FALSE(app.runtime().documents().exists(engine::Outbox::kFileName));
}

}  // namespace
