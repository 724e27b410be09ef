// The debug overlay: the newest 28 log lines, the bar and its panel; nothing in a release build.
#include <gtest/gtest.h>

#include <cstdio>

#include "servicesHarness.h"
#include "shell/debugManager.h"
#include "support/findObject.h"

using namespace services_test;
using testing_support::TestApp;
using testing_support::TestAppOptions;

namespace {

std::vector<std::string> texts(const engine::DisplayObjectPtr& o) {
  std::vector<std::string> out;
  for (const auto& c : o->children()) {
    if (c->kind == engine::DisplayObject::Kind::Text) out.push_back(c->text);
  }
  return out;
}

TEST(DebugOverlay, KeepsTheNewest28LinesAndListsThemOldestFirst) {
  TestApp app;
  app.start();
  auto& debug = *app.shell().debugManager;
  app.shell().utils->setLogFilter({"nothing"});  // muted lines still reach the overlay
  app.runtime().virtualClock()->jumpWall(7);
  for (int i = 1; i <= 30; ++i) app.shell().log("game", "line", i);
  app.shell().utils->setLogFilter();
  const auto& lines = debug.recentLines();
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines.front().text, " game line 30");
  EXPECT_EQ(lines.back().text, " game line 3");
  EXPECT_EQ(lines.front().seconds, 7);

  debug.openPanel();
  ASSERT_NE(debug.panel(), nullptr);
  auto rows = texts(debug.panel());
  ASSERT_EQ(rows.size(), 56u);  // seconds and text of 28 rows
  EXPECT_EQ(rows[0], "7 sec");
  EXPECT_EQ(rows[1], " game line 3");
  EXPECT_EQ(rows[55], " game line 30");
  debug.closePanel();

  ASSERT_NE(debug.bar(), nullptr);
  app.wait(50);
  auto barTexts = texts(debug.bar());
  ASSERT_EQ(barTexts.size(), 3u);
  EXPECT_EQ(barTexts[0].rfind("Memory: ", 0), 0u);
  EXPECT_EQ(barTexts[1], "Texture: 0.0/0.0mb");
  EXPECT_EQ(barTexts[2], "Fps: 60");

  // A tap on the bar opens the panel, a tap on the panel closes it.
  engine::Bounds b = debug.bar()->contentBounds();
  app.tap(160, b.yMax - 4);
  EXPECT_NE(debug.panel(), nullptr);
  app.tap(160, 300);
  EXPECT_EQ(debug.panel(), nullptr);
}

// The bar shows the memory the renderer the runtime draws with holds against its budget, as its
// last frame left them, in millions of bytes.
TEST(DebugOverlay, TheBarShowsTheRenderersTextureMemory) {
  TestAppOptions o;
  o.runtime.withRenderer = true;
  TestApp app(o);
  app.start();
  app.wait(500);
  ASSERT_NE(app.runtime().renderer(), nullptr);
  ASSERT_FALSE(app.runtime().captureScreen().empty());
  app.wait(50);
  const auto stats = app.runtime().renderer()->stats();
  ASSERT_GT(stats.heldBytes, 0u);
  ASSERT_GE(stats.budgetBytes, stats.heldBytes);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Texture: %.1f/%.1fmb", stats.heldBytes / 1e6, stats.budgetBytes / 1e6);
  EXPECT_EQ(texts(app.shell().debugManager->bar())[1], expected);
}

// The shown objects of a tree that take touches: buttons (by their id) and the score.
void controls(const engine::DisplayObjectPtr& node, std::vector<engine::DisplayObjectPtr>& out) {
  if (!node->isVisible || node->alpha <= 0) return;
  if (!node->id.empty() || node->name == "scoreBar") out.push_back(node);
  for (const auto& c : node->children()) controls(c, out);
}

