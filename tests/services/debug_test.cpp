// The debug overlay: the newest 28 log lines, the bar and its panel; nothing in a release build.
#include <gtest/gtest.h>

#include <cstdio>

#include "servicesHarness.h"
#include "shell/debugManager.h"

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
