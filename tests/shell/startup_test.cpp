#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "engine/app/windowLoop.h"
#include "support/testApp.h"

using testing_support::TestApp;
using testing_support::TestAppOptions;

TEST(StartUp, TestBuildBannerLayersAndSplash) {
  TestAppOptions o;
  o.runtime.device = true;  // the splash fades instead of going at once
  TestApp app(o);
  app.start();
  auto& layers = app.shell().layers;
  ASSERT_TRUE(layers.cacheGroup && layers.stagebg && layers.sg && layers.mg && layers.top);
  const auto& stage = app.runtime().stage()->children();
  ASSERT_GE(stage.size(), 4u);
  EXPECT_EQ(stage[0], layers.cacheGroup);
  EXPECT_EQ(stage[1], layers.stagebg);
  EXPECT_EQ(stage[2], layers.sg);
  EXPECT_EQ(layers.sg->children().front(), layers.mg);
  EXPECT_EQ(layers.sg->children().back(), layers.top);
  EXPECT_NE(app.logText().find("\n\n\n\n************* THIS IS A TEST BUILD *************\n\n\n"), std::string::npos);

  auto splash = app.shell().splashScreenManager->group();
  ASSERT_TRUE(splash);
  const auto& picture = splash->children().front();
  EXPECT_EQ(picture->image, "images/splashscreen_quorrel_pies.png");
  double fullHeight = app.runtime().screen().actualContentHeight();
  EXPECT_DOUBLE_EQ(picture->height, fullHeight);
  EXPECT_DOUBLE_EQ(picture->width, 0.75 * fullHeight);
  EXPECT_DOUBLE_EQ(picture->x, 160);
  EXPECT_DOUBLE_EQ(picture->y, 284);
  app.wait(500);
  EXPECT_FALSE(app.shell().splashScreenManager->group()) << "faded and removed on a device";
  EXPECT_FALSE(splash->isOnStage());
}

TEST(StartUp, SimulatorRemovesSplashAtOnceAndDotGridNamesItsPicture) {
  TestAppOptions o;
  o.flags.gameMode = "dotGrid";
  TestApp app(o);
  app.start();
  EXPECT_FALSE(app.shell().splashScreenManager->group());
  auto made = app.shell().splashScreenManager->createSplashScreen();
  EXPECT_EQ(made->children().front()->image, "images/splashscreen_quorrel_dotGrid.png");
  app.shell().splashScreenManager->remove();  // accepts a splash that is already gone
}

// Every text on the screens, the game's and the debug bar's included, is measured with the fonts
// it is drawn with: the application's measurer, never the fixed-advance estimate.
TEST(StartUp, EveryShownTextIsMeasuredWithTheApplicationsFonts) {
  for (const char* gameId : {"quorrel", "skarrow"}) {
    TestAppOptions first;
    first.flags.gameId = gameId;
    TestApp install(first);
    install.start();
    install.wait(1000);
    TestAppOptions o = first;
    o.documentsDir = install.documentsDir();  // a second start: the main menu
    TestApp app(o);
    app.start();
    app.wait(1000);
    int texts = 0;
    std::function<void(const engine::DisplayObjectPtr&)> visit = [&](const engine::DisplayObjectPtr& node) {
      if (node->kind == engine::DisplayObject::Kind::Text) {
        ++texts;
        EXPECT_EQ(node->measurer, app.runtime().textMeasurer()) << gameId << ": \"" << node->text << '"';
      }
      for (const auto& child : node->children()) visit(child);
    };
    visit(app.runtime().stage());
    EXPECT_GE(texts, 3) << gameId;
  }
}

TEST(ProductConfig, ProductsDifferOnlyWhereTheyShould) {
  auto pies = shell::game_quorrel_pies_config();
  auto dot = shell::game_quorrel_dotGrid_config();
  EXPECT_EQ(pies.projectInfo.projectName, "Zolvane");
  EXPECT_EQ(dot.projectInfo.projectName, "Trevicle");
  EXPECT_EQ(dot.projectInfo.buildVersion, "1.0.1");
  EXPECT_EQ(dot.projectInfo.internalVersion, 3);
  EXPECT_EQ(dot.projectInfo.pushGoogleProjectNo.size(), 11u);
  EXPECT_EQ(pies.projectInfo.pushGoogleProjectNo.size(), 12u);
  EXPECT_EQ(pies.projectInfo.facebookId.size(), 15u);
  EXPECT_EQ(pies.cfg.databaseName, "cache");
  EXPECT_EQ(dot.cfg.showRatingAfterTries, 4);
  EXPECT_FALSE(pies.cfg.detailTrackers.has_value());
  EXPECT_EQ(pies.visualCfg.fonts.at("normal"), "SourceSansPro-Semibold");
  EXPECT_TRUE(pies.projectInfo.applovinSdkKey.empty()) << "secrets are not in the source";
}

