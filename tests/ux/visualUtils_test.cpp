#include <gtest/gtest.h>

#include <cmath>

#include "shell/ux/visualUtils.h"
#include "uxTestSupport.h"

using shell::VisualUtils;

namespace {

class VisualUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { ux_test::startSettled(app); }
  VisualUtils& vu() { return *app.shell().visualUtils; }
  engine::DisplayObjectPtr square(double side = 28) { return engine::newRect(app.shell().layers.mg, 0, 0, side, side); }
  testing_support::TestApp app;
};

TEST(VisualUtilsScale, ScaleSizeAlwaysFloors) {
  struct Case {
    std::optional<double> size;
    double expected;
  };
  for (const Case& c : {Case{600, 154}, Case{400, 102}, Case{150, 38}, Case{10, 2}, Case{1, 0}, Case{std::nullopt, 0},
                        Case{1031.4, 265}, Case{964.8, 248}}) {
    EXPECT_EQ(VisualUtils::scaleSize(c.size), c.expected) << c.size.value_or(-1);
  }
}

TEST_F(VisualUtilsTest, MetricsFollowTheScreenOnEveryCall) {
  app.runtime().setScreenSize(320, 568);
  EXPECT_EQ(vu().screenWidth(), 320);
  EXPECT_EQ(vu().getScreenGutterLeft(), 0);
  app.runtime().setScreenSize(426, 568);
  EXPECT_EQ(vu().screenWidth(), 426);
  EXPECT_EQ(vu().getScreenGutterX(), 106);
  EXPECT_EQ(vu().getScreenGutterLeft(), 53);
  EXPECT_EQ(vu().getScreenGutterTop(), 0);
  app.runtime().setScreenSize(640, 1256);  // scale 2, 320 × 628 content units
  EXPECT_DOUBLE_EQ(vu().screenHeight(), 628);
  EXPECT_DOUBLE_EQ(vu().getScreenGutterTop(), 30);
  EXPECT_EQ(vu().contentWidthWithMargin(), 280);
  EXPECT_EQ(vu().contentHeightWithMargin(), 528);
  EXPECT_EQ(vu().centerX(), 160);
  EXPECT_EQ(vu().centerY(), 284);
}

TEST_F(VisualUtilsTest, AlignTable) {
  struct Case {
    int pw, ph;
    const char* h;
    const char* v;
    double xOffset, yOffset;
    double x, y;  // expected; NAN = unchanged (the object starts at 7, 9)
  };
  const Case cases[] = {
      {320, 568, "left", "top", 0, 0, 34, 34},
      {320, 568, "right", "bottom", 0, 0, 286, 534},
      {320, 568, "left", "top", 5, -4, 39, 30},
      {320, 568, "center", "center", 3.7, -0.5, 163, 283},  // margins and gutters ignored
      {426, 568, "left", "", 0, 0, -19, NAN},               // 34 right of the visible left edge
      {426, 568, "right", "", 0, 0, 339, NAN},
      {426, 568, "center", "", 0, 0, 160, NAN},
      {320, 589, "", "top", 0, 0, NAN, 23},              // gutter 10.5 subtracted inside the floor
      {320, 589, "", "bottom", 0, 0, NAN, 544.5},        // ... and outside it: the fraction stays
      {320, 568, "middle", "sideways", 0, 0, NAN, NAN},  // unknown edges leave it alone
  };
  for (const Case& c : cases) {
    app.runtime().setScreenSize(c.pw, c.ph);
    auto obj = square();
    obj->x = 7, obj->y = 9;
    vu().align(obj, c.h, c.v, false, false, c.xOffset, c.yOffset);
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " " + c.h + "/" + c.v);
    EXPECT_DOUBLE_EQ(obj->x, std::isnan(c.x) ? 7 : c.x);
    EXPECT_DOUBLE_EQ(obj->y, std::isnan(c.y) ? 9 : c.y);
  }
}

TEST_F(VisualUtilsTest, AlignMarginFlagsAndHalfSizes) {
  app.runtime().setScreenSize(320, 568);
  auto obj = square();
  vu().align(obj, "left", "top", true, true);
  EXPECT_EQ(obj->x, 14);
  EXPECT_EQ(obj->y, 14);
  vu().align(obj, "right", "bottom", false, false, 0, 0, 30, 50);
  EXPECT_EQ(obj->x, 320 - 20 - 30);
  EXPECT_EQ(obj->y, 568 - 20 - 50);
}

