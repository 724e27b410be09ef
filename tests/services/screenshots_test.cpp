// Headless pictures of the fake video, the loader, the rating prompt and the debug overlay, for
// looking at. Each must render; the PNGs go to <build>/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>

#include "servicesHarness.h"
#include "shell/ads/adManager.h"
#include "shell/ads/provider_testads.h"
#include "shell/debugManager.h"
#include "shell/ratePopupManager.h"

using namespace services_test;
using testing_support::TestApp;
using testing_support::TestAppOptions;

namespace {

class Screenshots : public ::testing::Test {
 protected:
  Screenshots() : app(options()) {
    std::filesystem::create_directories(dir());
    app.start();
    app.wait(500);
  }
  static TestAppOptions options() {
    TestAppOptions o;
    o.runtime.withRenderer = true;
    return o;
  }
  static std::string dir() { return std::string(ZV_BINARY_DIR) + "/screenshots"; }
  void shoot(const std::string& name) {
    std::string path = dir() + "/services_" + name + ".png";
    ASSERT_TRUE(app.runtime().screenshot(path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
  TestApp app;
};

TEST_F(Screenshots, FakeVideo) {
  auto* testads = static_cast<shell::ProviderTestads*>(app.shell().adManager->providerNamed("testads"));
  testads->setLoaded("rewardedVideo", true);
  app.shell().rewardedVideoManager->show("gameOver");
  app.wait(2500);  // curtain half down, badge at 1
  shoot("fakeVideo");
  app.wait(1600);  // the X
  shoot("fakeVideoX");
}

TEST_F(Screenshots, Loader) {
  app.shell().rewardedVideoManager->showRewardedWithLoader("gameOver");
  app.wait(700);
  shoot("loader");
  app.wait(4000);
  shoot("noVideoStatus");
}

TEST_F(Screenshots, RatingPrompt) {
  app.shell().ratePopupManager->showRatePopup("gameScreen");
  app.wait(1600);
  shoot("ratePopup");
}

TEST_F(Screenshots, DebugOverlay) {
  shoot("debugBar");
  app.shell().debugManager->openPanel();
  shoot("debugPanel");
}

}  // namespace
