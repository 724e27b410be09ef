// Rewarded videos on the virtual clock: the loader's tries, the outcomes and their reports, the
// test provider's fake video, and the network provider on the ad plug-in.
#include <gtest/gtest.h>

#include "servicesHarness.h"
#include "shell/ads/adManager.h"
#include "shell/ads/provider_testads.h"
#include "shell/ads/rewardedVideoManager.h"

using namespace services_test;
using testing_support::TestApp;
using testing_support::TestAppOptions;

namespace {

struct Outcome {
  std::string kind;  // "complete", "failed", "skipped"
  std::string placement, status;
  double atMs = -1;
};

// The callbacks keep a pointer to this recorder and read the clock through app, so the recorder
// must outlive the request and have app set before an outcome arrives.
struct Recorder {
  std::vector<Outcome> outcomes;
  TestApp* app = nullptr;
  shell::RewardedVideoManager::Callback cb(const std::string& kind) {
    return [this, kind](const std::string& placement, const std::string& status, const nlohmann::json&) {
      outcomes.push_back({kind, placement, status, app->runtime().now()});
    };
  }
};

class Rewarded : public ::testing::Test {
 protected:
  // The options go straight to the app, which is started here in the constructor. A derived
  // fixture that needs another platform must therefore pass them in, as a change in its own body
  // would come too late.
  explicit Rewarded(TestAppOptions o = {}) : app(o) {
    app.start();
    app.wait(200);  // analytics ready
    rec.app = &app;
  }
  // The cast is unchecked, so it holds only while the provider registered under this name really
  // is a ProviderTestads.
  shell::ProviderTestads& testads() {
    return *static_cast<shell::ProviderTestads*>(app.shell().adManager->providerNamed("testads"));
  }
  void showWithLoader(bool preloadFirst = false) {
    // Taken before the request, so that outcome times can be measured from it.
    startedAt = app.runtime().now();
    app.shell().rewardedVideoManager->showRewardedWithLoader("gameOver", rec.cb("complete"), rec.cb("failed"),
                                                             rec.cb("skipped"), preloadFirst);
  }
  double started() { return app.shell().userInfo->getNumber("rewardedStarted").value_or(0); }
  bool videoShown() { return testads().video() && testads().video()->isOnStage(); }