TEST_F(VisualUtilsTest, AlignAnchorsTheBoundsCentreUnlessKeepAnchor) {
  app.runtime().setScreenSize(320, 568);
  // A group whose only child sits away from the group's origin: the group's bounds are put
  // against the edges, not its origin.
  auto group = engine::newGroup(app.shell().layers.mg);
  engine::newRect(group, 100, 100, 20, 20);
  group->anchorX = 0, group->anchorY = 1;
  vu().align(group, "left", "top");
  EXPECT_TRUE(group->anchorChildren);
  EXPECT_EQ(group->anchorX, 0.5);
  EXPECT_EQ(group->anchorY, 0.5);
  auto b = group->contentBounds();
  EXPECT_DOUBLE_EQ(b.xMin, 20);
  EXPECT_DOUBLE_EQ(b.yMin, 20);

  auto kept = square();
  kept->anchorX = 0, kept->anchorY = 0;
  vu().align(kept, "left", "top", false, false, 0, 0, std::nullopt, std::nullopt, true);
  EXPECT_EQ(kept->anchorX, 0);
  EXPECT_EQ(kept->anchorY, 0);
  // Only the aligned axis is re-anchored.
  auto oneAxis = square();
  oneAxis->anchorX = 0, oneAxis->anchorY = 0;
  vu().align(oneAxis, "left", "");
  EXPECT_EQ(oneAxis->anchorX, 0.5);
  EXPECT_EQ(oneAxis->anchorY, 0);
  vu().align(nullptr, "left", "top");  // nothing to do
}

TEST(VisualUtilsColour, HexToColorForms) {
  using A = std::array<double, 3>;
  EXPECT_EQ(VisualUtils::hexToColor("#1a1a1a"), (A{26, 26, 26}));
  EXPECT_EQ(VisualUtils::hexToColor("1a1a1a"), (A{26, 26, 26}));
  EXPECT_EQ(VisualUtils::hexToColor("#1A1A1A"), (A{26, 26, 26}));
  EXPECT_EQ(VisualUtils::hexToColor("#ff8f51"), (A{255, 143, 81}));
  EXPECT_EQ(VisualUtils::hexToColor("#ff8f51cc"), (A{255, 143, 81}));  // the last pair is dropped
  EXPECT_EQ(VisualUtils::hexToColor(std::nullopt), (A{255, 255, 255}));
  // Malformed texts give white.
  EXPECT_EQ(VisualUtils::hexToColor("#12zz56"), (A{255, 255, 255}));
  EXPECT_EQ(VisualUtils::hexToColor("#123"), (A{255, 255, 255}));
  auto n = VisualUtils::hexToColor("#1a1a1a", true);
  EXPECT_NEAR(n[0], 0.10196, 1e-4);
  EXPECT_NEAR(n[2], 0.10196, 1e-4);
}

TEST(VisualUtilsColour, SetColorKeepsOpacityUndivided) {
  auto obj = engine::newRect(nullptr, 0, 0, 10, 10);
  VisualUtils::setColor(obj, {255, 0, 0});
  EXPECT_EQ(obj->fill, (engine::Color{1, 0, 0, 1}));
  VisualUtils::setColor(obj, {255, 0, 0, 0.5});
  EXPECT_EQ(obj->fill, (engine::Color{1, 0, 0, 0.5}));
  VisualUtils::setStrokeColor(obj, {0, 0, 0, 0.15});
  EXPECT_FLOAT_EQ(obj->stroke.a, 0.15f);
  EXPECT_EQ(obj->fill.a, 0.5f);  // the stroke is its own colour
  VisualUtils::setHexColor(obj, "#000000");
  EXPECT_EQ(obj->fill, (engine::Color{0, 0, 0, 1}));
  VisualUtils::setColor(nullptr, {255, 0, 0});  // ignored
}

TEST(VisualUtilsAngle, TurnsTheUpwardDirectionTowardsTheSecond) {
  auto at = [](double x, double y) {
    auto o = engine::newRect(nullptr, x, y, 1, 1);
    return o;
  };
  auto origin = at(100, 100);
  EXPECT_DOUBLE_EQ(VisualUtils::angleBetweenObjects(*origin, *at(150, 100)), 90);
  EXPECT_DOUBLE_EQ(VisualUtils::angleBetweenObjects(*origin, *at(50, 100)), -90);
  EXPECT_NEAR(VisualUtils::angleBetweenObjects(*origin, *at(110, 90)), 45, 1e-9);
  // Where atan(dy / dx) ± 90 is defined the full-circle form agrees with it.
  EXPECT_NEAR(VisualUtils::angleBetweenObjects(*origin, *at(90, 110)), -135, 1e-9);
  EXPECT_NEAR(VisualUtils::angleBetweenObjects(*origin, *at(90, 90)), -45, 1e-9);
  // Straight up and straight down have headings too.
  EXPECT_NEAR(VisualUtils::angleBetweenObjects(*origin, *at(100, 50)), 0, 1e-9);
  EXPECT_NEAR(VisualUtils::angleBetweenObjects(*origin, *at(100, 150)), 180, 1e-9);
}

TEST_F(VisualUtilsTest, FontsAndCentering) {
  EXPECT_EQ(vu().getFont(), "SourceSansPro-Semibold");
  EXPECT_EQ(vu().getFont("light"), "SourceSansPro-Regular");
  EXPECT_EQ(vu().getFont("black"), "SourceSansPro-Black");
  EXPECT_EQ(vu().getFont("heavy"), "");

  auto shown = square();
  vu().centerObject(shown);
  EXPECT_EQ(shown->x, 160);
  EXPECT_EQ(shown->y, 284);
  auto gone = square();
  gone->removeSelf();
  vu().centerObject(gone);
  EXPECT_EQ(gone->x, 0);
}

}  // namespace
