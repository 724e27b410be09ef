#include <gtest/gtest.h>

#include "engine/display/displayObject.h"
#include "engine/display/screen.h"
#include "engine/input/touch.h"

using namespace engine;

namespace {
DisplayObjectPtr stage() {
  auto s = newGroup();
  s->markAsStageRoot();
  return s;
}
void expectBounds(const Bounds& b, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(b.xMin, x0, 1e-9);
  EXPECT_NEAR(b.yMin, y0, 1e-9);
  EXPECT_NEAR(b.xMax, x1, 1e-9);
  EXPECT_NEAR(b.yMax, y1, 1e-9);
}
}  // namespace

TEST(Display, AnchorsPlaceTheGeometry) {
  auto s = stage();
  auto r = newRect(s, 100, 50, 40, 20);
  expectBounds(r->contentBounds(), 80, 40, 120, 60);
  r->anchorX = 0;
  r->anchorY = 1;
  expectBounds(r->contentBounds(), 100, 30, 140, 50);
}

TEST(Display, GroupsMoveAndScaleChildren) {
  auto s = stage();
  auto g = newGroup(s);
  g->x = 10, g->y = 20, g->xScale = 2, g->yScale = 2;
  auto c = newCircle(g, 5, 5, 5);
  expectBounds(c->contentBounds(), 10, 20, 30, 40);
  expectBounds(g->contentBounds(), 10, 20, 30, 40);
  g->rotation = 90;  // clockwise: +x goes to +y
  Point p = c->localToContent(0, 0);
  EXPECT_NEAR(p.x, 10 - 10, 1e-9);
  EXPECT_NEAR(p.y, 20 + 10, 1e-9);
}

TEST(Display, AnchorChildrenPositionsTheChildrenBox) {
  auto s = stage();
  auto g = newGroup(s);
  newRect(g, 50, 50, 20, 20);   // children box 40..60
  newRect(g, 100, 80, 20, 20);  // children box to 110, 90
  g->x = 160, g->y = 284;
  expectBounds(g->contentBounds(), 200, 324, 270, 374);  // without anchorChildren the origin is the group's
  g->anchorChildren = true;                              // anchors 0.5: the box's centre lands on (x, y)
  Bounds b = g->contentBounds();
  EXPECT_NEAR((b.xMin + b.xMax) / 2, 160, 1e-9);
  EXPECT_NEAR((b.yMin + b.yMax) / 2, 284, 1e-9);
  EXPECT_NEAR(b.width(), 70, 1e-9);
  g->anchorX = 0, g->anchorY = 0;
  b = g->contentBounds();
  EXPECT_NEAR(b.xMin, 160, 1e-9);
  EXPECT_NEAR(b.yMin, 284, 1e-9);
}

TEST(Display, TreeOperationsAndStageMembership) {
  auto s = stage();
  auto g = newGroup(s);
  auto a = newRect(g, 0, 0, 1, 1);
  auto b = newRect(g, 0, 0, 1, 1);
  EXPECT_TRUE(a->isOnStage());
  a->toFront();
  EXPECT_EQ(g->children().back(), a);
  EXPECT_FALSE(g->insert(g)) << "a group cannot hold itself";
  auto inner = newGroup(g);
  EXPECT_FALSE(inner->insert(g)) << "nor its own ancestor";
  bool removed = false;
  b->onRemoved = [&] { removed = true; };
  b->removeSelf();
  EXPECT_TRUE(removed);
  EXPECT_FALSE(b->isOnStage());
  b->removeSelf();  // harmless twice
  g->removeSelf();
  EXPECT_FALSE(a->isOnStage());
}