  TestApp app;
  Recorder rec;
  double startedAt = 0;
};

TEST_F(Rewarded, AVideoAlreadyLoadedIsShownAtTheFirstTry) {
  testads().setLoaded("rewardedVideo", true);
  showWithLoader();
  // No time passes between the request and this check, so the first try has to run inside the call
  // itself.
  EXPECT_TRUE(videoShown()) << "shown without waiting";
  EXPECT_EQ(started(), 1);
  app.wait(150);
  EXPECT_EQ(app.shell().uxUtils->loader(), nullptr) << "the loader is hidden again at once";
  EXPECT_TRUE(rec.outcomes.empty());
}

// The video is ready at 1200 ms but still absent at 1400 and there by 1550: loading does not
// trigger the show, the next try does.
TEST_F(Rewarded, AVideoLoadedAfterOnePointTwoSecondsIsShownAtTheTryAt1500) {
  app.runtime().timer(1200, [this] { testads().setLoaded("rewardedVideo", true); });
  showWithLoader();
  ASSERT_NE(app.shell().uxUtils->loader(), nullptr);
  app.wait(1400);
  EXPECT_FALSE(videoShown());
  app.wait(150);
  EXPECT_TRUE(videoShown());
  // The fake video runs to its end by itself: watched.
  app.wait(5100);
  ASSERT_EQ(rec.outcomes.size(), 1u);
  EXPECT_EQ(rec.outcomes[0].kind, "complete");
  EXPECT_EQ(rec.outcomes[0].status, "watched");
  EXPECT_EQ(app.shell().userInfo->getNumber("rewardedWatched"), 1);
  EXPECT_FALSE(videoShown());
  EXPECT_FALSE(app.shell().uxUtils->isTouchBlocked());
  EXPECT_TRUE(contains(app.logText(), "[name] => string \"onComplete_total\""));
  // Repeated tries belong to one request and count as one start.
  EXPECT_EQ(started(), 1);
}

TEST_F(Rewarded, NoVideoFailsAt4500WithTheStatusMessage) {
  showWithLoader();
  app.wait(4400);
  EXPECT_TRUE(rec.outcomes.empty());
  app.wait(150);
  ASSERT_EQ(rec.outcomes.size(), 1u);
  EXPECT_EQ(rec.outcomes[0].kind, "failed");
  EXPECT_EQ(rec.outcomes[0].status, "customLoaderFoundNoAd");
  EXPECT_EQ(rec.outcomes[0].placement, "gameOver");
  // The tolerance is about one frame at 60 frames a second, since a timer is noticed on a frame.
  EXPECT_NEAR(rec.outcomes[0].atMs - startedAt, 4500, 17);
  auto status = app.shell().uxUtils->statusMessage();
  ASSERT_NE(status, nullptr);
  bool found = false;
  // A std::function rather than auto, because the lambda has to call itself by name to walk the
  // whole tree.
  std::function<void(const engine::DisplayObjectPtr&)> scan = [&](const engine::DisplayObjectPtr& o) {
    if (o->text == "No video found! Please try again later...") found = true;
    for (const auto& c : o->children()) scan(c);
  };
  scan(status);
  EXPECT_TRUE(found);
  app.wait(200);
  EXPECT_EQ(app.shell().uxUtils->loader(), nullptr);
  // Nothing more comes: the try timer is done.
  app.wait(2000);
  EXPECT_EQ(rec.outcomes.size(), 1u);
  // The count is of requests, not of videos shown: it is 1 although no video ever appeared.
  EXPECT_EQ(started(), 1);
}

// Each ending of the fake video by what the player does and when.
struct FakeVideoCase {
  const char* label;
  double tapAtMs;  // < 0: no tap
  bool onBadge;
  const char* kind;
  const char* status;
};

// Rewarded is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class FakeVideo : public Rewarded, public ::testing::WithParamInterface<FakeVideoCase> {};

TEST_P(FakeVideo, EndsOnce) {
  const FakeVideoCase c = GetParam();
  testads().setLoaded("rewardedVideo", true);
  showWithLoader();
  ASSERT_TRUE(videoShown());
  auto badge = testads().badge();
  if (c.tapAtMs >= 0) {
    app.wait(c.tapAtMs);
    if (c.onBadge) {
      engine::Bounds b = badge->contentBounds();
      app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    } else {
      app.tap(160, 400);
    }
  }
  // Long enough for an untouched video to run out, and for a tapped one to report a second outcome
  // if its own end still fired.
  app.wait(6000);
  ASSERT_EQ(rec.outcomes.size(), 1u);
  EXPECT_EQ(rec.outcomes[0].kind, c.kind);
  EXPECT_EQ(rec.outcomes[0].status, c.status);
  EXPECT_FALSE(videoShown());
  EXPECT_FALSE(app.shell().uxUtils->isTouchBlocked());
}

// The badge changes its meaning between 3500 and 4100 ms: before the X appears a tap on it counts
// as a click on the video, afterwards it closes the video. Closing reports the status "skipped"
// through the failed callback, even though the request also passes a skipped one.
INSTANTIATE_TEST_SUITE_P(Endings, FakeVideo,
                         ::testing::Values(FakeVideoCase{"clickAt2s", 2000, false, "failed", "clicked"},
                                           FakeVideoCase{"badgeBeforeX", 3500, true, "failed", "clicked"},
                                           FakeVideoCase{"xAt4s", 4100, true, "failed", "skipped"},
                                           FakeVideoCase{"untouched", -1, false, "complete", "watched"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The older request would fail at 4500 ms. The new one, made at 1000, fails at 5500, and the wait
// runs to 7000, past both. Only the newer recorder may hear of it, and just once, while both
// requests count as started.
TEST_F(Rewarded, ANewRequestTakesOverTheCallbacks) {
  Recorder older;
  older.app = &app;
  app.shell().rewardedVideoManager->showRewardedWithLoader("gameOver", older.cb("complete"), older.cb("failed"));
  app.wait(1000);
  showWithLoader();
  app.wait(6000);
  EXPECT_TRUE(older.outcomes.empty());
  ASSERT_EQ(rec.outcomes.size(), 1u);
  EXPECT_EQ(rec.outcomes[0].status, "customLoaderFoundNoAd");
  EXPECT_EQ(started(), 2);
}

// The checks at 2000 and 4050 ms bracket the loading time, with 50 ms to spare at the upper end.
TEST_F(Rewarded, TheTestProviderLoadsWithinTwoToFourSeconds) {
  app.shell().rewardedVideoManager->preload("dailyPuzzleArchive");
  app.wait(2000);
  EXPECT_FALSE(app.shell().rewardedVideoManager->isLoaded("dailyPuzzleArchive"));
  app.wait(2050);
  EXPECT_TRUE(app.shell().rewardedVideoManager->isLoaded("dailyPuzzleArchive"));
}

// On a device the network provider drives the ad plug-in (the outbox), which answers every
// load with an error.
class RewardedOnDevice : public Rewarded {
 protected:
  RewardedOnDevice() : Rewarded(deviceOptions("Android")) {}
};

TEST_F(RewardedOnDevice, TheNetworkErrorFailsTheRequestAndEveryEventIsReported) {
  // The outbox already holds entries from the start of the app; the mark leaves them out, so that
  // index 0 below is the first call this request makes.
  size_t mark = outbox(app).size();
  showWithLoader(true);
  app.wait(50);
  ASSERT_FALSE(rec.outcomes.empty());
  EXPECT_EQ(rec.outcomes[0].kind, "failed");
  EXPECT_EQ(rec.outcomes[0].status, "error");
  auto plugin = outboxSince(app, mark, "plugin.applovin");
  // Only the first two calls are fixed; later tries may add more.
  ASSERT_GE(plugin.size(), 2u);
  EXPECT_EQ(plugin[0]["call"], "load");      // preload first
  EXPECT_EQ(plugin[1]["call"], "isLoaded");  // then the first try
  std::vector<Json> ga;
  for (const auto& l : outboxSince(app, mark, "PluginsVemmo")) {
    if (l["call"] == "GameAnalyticsFuncs") ga.push_back(l["args"]);
  }
  // An event matches only when its whole argument array is equal, including the case of the
  // letters and the trailing 0. The order in which events were sent does not matter.
  auto has = [&](const Json& args) { return std::find(ga.begin(), ga.end(), args) != ga.end(); };
  EXPECT_TRUE(has(Json::array({"event", "ads_af:rewardedvideo_started:General", 0})));
  EXPECT_TRUE(has(Json::array({"event", "ads_rewardedVideo_applovin:placement_general:failed", 0})));
  EXPECT_TRUE(has(Json::array({"event", "rewardedVideo:onFailed:general", 0})));
  EXPECT_TRUE(has(Json::array({"event", "rewardedVideo:onFailedEvent:error", 0})));
}

// The key is looked for in three places: the recorded init call, the raw outbox file and the log.
TEST_F(RewardedOnDevice, TheSdkKeyIsHandedOverButNeverWrittenOrLogged) {
  const std::string& key = app.shell().product.projectInfo.applovinSdkKey;
  ASSERT_EQ(key.size(), 86u) << "the product settings give the key";
  auto lines = outbox(app);
  auto init = std::find_if(lines.begin(), lines.end(),
                           [](const Json& l) { return l["plugin"] == "plugin.applovin" && l["call"] == "init"; });
  ASSERT_NE(init, lines.end());
  // The outbox writes a marker with the length in place of the key, so 86 here must agree with the
  // size checked above. It shows that a key of the right length was handed over without revealing
  // it.
  EXPECT_EQ((*init)["args"][0]["sdkKey"], "<secret:86>");
  EXPECT_EQ((*init)["args"][0]["testMode"], true);
  // The file is searched as raw text, so the key would be found in the entry of any plug-in, not
  // just in the init call.
  std::string file = app.runtime().documents().read(engine::Outbox::kFileName).value_or("");
  EXPECT_FALSE(contains(file, key));
  EXPECT_FALSE(contains(app.logText(), key));
}

}  // namespace
