// Touches beyond the screen's edges: a mouse let go outside the window, a pointer captured
// outside the page's canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/runtime.h"

namespace {

using namespace engine;

// A finger cannot leave the screen: a point beyond its edges reaches what covers the whole
// screen at the nearest edge, and a point on the screen is taken as it is.
TEST(Touch, APointOffTheScreenIsTakenAtItsNearestEdge) {
  RuntimeOptions o;
  o.pixelWidth = 720, o.pixelHeight = 1560;  // 320 x 693.3 content units, from y -62.7
  Runtime rt(o);
  const ScreenMetrics& s = rt.screen();
  auto plate = newRect(rt.stage(), 160, 284, s.actualContentWidth(), s.actualContentHeight());
  plate->alpha = 0;
  plate->isHitTestable = true;
  std::vector<TouchEvent> heard;
  plate->addTouchListener([&](const TouchEvent& e) {
    heard.push_back(e);
    return true;
  });
  const double bottom = 568 + s.gutterTop(), top = -s.gutterTop();
  struct Case {
    double x, y, wantX, wantY;
  };
  const double px = 1 / s.scale() / 2;  // half a pixel
  for (const Case& c : {Case{160, 900, 160, bottom - px}, Case{160, -300, 160, top + px}, Case{-50, 100, px, 100},
                        Case{1e9, -1e9, 320 - px, top + px}, Case{12.25, 600, 12.25, 600}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    heard.clear();
    EXPECT_TRUE(rt.touch(TouchEvent::Phase::Began, 160, 284));
    EXPECT_TRUE(rt.touch(TouchEvent::Phase::Ended, c.x, c.y));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[1].x, c.wantX, 1e-9);
    EXPECT_NEAR(heard[1].y, c.wantY, 1e-9);
    EXPECT_EQ(heard[1].xStart, 160);
  }
}

}  // namespace