TEST(Touch, TopmostFirstInvisibleSkippedUnlessHitTestable) {
  auto s = stage();
  std::vector<std::string> heard;
  auto listen = [&](const DisplayObjectPtr& o, const std::string& name, bool consume) {
    o->addTouchListener([&heard, name, consume](const TouchEvent&) {
      heard.push_back(name);
      return consume;
    });
  };
  auto bottom = newRect(s, 100, 100, 50, 50);
  auto hidden = newRect(s, 100, 100, 50, 50);
  auto plate = newRect(s, 100, 100, 50, 50);
  listen(bottom, "bottom", false);
  listen(hidden, "hidden", false);
  listen(plate, "plate", false);
  hidden->alpha = 0;
  plate->isVisible = false;

  dispatchTouch(s, {.phase = TouchEvent::Phase::Began, .x = 100, .y = 100});
  EXPECT_EQ(heard, (std::vector<std::string>{"bottom"}));

  heard.clear();
  plate->isHitTestable = true;
  dispatchTouch(s, {.phase = TouchEvent::Phase::Ended, .x = 110, .y = 90});
  EXPECT_EQ(heard, (std::vector<std::string>{"plate", "bottom"}));

  heard.clear();
  plate->clearTouchListeners();
  listen(plate, "plate", true);
  EXPECT_TRUE(dispatchTouch(s, {.phase = TouchEvent::Phase::Moved, .x = 110, .y = 90}));
  EXPECT_EQ(heard, (std::vector<std::string>{"plate"})) << "a consumed touch goes no further";

  heard.clear();
  EXPECT_FALSE(dispatchTouch(s, {.phase = TouchEvent::Phase::Began, .x = 300, .y = 300}));
  EXPECT_TRUE(heard.empty());
}

TEST(Touch, GroupHearsAfterItsChildrenAndHiddenGroupHidesThem) {
  auto s = stage();
  std::vector<std::string> heard;
  auto g = newGroup(s);
  auto child = newCircle(g, 50, 50, 10);
  child->addTouchListener([&](const TouchEvent&) {
    heard.push_back("child");
    return false;
  });
  g->addTouchListener([&](const TouchEvent&) {
    heard.push_back("group");
    return false;
  });
  dispatchTouch(s, {.x = 52, .y = 48});
  EXPECT_EQ(heard, (std::vector<std::string>{"child", "group"}));
  heard.clear();
  dispatchTouch(s, {.x = 59, .y = 59});  // inside the circle's box, outside the circle
  EXPECT_TRUE(heard.empty());
  g->alpha = 0;
  dispatchTouch(s, {.x = 50, .y = 50});
  EXPECT_TRUE(heard.empty()) << "a button whose group has opacity 0 takes no touches";
}

TEST(Screen, LetterBoxMetrics) {
  ScreenMetrics m;
  m.pixelWidth = 640, m.pixelHeight = 1136;
  EXPECT_DOUBLE_EQ(m.scale(), 2);
  EXPECT_DOUBLE_EQ(m.gutterLeft(), 0);
  m.pixelWidth = 852;
  EXPECT_DOUBLE_EQ(m.actualContentWidth(), 426);
  EXPECT_DOUBLE_EQ(m.gutterLeft(), 53);
  EXPECT_DOUBLE_EQ(m.toPixelX(-53), 0);
  EXPECT_DOUBLE_EQ(m.toContentY(1136), 568);
  m.pixelWidth = 1080, m.pixelHeight = 2400;  // tall phone: gutters top and bottom
  EXPECT_NEAR(m.actualContentWidth(), 320, 1e-9);
  EXPECT_GT(m.gutterTop(), 0);
}

TEST(Screen, ImageVariantByScale) {
  auto exists = [](const std::string& p) { return p == "images/a@640.png" || p == "images/a@750.png"; };
  EXPECT_EQ(resolveImageVariant("images/a.png", 1.0, exists), "images/a@640.png");
  EXPECT_EQ(resolveImageVariant("images/a.png", 2.34, exists), "images/a@750.png");
  EXPECT_EQ(resolveImageVariant("images/a.png", 3.375, exists), "images/a.png");
  EXPECT_EQ(resolveImageVariant("images/b.png", 1.0, exists), "images/b.png") << "falls back to the plain file";
}