TEST(ProductConfig, TheFlyingGameHasItsOwnRecord) {
  auto pies = shell::game_quorrel_pies_config();
  auto sk = shell::game_skarrow_regular_config();
  EXPECT_EQ(sk.projectInfo.projectName, "Skarrow");
  EXPECT_EQ(sk.visualCfg.fonts, pies.visualCfg.fonts);
  EXPECT_EQ(sk.visualCfg.screenTransitionColor, "#60B5DF");
  EXPECT_EQ(sk.cfg.showRatingAfterTries, 7);
  EXPECT_EQ(sk.cfg.localNotificationsToSchedule, 0);
  EXPECT_EQ(pies.visualCfg.screenTransitionColor, "#1a1a1a");
  EXPECT_EQ(pies.cfg.showRatingAfterTries, 4);
  EXPECT_FALSE(pies.cfg.localNotificationsToSchedule.has_value());
  // Ids of its own, in the forms the services expect.
  const auto& p = sk.projectInfo;
  for (auto [mine, shipped] : {std::pair{p.vemmoId, pies.projectInfo.vemmoId},
                               {p.androidId, pies.projectInfo.androidId},
                               {p.shareUrl, pies.projectInfo.shareUrl},
                               {p.facebookId, pies.projectInfo.facebookId},
                               {p.pushGoogleProjectNo, pies.projectInfo.pushGoogleProjectNo}}) {
    EXPECT_NE(mine, shipped);
  }
  EXPECT_EQ(p.facebookId.size(), 15u);
  EXPECT_EQ(p.pushGoogleProjectNo.size(), 12u);
  EXPECT_EQ(sk.cfg.fieldsToHash->size(), 2u);
  EXPECT_EQ(sk.cfg.databaseName, "cache");
}

TEST(ProductConfig, SecretsComeFromTheSettingsFile) {
  shell::BuildFlags flags{false, "quorrel", "pies", false};
  std::string problem;
  auto c = shell::loadProductConfig(flags, std::string(ZV_SOURCE_DIR) + "/tests/shell/fixtures", &problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(c.projectInfo.applovinSdkKey, "k");
  EXPECT_EQ(c.cfg.fieldsToHash->at("score_level").saltBefore, "levelSaltBefore00000");
  EXPECT_EQ(c.builtinHash.defaults.hashKeyPartTwo, "defaultKeyTwo0000000");

  auto missing = shell::loadProductConfig(flags, "/nonexistent", &problem);
  EXPECT_NE(problem.find("missing"), std::string::npos);
  EXPECT_EQ(missing.projectInfo.projectName, "Zolvane");
}

// In a window the splash is on the screen before the rest of start-up runs (the data file, the
// screens, the game packages load behind it); headless nothing is presented out of the frames.
TEST(StartUp, WindowPresentsTheSplashBeforeTheRestLoads) {
  for (bool window : {true, false}) {
    SCOPED_TRACE(window ? "window" : "headless");
    engine::WindowLoop loop;  // outlives the app, whose renderer draws into its window
    TestAppOptions o;
    o.runtime.headless = !window;
    o.runtime.withRenderer = !window;
    o.runtime.pixelWidth = 90, o.runtime.pixelHeight = 160;
    TestApp app(o);
    if (window) {
      engine::WindowOptions w;
      w.width = 90, w.height = 160;
      std::string error;
      if (!loop.open(app.runtime(), w, error)) GTEST_SKIP() << "no window: " << error;
    }
    int presents = 0;
    bool splashShown = false, storeLoaded = true, menuMade = true;
    app.runtime().onPresentedNow = [&] {
      ++presents;
      const auto& group = app.shell().splashScreenManager->group();
      splashShown = group && group->isOnStage() && group->isVisible;
      storeLoaded = app.shell().data != nullptr;
      menuMade = app.shell().screenManager != nullptr;
    };
    app.start();
    EXPECT_EQ(presents, window ? 1 : 0);
    if (!window) continue;
    EXPECT_TRUE(splashShown);
    EXPECT_FALSE(storeLoaded);
    EXPECT_FALSE(menuMade);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}