bool overlap(const engine::Bounds& a, const engine::Bounds& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// Wherever the window takes its shape, before the screen is made or after, the bar lies along
// the visible screen's bottom edge, as wide as the screen, and covers no control of the main
// menu, the game screen or the archive.
TEST(DebugOverlay, TheBarFollowsTheScreensShapeAndCoversNoControl) {
  TestAppOptions o;
  o.runtime.pixelWidth = 1080, o.runtime.pixelHeight = 2340;
  TestApp install(o);
  install.start();
  install.wait(1000);
  o.documentsDir = install.documentsDir();  // a second start: the main menu
  TestApp app(o);
  app.start();
  app.wait(1000);
  const auto& debug = *app.shell().debugManager;
  auto check = [&](const std::string& where) {
    SCOPED_TRACE(where + " at " + std::to_string(app.runtime().screen().pixelWidth) + "x" +
                 std::to_string(app.runtime().screen().pixelHeight));
    const engine::ScreenMetrics& screen = app.runtime().screen();
    const engine::Bounds bar = debug.bar()->contentBounds();
    EXPECT_NEAR(bar.yMax, 568 + screen.gutterTop(), 1e-9);
    EXPECT_GT(bar.yMin, 500 + screen.gutterTop());
    EXPECT_NEAR(bar.xMin, -screen.gutterLeft(), 1e-9);
    EXPECT_NEAR(bar.xMax, 320 + screen.gutterLeft(), 1e-9);
    std::vector<engine::DisplayObjectPtr> found;
    controls(app.shell().layers.mg, found);
    EXPECT_GE(found.size(), 2u);
    for (const auto& c : found) EXPECT_FALSE(overlap(bar, c->contentBounds())) << (c->id.empty() ? c->name : c->id);
  };
  auto tapId = [&](const std::string& id) {
    auto button = testing_support::findId(app.shell().layers.mg, id);
    ASSERT_TRUE(button) << id;
    const engine::Bounds b = button->contentBounds();
    app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  };
  auto everyShape = [&](const std::string& where) {
    for (auto [w, h] : {std::pair{1536, 2048}, std::pair{1080, 1920}, std::pair{1080, 2340}, std::pair{720, 1560}}) {
      app.runtime().setScreenSize(w, h);
      app.wait(50);
      check(where);
    }
  };
  everyShape("main menu");
  tapId("dailyArchive");
  app.wait(4000);
  ASSERT_TRUE(testing_support::findId(app.shell().layers.mg, "closeDailyArchive"));
  everyShape("archive");
  auto params = std::make_shared<shell::ScreenParams>();
  params->levelId = 3;
  app.shell().screenManager->transition("gameScreen", "playFromMainMenu", params);
  app.wait(1500);
  ASSERT_TRUE(testing_support::findId(app.shell().layers.mg, "pause"));
  everyShape("game screen");
  tapId("pause");
  app.wait(1000);
  everyShape("pause menu");
  app.shell().screenManager->hideCurrentOverlay("test");
  app.wait(1000);
  // A drag let go over the bar is not the bar's; after the resizes a tap on it still opens the
  // panel.
  const engine::Bounds bar = debug.bar()->contentBounds();
  app.runtime().touch(engine::TouchEvent::Phase::Began, 160, 300);
  app.runtime().touch(engine::TouchEvent::Phase::Moved, 160, (bar.yMin + bar.yMax) / 2);
  app.runtime().touch(engine::TouchEvent::Phase::Ended, 160, (bar.yMin + bar.yMax) / 2);
  EXPECT_EQ(debug.panel(), nullptr);
  app.tap(160, (bar.yMin + bar.yMax) / 2);
  EXPECT_NE(debug.panel(), nullptr);
}

TEST(DebugOverlay, NotInAReleaseBuild) {
  TestAppOptions o;
  o.flags.releaseBuild = true;
  TestApp app(o);
  app.start();
  EXPECT_EQ(app.shell().debugManager, nullptr);
  EXPECT_FALSE(app.shell().utils->addDebugLine);
  // Nor in trailer mode.
  TestAppOptions t;
  t.flags.trailerMode = true;
  TestApp trailer(t);
  trailer.start();
  EXPECT_EQ(trailer.shell().debugManager, nullptr);
}

}  // namespace
