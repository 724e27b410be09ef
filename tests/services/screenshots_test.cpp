// Headless pictures of the fake video, the loader, the rating prompt and the debug overlay (the
// PNGs go to <build>/screenshots/ for a look by eye), with pixel checks of what each must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "servicesHarness.h"
#include "shell/ads/adManager.h"
#include "shell/ads/provider_testads.h"
#include "shell/debugManager.h"
#include "shell/ratePopupManager.h"
#include "support/pixels.h"

using namespace services_test;
using testing_support::Pixel;
using testing_support::Shot;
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
  // Renders the frame and reads the picture back.
  std::unique_ptr<Shot> shoot(const std::string& name) {
    std::string path = dir() + "/services_" + name + ".png";
    EXPECT_TRUE(app.runtime().screenshot(path)) << path;
    auto shot = std::make_unique<Shot>(path, app.runtime().screen());
    EXPECT_TRUE(shot->loaded()) << path;
    return shot;
  }
  // The object of that name on the stage (the stage itself when there is none, after a failure).
  engine::DisplayObjectPtr shown(const std::string& name) {
    auto found = named(app.runtime().stage(), name);
    EXPECT_TRUE(found) << name;
    return found ? found : app.runtime().stage();
  }
  static engine::DisplayObjectPtr named(const engine::DisplayObjectPtr& root, const std::string& name) {
    if (root->name == name) return root;
    for (const auto& child : root->children())
      if (auto found = named(child, name)) return found;
    return nullptr;
  }
  TestApp app;
};

bool isDark(Pixel p) { return std::max({p.r, p.g, p.b}) < 120; }
// White under the curtain's 25 % black.
bool isCurtainGrey(Pixel p) { return testing_support::isGrey(p) && p.r > 170 && p.r < 210; }

TEST_F(Screenshots, FakeVideo) {
  auto* testads = static_cast<shell::ProviderTestads*>(app.shell().adManager->providerNamed("testads"));
  testads->setLoaded("rewardedVideo", true);
  app.shell().rewardedVideoManager->show("gameOver");
  app.wait(2500);  // curtain half down, badge at 1
  auto half = shoot("fakeVideo");
  const engine::Bounds down = shown("testAdsCurtain")->contentBounds();
  ASSERT_GT(down.yMax, 100);
  ASSERT_LT(down.yMax, 468);
  EXPECT_GT(half->share({10, down.yMin + 10, 310, down.yMax - 10}, isCurtainGrey), 0.9) << "the curtain so far";
  EXPECT_GT(half->share({10, down.yMax + 10, 310, down.yMax + 90}, testing_support::isBright), 0.9)
      << "the white video";
  EXPECT_GT(half->shareOver(*shown("testAdsBadge"), isDark), 0.3) << "the countdown badge";
  app.wait(1600);  // the X
  auto later = shoot("fakeVideoX");
  EXPECT_GT(later->share({10, down.yMax + 10, 310, down.yMax + 90}, isCurtainGrey), 0.9) << "the curtain came down";
  EXPECT_GT(later->shareOver(*shown("testAdsBadge"), isDark), 0.3) << "the close badge";
}

TEST_F(Screenshots, Loader) {
  // A point of the board's empty slot at the top left, away from the dots and the message.
  const engine::Point slot{105, 155};
  app.shell().rewardedVideoManager->showRewardedWithLoader("gameOver");
  app.wait(700);
  auto loading = shoot("loader");
  auto loader = shown("loader");
  const engine::Bounds dots = loader->children().back()->contentBounds();
  EXPECT_GT(loading->share(dots, testing_support::isBright), 0.2) << "the loader's white dots";
  const Pixel dimmed = loading->at(slot.x, slot.y);
  app.wait(4000);
  auto status = shoot("noVideoStatus");
  EXPECT_FALSE(loader->isOnStage());
  EXPECT_LT(status->share(dots, testing_support::isBright), 0.02) << "the dots are gone";
  EXPECT_GT(status->at(slot.x, slot.y).r, dimmed.r + 20) << "the loader's backdrop dimmed the board";
  auto message = shown("statusMessage");
  EXPECT_GT(status->shareOver(*message, testing_support::isBright), 0.01) << "the message's white text";
  EXPECT_GT(status->shareOver(*message, isDark), 0.4) << "on its dark strip";
}

TEST_F(Screenshots, RatingPrompt) {
  app.shell().ratePopupManager->showRatePopup("gameScreen");
  app.wait(1600);
  auto shot = shoot("ratePopup");
  EXPECT_GT(shot->shareOver(*shown("ratePopupContent"), testing_support::isBright), 0.5) << "the white card";
  auto yellowish = [](Pixel p) { return p.r - p.b > 20; };
  for (int star = 1; star <= 5; ++star)
    EXPECT_GT(shot->shareOver(*shown("rateStar_" + std::to_string(star)), yellowish), 0.2) << "star " << star;
  EXPECT_GT(shot->shareOver(*shown("rateStar_5"), testing_support::isWarm),
            shot->shareOver(*shown("rateStar_1"), testing_support::isWarm))
      << "the stars deepen from pale to golden";
}

TEST_F(Screenshots, DebugOverlay) {
  auto bar = shoot("debugBar");
  EXPECT_GT(bar->shareOver(*shown("debugBar"), testing_support::isBright), 0.01) << "the bar's white figures";
  app.shell().debugManager->openPanel();
  auto panel = shoot("debugPanel");
  // The log rows, white on the darkened screen, below the bar.
  const engine::Bounds rows{10, 60, 310, 540};
  EXPECT_GT(panel->share(rows, testing_support::isBright), bar->share(rows, testing_support::isBright) + 0.02);
  EXPECT_LT(panel->at(105, 155).r, bar->at(105, 155).r - 20) << "the panel darkens what lies beneath";
}

}  // namespace
