// The headless renderer: a golden scene, letter-boxing, transforms, masks and their cache,
// missing files, screen captures, image variants and text measurement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include <unistd.h>

#include "engine/app/runtime.h"
#include "engine/render/fonts.h"
#include "engine/render/geometry.h"
#include "engine/render/masks.h"
#include "engine/render/sdl/outlines.h"
#include "render/renderSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

const Rgb kBackground{38, 43, 56};

bool haveFont() {
  render::FontLibrary fonts(fixtures());
  return !fonts.resolve("SourceSansPro-Regular").empty();
}

void buildScene(const DisplayObjectPtr& stage, const TextMeasurerPtr& fonts) {
  auto bg = newRect(stage, 0, 0, 320, 568);
  bg->anchorX = bg->anchorY = 0;
  bg->fill = {0.15f, 0.17f, 0.22f, 1};

  auto turned = newRect(stage, 80, 90, 100, 60);
  turned->rotation = 30;
  turned->fill = {0.9f, 0.2f, 0.2f, 1};
  turned->stroke = {1, 1, 1, 1};
  turned->strokeWidth = 3;

  auto disc = newCircle(stage, 230, 90, 40);
  disc->fill = {0.2f, 0.75f, 0.3f, 1};
  disc->strokeWidth = 2;

  auto bar = newRoundedRect(stage, 160, 190, 260, 50, 14);
  bar->fill = {0.3f, 0.4f, 0.9f, 1};
  bar->alpha = 0.7;

  std::vector<Point> star;
  for (int i = 0; i < 10; ++i) {
    double a = i * 3.14159265358979 / 5 - 3.14159265358979 / 2;
    double r = i % 2 ? 18 : 40;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  auto poly = newPolygon(stage, 70, 290, star);
  poly->fill = {0.95f, 0.85f, 0.2f, 1};

  auto line = newLine(stage, {{20, 360}, {120, 330}, {200, 370}, {300, 340}}, 4);
  line->stroke = {1, 0.6f, 0.1f, 1};

  // A pie slice showing part of a pictograph with a dot on top: a masked group.
  auto pie = newGroup(stage);
  pie->x = 230, pie->y = 300;
  newImageRect(pie, "images/quadrants.png", 120, 120);
  newCircle(pie, 0, 0, 12);
  pie->mask = Mask{"masks/slice.png"};

  auto round = newImageRect(stage, "images/quadrants.png", 100, 100);
  round->x = 80, round->y = 460;
  round->mask = Mask{"masks/disk.png", 0, 0, 1.5, 1.5, 0};

  auto label = newText(fonts, stage, "Zolvane 42", 160, 420, "SourceSansPro-Regular", 28);
  label->fill = {1, 1, 1, 1};

  auto red = newCircle(stage, 210, 480, 30);
  red->fill = {1, 0, 0, 1};
  red->blendMode = BlendMode::Add;
  auto green = newCircle(stage, 250, 480, 30);
  green->fill = {0, 1, 0, 1};
  green->blendMode = BlendMode::Add;
}

// Fails when more than a few pixels differ clearly; minor differences (font hinting, rounding)
// pass. With ZV_UPDATE_GOLDEN=1 the golden picture is rewritten instead.
void expectMatchesGolden(const std::string& actualPath, const std::string& goldenName) {
  std::string golden = goldenDir() + "/" + goldenName;
  const char* update = std::getenv("ZV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::copy_file(actualPath, golden, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "golden picture rewritten: " << golden;
  }
  Picture want = loadPicture(golden);
  Picture got = loadPicture(actualPath);
  ASSERT_GT(want.width, 0) << "no golden picture " << golden << " (run with ZV_UPDATE_GOLDEN=1)";
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t bad = 0;
  double total = 0;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      Rgb a = got.at(x, y), b = want.at(x, y);
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      total += d;
      if (d > 40) ++bad;
    }
  }
  size_t pixels = static_cast<size_t>(got.width) * got.height;
  EXPECT_LE(bad, pixels / 200) << "pixels differing clearly from " << golden << "; see " << actualPath;
  EXPECT_LT(total / pixels, 2.0) << "mean difference from " << golden;
}

class GoldenScene : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(GoldenScene, MatchesGoldenAndShowsEachFeature) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  auto [w, h] = GetParam();
  auto stage = makeStage();
  buildScene(stage, render::createFontMeasurer(fixtures()));
  auto r = render::createHeadlessRenderer(w, h, fixtures());
  ASSERT_TRUE(r);
  auto m = metrics(w, h);
  std::string name = "scene_" + std::to_string(w) + "x" + std::to_string(h);
  Picture p = frame(*r, *stage, m, name);
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, h);
  // Only the font may fall back (to a system font); every picture is there.
  for (const auto& file : r->missingFiles()) EXPECT_EQ(file.rfind("fonts/", 0), 0u) << file;

  struct Probe {
    const char* what;
    double x, y;
    Rgb want;
  };
  const Probe probes[] = {
      {"turned rect, inside only when turned", 106.5, 134.2, {230, 51, 51}},
      {"turned rect, outside only when turned", 125, 65, kBackground},
      {"circle", 230, 90, {51, 191, 77}},
      {"slice shows the picture's top-right quarter", 255, 275, {40, 200, 60}},
      {"slice shows the dot", 235, 295, {255, 255, 255}},
      {"slice hides the top-left quarter", 205, 275, kBackground},
      {"slice hides the bottom-right quarter", 255, 325, kBackground},
      {"disk shows the picture", 60, 440, {230, 40, 40}},
      {"disk hides the picture's corner", 35, 415, kBackground},
      {"additive red", 195, 480, {255, 43, 56}},
      {"additive red and green", 230, 480, {255, 255, 56}},
      {"concave star's notch", 70 + 17.6, 290 - 24.3, kBackground},
      {"star's tip", 70, 262, {242, 217, 51}},
  };
  for (const Probe& probe : probes) {
    Rgb got = p.atContent(m, probe.x, probe.y);
    EXPECT_TRUE(near(got, probe.want, 14)) << probe.what << ": " << str(got) << " want " << str(probe.want);
  }
  // The text puts light pixels into its box and nowhere far from it.
  int light = 0;
  for (double y = 405; y < 435; y += 0.5) {
    for (double x = 90; x < 230; x += 0.5) {
      if (p.atContent(m, x, y).g > 200) ++light;
    }
  }
  EXPECT_GT(light, 200);
  expectMatchesGolden(outputDir() + "/" + name + ".png", name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Sizes, GoldenScene, ::testing::Values(std::make_pair(320, 568), std::make_pair(640, 1136)),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// The whole pixel area is the screen: content outside the 320 × 568 canvas shows in the
// gutters, and only what nothing covers stays black.
TEST(Letterbox, CanvasIsCentredAndGuttersShowContent) {
  const std::pair<int, int> sizes[] = {{320, 568}, {400, 568}, {320, 700}, {750, 1334}, {1080, 1920}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    auto m = metrics(w, h);
    auto stage = makeStage();
    auto canvas = newRect(stage, 0, 0, 320, 568);
    canvas->anchorX = canvas->anchorY = 0;
    canvas->fill = {0, 0, 1, 1};
    // A marker at the top-left corner of the screen, in the gutter when there is one.
    auto marker = newRect(stage, -m.gutterLeft(), -m.gutterTop(), 10, 10);
    marker->anchorX = marker->anchorY = 0;
    marker->fill = {0, 1, 0, 1};
    auto r = render::createHeadlessRenderer(w, h, fixtures());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pixelWidth(), w);
    EXPECT_EQ(r->pixelHeight(), h);
    Picture p = frame(*r, *stage, m, "letterbox");
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    EXPECT_TRUE(near(p.at(3, 3), {0, 255, 0})) << str(p.at(3, 3));
    EXPECT_TRUE(near(p.atContent(m, 160, 284), {0, 0, 255}));
    EXPECT_TRUE(near(p.atContent(m, 2, 566), {0, 0, 255}));
    EXPECT_TRUE(near(p.atContent(m, 318, 2), {0, 0, 255}));
    if (m.gutterLeft() * m.scale() >= 3) {
      EXPECT_TRUE(near(p.at(1, h / 2), {0, 0, 0})) << str(p.at(1, h / 2));
      EXPECT_TRUE(near(p.at(w - 2, h / 2), {0, 0, 0}));
    }
    if (m.gutterTop() * m.scale() >= 3) {
      EXPECT_TRUE(near(p.at(w / 2, 1), {0, 0, 0}));
      EXPECT_TRUE(near(p.at(w / 2, h - 2), {0, 0, 0}));
    }
  }
}

// Pixels land where DisplayObject::contentTransform puts them, through scaled, turned groups
// with anchored children.
TEST(Transforms, DrawingFollowsContentTransform) {
  auto stage = makeStage();
  auto outer = newGroup(stage);
  outer->x = 90, outer->y = 250, outer->rotation = -20, outer->xScale = 1.5, outer->yScale = 0.8;
  auto inner = newGroup(outer);
  inner->anchorChildren = true;
  inner->anchorX = 0.2, inner->anchorY = 0.7;
  inner->x = 20, inner->rotation = 35;
  auto box = newRect(inner, 10, 30, 80, 40);
  box->anchorX = 0, box->anchorY = 0;
  box->fill = {1, 0, 1, 1};
  newRect(inner, -60, -40, 5, 5)->fill = {0, 0, 0, 0};  // widens the anchored bounds, not drawn
  auto m = metrics(640, 1136);
  auto r = render::createHeadlessRenderer(640, 1136, fixtures());
  Picture p = frame(*r, *stage, m, "transforms");
  // Inside the box, near its corners and in its middle.
  const Point inside[] = {{40, 20}, {6, 6}, {74, 34}, {6, 34}, {74, 6}};
  for (Point l : inside) {
    Point c = box->localToContent(l.x, l.y);
    EXPECT_TRUE(near(p.atContent(m, c.x, c.y), {255, 0, 255})) << l.x << "," << l.y;
  }
  const Point outside[] = {{-6, 20}, {86, 20}, {40, -6}, {40, 46}};
  for (Point l : outside) {
    Point c = box->localToContent(l.x, l.y);
    EXPECT_TRUE(near(p.atContent(m, c.x, c.y), {0, 0, 0})) << l.x << "," << l.y;
  }
}

TEST(Visibility, InvisibleObjectsDrawNothingEvenWhenHitTestable) {
  auto stage = makeStage();
  auto hidden = newRect(stage, 80, 100, 100, 100);
  hidden->isVisible = false;
  hidden->isHitTestable = true;
  auto clear = newRect(stage, 240, 100, 100, 100);
  clear->alpha = 0;
  clear->isHitTestable = true;
  auto group = newGroup(stage);
  group->isVisible = false;
  newRect(group, 160, 400, 100, 100);
  auto faded = newRect(stage, 160, 300, 60, 60);
  faded->alpha = 0.5;
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, fixtures());
  Picture p = frame(*r, *stage, m, "visibility");
  EXPECT_TRUE(near(p.atContent(m, 80, 100), {0, 0, 0}));
  EXPECT_TRUE(near(p.atContent(m, 240, 100), {0, 0, 0}));
  EXPECT_TRUE(near(p.atContent(m, 160, 400), {0, 0, 0}));
  EXPECT_TRUE(near(p.atContent(m, 160, 300), {128, 128, 128}, 3));
}

// A background drawn first over the whole output is drawn as the frame's clear colour: the
// pixels are the ones drawing it would give, up to the output's edges, and a background that
// leaves anything uncovered, shows what is under it or has a stroke is drawn as it is.
TEST(Backgrounds, FirstOpaqueRectangleGivesThePixelsOfDrawingIt) {
  struct Case {
    const char* name;
    std::function<void(const DisplayObjectPtr&)> build;
    std::vector<std::tuple<int, int, Rgb>> probes;  // output pixels and their colour
  };
  auto background = [](const DisplayObjectPtr& parent, double x, double y, double w, double h) {
    auto bg = newRect(parent, x, y, w, h);
    bg->anchorX = bg->anchorY = 0;
    bg->fill = {0.2f, 0.4f, 0.6f, 1};
    return bg;
  };
  const Rgb bg{51, 102, 153};
  const std::vector<Case> cases = {
      {"covers the output",
       [&](const DisplayObjectPtr& s) {
         background(s, 0, 0, 320, 568);
         newCircle(s, 160, 284, 20)->fill = {1, 1, 1, 1};
       },
       {{0, 0, bg},
        {319, 567, bg},
        {160, 0, bg},
        {0, 284, bg},
        {319, 284, bg},
        {160, 567, bg},
        {160, 284, {255, 255, 255}}}},
      {"inside an empty group and a group",
       [&](const DisplayObjectPtr& s) {
         newGroup(s);
         auto g = newGroup(s);
         g->x = -10, g->y = -10;
         background(g, 0, 0, 340, 588);
       },
       {{0, 0, bg}, {319, 567, bg}}},
      {"leaves a strip at the left",
       [&](const DisplayObjectPtr& s) { background(s, 4, 0, 316, 568); },
       {{1, 200, {0, 0, 0}}, {10, 200, bg}, {300, 500, bg}}},
      {"translucent",
       [&](const DisplayObjectPtr& s) { background(s, 0, 0, 320, 568)->alpha = 0.5; },
       {{0, 0, {26, 51, 77}}, {160, 284, {26, 51, 77}}}},
      {"turned about its centre",
       [&](const DisplayObjectPtr& s) {
         auto r = background(s, 0, 0, 320, 568);
         r->anchorX = r->anchorY = 0.5;
         r->x = 160, r->y = 284, r->rotation = 5;
       },
       {{0, 0, {0, 0, 0}}, {319, 567, {0, 0, 0}}, {160, 284, bg}}},
      {"stroked",
       [&](const DisplayObjectPtr& s) {
         auto r = background(s, 0, 0, 320, 568);
         r->stroke = {1, 0, 0, 1};
         r->strokeWidth = 4;
       },
       {{0, 200, {255, 0, 0}}, {160, 284, bg}}},
      {"under a shape drawn before it",
       [&](const DisplayObjectPtr& s) {
         newCircle(s, 160, 284, 20)->fill = {1, 1, 1, 1};
         background(s, 0, 0, 320, 568);
       },
       {{160, 284, bg}}},
  };
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, fixtures());
  ASSERT_TRUE(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stage = makeStage();
    c.build(stage);
    Picture p = frame(*r, *stage, m, "background");
    for (const auto& [x, y, want] : c.probes) {
      EXPECT_TRUE(near(p.at(x, y), want, 2)) << x << "," << y << ": " << str(p.at(x, y)) << " want " << str(want);
    }
  }
}

// Round shapes get the fewest segments (a multiple of 8) whose chords stay within a quarter
// pixel of the true outline.
TEST(Shapes, CircleSegmentsKeepChordsWithinAQuarterPixel) {
  const double kPi = 3.14159265358979323846;
  auto chordError = [&](double radius, int segments) { return radius * (1 - std::cos(kPi / segments)); };
  for (double radius : {3.0, 12.0, 30.0, 101.25, 223.0, 1500.0}) {
    SCOPED_TRACE(radius);
    const int n = render::circleSegments(radius);
    EXPECT_EQ(n % 8, 0);
    EXPECT_LE(chordError(radius, n), 0.25);
    if (n > 8 && n < 512) {
      EXPECT_GT(chordError(radius, n - 8), 0.25);
    }
  }
}

// A mask's fully open part: every pixel within two of it lets everything through, however the
// mask's soft edge and a bite out of it fall, and it reaches most of the way to the edge.
TEST(Masks, OpenPartHoldsOnlyFullyOpenPixels) {
  render::Luminance lum;
  lum.width = 120, lum.height = 100;
  lum.values.resize(static_cast<size_t>(lum.width) * lum.height);
  auto ramp = [](double d) { return static_cast<uint8_t>(std::clamp(d * 128 + 128, 0.0, 255.0)); };
  for (int y = 0; y < lum.height; ++y) {
    for (int x = 0; x < lum.width; ++x) {
      // A soft disk of radius 40 with a soft bite of radius 15 out of its left side.
      const double disk = 40 - std::hypot(x + 0.5 - 60, y + 0.5 - 50);
      const double bite = std::hypot(x + 0.5 - 25, y + 0.5 - 50) - 15;
      lum.values[static_cast<size_t>(y) * lum.width + x] = std::min(ramp(disk), ramp(bite));
    }
  }
  const std::vector<Point> open = render::opaqueOf(lum);
  ASSERT_GE(open.size(), 3u);
  auto distance = [&](Point p) {  // from the convex polygon (0 inside)
    double worst = -1e9;
    double area = 0;
    for (size_t i = 0; i < open.size(); ++i) {
      const Point a = open[i], b = open[(i + 1) % open.size()];
      area += a.x * b.y - b.x * a.y;
    }
    for (size_t i = 0; i < open.size(); ++i) {
      const Point a = open[i], b = open[(i + 1) % open.size()];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      const double out = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len * (area > 0 ? -1 : 1);
      worst = std::max(worst, out);
    }
    return worst;
  };
  int inside = 0, shut = 0;
  for (int y = 0; y < lum.height; ++y) {
    for (int x = 0; x < lum.width; ++x) {
      const double d = distance({x + 0.5, y + 0.5});
      shut += d <= 2 && lum.values[static_cast<size_t>(y) * lum.width + x] != 255;
      inside += d <= 0;
    }
  }
  EXPECT_EQ(shut, 0);
  EXPECT_GT(inside, 2500);  // of some 4,300 open pixels right of the bite
  // A mask with nothing fully open has no such part.
  std::fill(lum.values.begin(), lum.values.end(), 200);
  EXPECT_TRUE(render::opaqueOf(lum).empty());
}

// The ring between two convex outlines covers the outer less the inner exactly once, and meets
// the inner at its own corners.
TEST(Masks, RingBetweenOutlinesCoversTheOuterLessTheInnerOnce) {
  using render::Polygon;
  const Polygon outer = render::sdl::regularPolygon({3, -2}, 10, 37);
  for (const Polygon& inner : {render::sdl::regularPolygon({4, -1}, 6, 7), Polygon{{-1, -5}, {8, -4}, {6, 3}}}) {
    const render::sdl::Ring ring = render::sdl::ringBetween(outer, inner);
    ASSERT_FALSE(ring.indices.empty());
    double covered = 0;
    for (size_t i = 0; i < ring.indices.size(); i += 3) {
      const Point a = ring.points[ring.indices[i]], b = ring.points[ring.indices[i + 1]];
      const Point c = ring.points[ring.indices[i + 2]];
      covered += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    const double want = (std::abs(render::sdl::doubleArea(outer)) - std::abs(render::sdl::doubleArea(inner))) / 2;
    EXPECT_NEAR(covered, want, 1e-9 * want);
    for (size_t k = 0; k < inner.size(); ++k) {  // the inner corners come first, as they are
      EXPECT_TRUE(std::find_if(ring.points.begin(), ring.points.begin() + inner.size(), [&](const Point& p) {
                    return p.x == inner[k].x && p.y == inner[k].y;
                  }) != ring.points.begin() + inner.size());
    }
  }
  // An inner outline reaching out of the outer one has no ring.
  EXPECT_TRUE(render::sdl::ringBetween(outer, render::sdl::regularPolygon({3, -2}, 11, 5)).indices.empty());
}

// Convex outlines are apart when an edge of either has the other on its far side, whatever their
// windings; touching is apart, any shared inside is not.
TEST(Masks, ConvexOutlinesAreApartOnlyWithoutSharedInside) {
  using render::Polygon;
  const Polygon square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const Polygon wedge{{0, 0}, {10, 0}, {8.66, 5}};
  auto reversed = [](Polygon p) { return Polygon(p.rbegin(), p.rend()); };
  auto moved = [](Polygon p, double dx, double dy) {
    for (Point& v : p) v.x += dx, v.y += dy;
    return p;
  };
  const struct {
    const char* what;
    Polygon a, b;
    bool apart;
  } cases[] = {
      {"far apart", square, moved(square, 10, 10), true},
      {"boxes meet, a diagonal gap", Polygon{{0, 0}, {4, 0}, {0, 4}}, Polygon{{4.5, 1}, {4.5, 4.5}, {1, 4.5}}, true},
      {"sharing an edge", square, moved(square, 4, 0), true},
      {"overlapping a little", square, moved(square, 3.9, 1), false},
      {"one inside the other", square, Polygon{{1, 1}, {2, 1}, {2, 2}}, false},
      {"a wedge's neighbour across its slanted edge", wedge, Polygon{{0, 0}, {8.66, 5}, {5, 8.66}}, true},
      {"the neighbour reaching over that edge", wedge, Polygon{{0, 0}, {8.8, 4.7}, {5, 8.66}}, false},
  };
  auto apart = [](const Polygon& a, const Polygon& b) {
    return render::sdl::apart(render::sdl::Outline(a), render::sdl::Outline(b));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(apart(c.a, c.b), c.apart);
    EXPECT_EQ(apart(c.b, c.a), c.apart);
    EXPECT_EQ(apart(reversed(c.a), c.b), c.apart);
    EXPECT_EQ(apart(c.a, reversed(c.b)), c.apart);
  }
  // An outline without area separates nothing by its own edges.
  EXPECT_FALSE(apart(Polygon{{1, 1}, {3, 3}, {2, 2}}, square));
}

// The composed picture is kept while only the object moves and rebuilt when the mask moves or
// the masked content changes.
TEST(Masks, RecomposedOnlyWhenMaskOrContentChanges) {
  auto stage = makeStage();
  auto pie = newGroup(stage);
  pie->x = 160, pie->y = 284;
  auto picture = newImageRect(pie, "images/quadrants.png", 120, 120);
  pie->mask = Mask{"masks/slice.png"};
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, fixtures());

  Picture p = frame(*r, *stage, m, "mask_1");
  EXPECT_EQ(r->stats().maskCompositions, 1u);
  EXPECT_TRUE(near(p.atContent(m, 185, 259), {40, 200, 60}));  // top-right quarter shows
  EXPECT_TRUE(near(p.atContent(m, 135, 259), {0, 0, 0}));

  frame(*r, *stage, m, "mask_2");
  EXPECT_EQ(r->stats().maskCompositions, 1u);

  pie->x = 100, pie->rotation = 90, pie->alpha = 0.999;  // the slice turns with the object
  p = frame(*r, *stage, m, "mask_3");
  EXPECT_EQ(r->stats().maskCompositions, 1u);
  // Turned clockwise, the top-right quarter now lies bottom-right.
  EXPECT_TRUE(near(p.atContent(m, 125, 309), {40, 200, 60}));
  EXPECT_TRUE(near(p.atContent(m, 125, 259), {0, 0, 0}));

  pie->rotation = 0;
  pie->mask->x = -60;  // the slice moves left over the picture: now the top-left quarter shows
  p = frame(*r, *stage, m, "mask_4");
  EXPECT_EQ(r->stats().maskCompositions, 2u);
  EXPECT_TRUE(near(p.atContent(m, 75, 259), {230, 40, 40}));
  EXPECT_TRUE(near(p.atContent(m, 125, 259), {0, 0, 0}));

  picture->fill = {0, 0, 0, 1};  // a child changed
  p = frame(*r, *stage, m, "mask_5");
  EXPECT_EQ(r->stats().maskCompositions, 3u);
  EXPECT_TRUE(near(p.atContent(m, 75, 259), {0, 0, 0}));
}

// A composite reaches only as far as its mask lets anything through: a quarter slice's is about
// a quarter of a whole disk's, wherever the slice is turned, and shows the same pixels.
TEST(Masks, CompositeCoversOnlyWhatTheMaskLetsThrough) {
  auto m = metrics(320, 568);
  auto compositeBytes = [&](const char* mask, double scale, double rotation, Picture* shown) {
    auto stage = makeStage();
    auto r = render::createHeadlessRenderer(320, 568, fixtures());
    auto pie = newGroup(stage);
    pie->x = 160, pie->y = 284;
    newImageRect(pie, "images/quadrants.png", 120, 120);
    frame(*r, *stage, m, "composite_area_plain");
    const uint64_t before = r->stats().textureBytes;
    pie->mask = Mask{mask, 0, 0, scale, scale, rotation};
    Picture p = frame(*r, *stage, m, "composite_area_masked");
    if (shown) *shown = p;
    EXPECT_EQ(r->stats().maskCompositions, 1u);
    // Besides the composite, the composition's own context holds the picture's 64 x 64 texels.
    return r->stats().textureBytes - before - 64u * 64u * 4u;
  };
  // Both masks are as wide as the picture: the disk's composite covers all of it.
  const uint64_t disk = compositeBytes("masks/disk.png", 2, 0, nullptr);
  Picture upright, turned;
  const uint64_t slice = compositeBytes("masks/slice.png", 1, 0, &upright);
  const uint64_t turnedSlice = compositeBytes("masks/slice.png", 1, 90, &turned);
  EXPECT_GT(slice, 0u);
  EXPECT_LT(slice, disk * 35 / 100);
  EXPECT_LT(turnedSlice, disk * 35 / 100);
  // The top-right quarter shows, and the turned one lies bottom-right, as the whole area would.
  EXPECT_TRUE(near(upright.atContent(m, 185, 259), {40, 200, 60}));
  EXPECT_TRUE(near(upright.atContent(m, 135, 259), {0, 0, 0}));
  EXPECT_TRUE(near(turned.atContent(m, 185, 309), {240, 210, 30}));
  EXPECT_TRUE(near(turned.atContent(m, 185, 259), {0, 0, 0}));
}

// A masked object wider than the largest texture side is composed at a lower scale, and its
// composite still covers all of it: here only the band's far end is on the screen.
TEST(Masks, ACompositeLargerThanATextureStillCoversItsObject) {
  auto stage = makeStage();
  auto band = newGroup(stage);
  band->x = 160 - 2900, band->y = 284;
  newRect(band, 0, 0, 6000, 40)->fill = {0.9, 0.2, 0.2, 1};
  band->mask = Mask{"masks/disk.png", 0, 0, 250, 250};  // a disk over all of the band
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, fixtures());
  Picture p = frame(*r, *stage, m, "mask_wide");
  EXPECT_EQ(r->stats().maskCompositions, 1u);
  for (double x : {5.0, 160.0, 250.0}) {
    EXPECT_TRUE(near(p.atContent(m, x, 284), {230, 51, 51})) << x << ": " << str(p.atContent(m, x, 284));
  }
  EXPECT_TRUE(near(p.atContent(m, 290, 284), {0, 0, 0}));  // past the band's end
  EXPECT_TRUE(near(p.atContent(m, 160, 250), {0, 0, 0}));  // above it
}

// The figures follow what the renderer holds: a picture's texture and pixels, then a composed
// mask on top; everything together stays within the budget.
TEST(TextureMemory, CountsWhatTheCachesHold) {
  auto stage = makeStage();
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, fixtures());
  frame(*r, *stage, m, "texture_bytes_empty");
  EXPECT_EQ(r->stats().textureBytes, 0u);
  EXPECT_EQ(r->stats().heldBytes, 0u);
  EXPECT_GE(r->stats().budgetBytes, 3u * 320 * 568 * 4) << "a few full screens";

  newImageRect(stage, "images/quadrants.png", 64, 64)->x = 60;
  frame(*r, *stage, m, "texture_bytes_picture");
  const uint64_t picture = r->stats().textureBytes;
  EXPECT_EQ(picture, 64u * 64u * 4u);
  EXPECT_GE(r->stats().heldBytes, 2 * picture) << "its texture and its decoded pixels";

  auto pie = newGroup(stage);
  pie->x = 160, pie->y = 284;
  newImageRect(pie, "images/quadrants.png", 120, 120);
  pie->mask = Mask{"masks/slice.png"};
  frame(*r, *stage, m, "texture_bytes_masked");
  EXPECT_GT(r->stats().textureBytes, 2 * picture);  // the picture again where masks are drawn, and the composite
  EXPECT_LE(r->stats().heldBytes, r->stats().budgetBytes);
}

// Past its budget the renderer lets go of what was drawn longest ago; what every frame draws
// stays, and what was let go draws as before when it comes back.
TEST(TextureMemory, LeastRecentlyDrawnGoesFirstAndComesBack) {
  auto stage = makeStage();
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, fixtures());
  newImageRect(stage, "images/quadrants.png", 64, 64)->x = 40;
  auto pie = newGroup(stage);
  pie->x = 180, pie->y = 284;
  newImageRect(pie, "images/quadrants.png", 280, 280);
  pie->mask = Mask{"masks/slice.png", 0, 0, 2.2, 2.2};
  Picture before = frame(*r, *stage, m, "budget_first");
  const uint64_t budget = r->stats().budgetBytes;
  uint64_t composites = 0, over = 0;
  for (int i = 1; i <= 80; ++i) {
    pie->mask->rotation = i;  // a new picture every frame (its size follows the turned slice)
    r->drawFrame(*stage, m);
    over += r->stats().heldBytes > r->stats().budgetBytes;
    composites += r->stats().heldBytes > budget / 2;
  }
  EXPECT_EQ(r->stats().maskCompositions, 81u);
  EXPECT_EQ(over, 0u) << "frames that left more held than their budget";
  EXPECT_GT(composites, 0u) << "the budget was reached";
  pie->mask->rotation = 0;
  Picture after = frame(*r, *stage, m, "budget_again");
  EXPECT_EQ(r->stats().maskCompositions, 82u) << "the first composite was let go";
  EXPECT_EQ(after.argb, before.argb);
}

// A picture file that declares a size past the limits is refused before it is decoded: one log
// line names it, it draws nothing, and what follows draws.
TEST(Images, OversizedPictureIsRefusedBeforeDecoding) {
  const std::string dir = outputDir() + "/oversized";
  std::filesystem::create_directories(dir + "/images");
  std::filesystem::copy_file(fixtures() + "/images/quadrants.png", dir + "/images/quadrants.png",
                             std::filesystem::copy_options::overwrite_existing);
  {
    // A PNG header declaring 16000 x 16000 pixels, and a scrap of data.
    const unsigned char png[] = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0,   0,   13, 'I', 'H', 'D',
                                 'R',  0,    0,    0x3e, 0x80, 0,    0,    0x3e, 0x80, 8,   6,   0,  0,   0,   0x12,
                                 0x34, 0x56, 0x78, 0,    0,    0,    0,    'I',  'D',  'A', 'T', 0,  0,   0,   0};
    std::ofstream out(dir + "/images/huge.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png), sizeof png);
  }
  auto stage = makeStage();
  auto huge = newImageRect(stage, "images/huge.png", 200, 200);
  huge->x = 100, huge->y = 284;
  auto after = newImageRect(stage, "images/quadrants.png", 64, 64);
  after->x = 260, after->y = 284;
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, dir);
  testing::internal::CaptureStderr();
  Picture p = frame(*r, *stage, m, "oversized");
  frame(*r, *stage, m, "oversized");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r->missingFiles(), std::vector<std::string>{"images/huge.png"});
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("images/huge.png"), std::string::npos) << log;
  EXPECT_NE(log.find("16000"), std::string::npos) << log;
  EXPECT_LT(r->stats().heldBytes, 1u << 20) << "nothing of its size was made";
  EXPECT_TRUE(near(p.atContent(m, 100, 284), {0, 0, 0}));
  EXPECT_TRUE(near(p.atContent(m, 260 - 16, 284 - 16), {230, 40, 40}));
}

TEST(MissingFiles, RecordedOnceEachAndDrawNothing) {
  auto stage = makeStage();
  newImageRect(stage, "images/absent.png", 100, 100)->x = 100;
  newImageRect(stage, "images/absent.png", 50, 50)->x = 200;
  auto masked = newRect(stage, 160, 400, 100, 100);
  masked->mask = Mask{"masks/absent.png"};
  auto r = render::createHeadlessRenderer(320, 568, fixtures());
  auto m = metrics(320, 568);
  frame(*r, *stage, m, "missing_1");
  Picture p = frame(*r, *stage, m, "missing_2");
  EXPECT_EQ(r->missingFiles(), (std::vector<std::string>{"images/absent.png", "masks/absent.png"}));
  EXPECT_TRUE(near(p.atContent(m, 160, 400), {0, 0, 0}));
}

// A file that comes after it was found missing (a browser page fetches some of its files after
// the game has started) shows once the renderer hears it may be there, masked or not, exactly as
// if it had been there from the start.
TEST(MissingFiles, ArrivingLaterShowAsIfTheyHadBeenThere) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zv-late-files-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "images");
  fs::copy(fixtures() + "/masks", dir / "masks", fs::copy_options::recursive);
  auto stage = makeStage();
  newImageRect(stage, "images/late.png", 100, 100)->x = 80;
  auto pie = newGroup(stage);
  pie->x = 200, pie->y = 380;
  newImageRect(pie, "images/late.png", 160, 160);
  pie->mask = Mask{"masks/slice.png"};
  auto m = metrics(320, 568);

  auto r = render::createHeadlessRenderer(320, 568, dir.string());
  testing::internal::CaptureStderr();
  const Picture without = frame(*r, *stage, m, "late_without");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(r->missingFiles(), std::vector<std::string>{"images/late.png"});
  fs::copy_file(fixtures() + "/images/quadrants.png", dir / "images/late.png");
  r->picturesArrived();
  const Picture with = frame(*r, *stage, m, "late_with");
  EXPECT_TRUE(r->missingFiles().empty());

  auto fresh = render::createHeadlessRenderer(320, 568, dir.string());
  const Picture reference = frame(*fresh, *stage, m, "late_reference");
  EXPECT_NE(without.argb, reference.argb);
  EXPECT_EQ(with.argb, reference.argb);
  fs::remove_all(dir);
}

TEST(Capture, CapturedFrameDrawsAsAPicture) {
  auto stage = makeStage();
  auto top = newRect(stage, 160, 142, 320, 284);
  top->fill = {1, 0, 0, 1};
  auto bottom = newRect(stage, 160, 426, 320, 284);
  bottom->fill = {0, 0, 1, 1};
  auto m = metrics(640, 1136);
  auto r = render::createHeadlessRenderer(640, 1136, fixtures());
  std::string first = r->captureScreen(*stage, m);
  std::string second = r->captureScreen(*stage, m);
  EXPECT_EQ(first.rfind("capture:", 0), 0u);
  EXPECT_NE(first, second);

  stage->removeAllChildren();
  auto shot = newImageRect(stage, first, 160, 284);  // the whole screen at half size
  shot->x = 160, shot->y = 284, shot->rotation = 180;
  Picture p = frame(*r, *stage, m, "capture");
  // Upside down: the red half is now below the centre.
  EXPECT_TRUE(near(p.atContent(m, 160, 284 + 70), {255, 0, 0}));
  EXPECT_TRUE(near(p.atContent(m, 160, 284 - 70), {0, 0, 255}));
  EXPECT_TRUE(near(p.atContent(m, 160, 284 + 160), {0, 0, 0}));
  EXPECT_TRUE(r->missingFiles().empty());
}

// A capture is let go once the tree no longer holds an Image naming it (shown or not); one the
// tree has not held yet waits for the screen it is made for.
TEST(Capture, LetGoOnceTheTreeNoLongerNamesIt) {
  auto stage = makeStage();
  auto red = newRect(stage, 160, 284, 320, 568);
  red->fill = {1, 0, 0, 1};
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, fixtures());
  const std::string shown = r->captureScreen(*stage, m);
  const std::string waiting = r->captureScreen(*stage, m);
  stage->removeAllChildren();
  auto left = newImageRect(stage, shown, 160, 568);
  left->x = 80, left->y = 284;
  for (int i = 0; i < 5; ++i) r->drawFrame(*stage, m);
  left->isVisible = false;  // hidden, still named: kept
  r->drawFrame(*stage, m);
  left->isVisible = true;
  Picture p = frame(*r, *stage, m, "captures");
  EXPECT_TRUE(near(p.atContent(m, 80, 284), {255, 0, 0})) << "a capture in use stays";
  const uint64_t held = r->stats().heldBytes;

  left->removeSelf();
  r->drawFrame(*stage, m);
  EXPECT_LE(r->stats().heldBytes + 320 * 568 * 4, held) << "its pixels are let go";
  for (const auto& [name, x] : {std::pair{shown, 80.0}, std::pair{waiting, 240.0}}) {
    auto again = newImageRect(stage, name, 160, 568);
    again->x = x, again->y = 284;
  }
  p = frame(*r, *stage, m, "captures_after");
  EXPECT_TRUE(near(p.atContent(m, 80, 284), {0, 0, 0})) << "the capture let go draws nothing";
  EXPECT_TRUE(near(p.atContent(m, 240, 284), {255, 0, 0})) << "the one never shown waited";
}

// A capture is the only copy of the screen it shows: the memory budget never lets it go, however
// much else comes and goes before its screen shows it; one whose screen never comes goes after a
// while.
TEST(Capture, OutlastsTheBudgetUntilShownAndGoesWhenNeverShown) {
  auto stage = makeStage();
  auto red = newRect(stage, 160, 284, 320, 568);
  red->fill = {1, 0, 0, 1};
  auto m = metrics(320, 568);
  auto r = render::createHeadlessRenderer(320, 568, fixtures());
  const std::string kept = r->captureScreen(*stage, m);
  stage->removeAllChildren();
  auto pie = newGroup(stage);
  pie->x = 160, pie->y = 284;
  newImageRect(pie, "images/quadrants.png", 280, 280);
  pie->mask = Mask{"masks/slice.png", 0, 0, 2.2, 2.2};
  uint64_t over = 0;
  for (int i = 1; i <= 80; ++i) {
    pie->mask->rotation = i;  // a new composite every frame: far more than the budget holds
    r->drawFrame(*stage, m);
    over += r->stats().heldBytes > r->stats().budgetBytes;
  }
  EXPECT_EQ(over, 0u);
  stage->removeAllChildren();
  auto shown = newImageRect(stage, kept, 320, 568);
  shown->x = 160, shown->y = 284;
  Picture p = frame(*r, *stage, m, "capture_past_budget");
  EXPECT_TRUE(near(p.atContent(m, 160, 284), {255, 0, 0})) << "the capture outlasted the budget";

  stage->removeAllChildren();
  const std::string unseen = r->captureScreen(*stage, m);
  for (int i = 0; i < 1801; ++i) r->drawFrame(*stage, m);
  auto late = newImageRect(stage, unseen, 320, 568);
  late->x = 160, late->y = 284;
  red = newRect(stage, 160, 284, 320, 568);
  red->fill = {1, 0, 0, 1};
  red->alpha = 0.5;  // under the capture, were it still there
  red->toBack();
  p = frame(*r, *stage, m, "capture_never_shown");
  EXPECT_TRUE(near(p.atContent(m, 160, 284), {128, 0, 0})) << "the capture never shown went";
}

TEST(Images, VariantFollowsContentScale) {
  auto stage = makeStage();
  auto picture = newImageRect(stage, "images/variant.png", 100, 100);
  picture->x = 160, picture->y = 284;
  const struct {
    int w, h;
    Rgb topLeft;  // the plain picture's top half is red, the "@640" one magenta
  } cases[] = {{320, 568, {255, 0, 255}}, {640, 1136, {255, 0, 255}}, {1080, 1920, {230, 40, 40}}};
  for (const auto& c : cases) {
    auto m = metrics(c.w, c.h);
    auto r = render::createHeadlessRenderer(c.w, c.h, fixtures());
    Picture p = frame(*r, *stage, m, "variant");
    Rgb at = p.atContent(m, 140, 264);
    EXPECT_TRUE(near(at, c.topLeft)) << c.w << ": " << str(at);
  }
}

// A picture decoded ahead of need draws as one the renderer decodes itself; a missing one is
// still reported; one no renderer draws is let go with the preloads (the leak check would say).
TEST(Images, PreloadedPicturesDrawAsDecodedOnes) {
  auto stage = makeStage();
  auto picture = newImageRect(stage, "images/quadrants.png", 200, 200);
  picture->x = 160, picture->y = 284;
  newImageRect(stage, "images/absent.png", 50, 50)->x = 60;
  auto m = metrics(320, 568);
  Picture decoded, preloaded;
  {
    auto r = render::createHeadlessRenderer(320, 568, fixtures());
    decoded = frame(*r, *stage, m, "decoded");
  }
  auto preloads = std::make_shared<render::PicturePreloads>();
  for (const char* name : {"images/quadrants.png", "images/absent.png", "images/quadrants.png", "images/variant.png"}) {
    preloads->start(fixtures(), name);
  }
  auto r = render::createHeadlessRenderer(320, 568, fixtures(), preloads);
  preloaded = frame(*r, *stage, m, "preloaded");
  ASSERT_GT(decoded.width, 0);
  EXPECT_EQ(preloaded.argb, decoded.argb);
  EXPECT_FALSE(near(preloaded.atContent(m, 160, 284), {0, 0, 0})) << "the picture shows";
  EXPECT_EQ(r->missingFiles(), std::vector<std::string>{"images/absent.png"});
}

TEST(Text, MeasuredInContentUnitsWithWrapping) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  auto fonts = render::createFontMeasurer(fixtures());
  auto one = newText(fonts, nullptr, "Hello there", 0, 0, "SourceSansPro-Regular", 20);
  auto big = newText(fonts, nullptr, "Hello there", 0, 0, "SourceSansPro-Regular", 40);
  Point a = measureText(*one), b = measureText(*big);
  EXPECT_GT(a.x, 40);
  EXPECT_LT(a.x, 200);
  EXPECT_NEAR(b.x / a.x, 2.0, 0.1);
  EXPECT_NEAR(b.y / a.y, 2.0, 0.1);

  auto wrapped = newText(fonts, nullptr, "Hello there Hello there Hello there", 0, 0, "SourceSansPro-Regular", 20, 100);
  Point c = measureText(*wrapped);
  EXPECT_DOUBLE_EQ(c.x, 100);
  EXPECT_GT(c.y, 2.5 * a.y);
  auto lines = newText(fonts, nullptr, "Hello\nthere", 0, 0, "SourceSansPro-Regular", 20);
  Point d = measureText(*lines);
  EXPECT_LT(d.x, a.x);
  EXPECT_GT(d.y, 1.8 * a.y);
}

// Each application measures with the fonts of its own resource tree: making a second one with
// other fonts changes nothing for the texts of the first.
TEST(Text, EachRuntimeMeasuresWithItsOwnFonts) {
  const std::string realFonts = ZV_RESOURCE_DIR;  // the game's resource tree, with its fonts
  const auto emptyTree = std::filesystem::temp_directory_path() / ("zv-no-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(emptyTree);
  RuntimeOptions withFonts, withoutFonts;
  withFonts.resourceDir = realFonts;
  withoutFonts.resourceDir = emptyTree.string();
  withFonts.documentsDir = withoutFonts.documentsDir = emptyTree.string();
  Runtime first(withFonts);
  auto text = newText(first.textMeasurer(), nullptr, "WWWWW", 0, 0, "SourceSansPro-Regular", 20);
  text->measuredW = -1;  // no cached size: each measureText below asks the measurer again
  const Point alone = measureText(*text);
  render::TextLayout layout;
  render::FontLibrary fonts(realFonts);
  ASSERT_TRUE(render::layoutText(fonts, *text, layout));
  EXPECT_DOUBLE_EQ(alone.x, layout.width) << "measured as the renderer lays it out";
  EXPECT_NE(alone.x, 5 * 20 * 0.5) << "not the fixed-advance estimate";

  Runtime second(withoutFonts);
  auto other = newText(second.textMeasurer(), nullptr, "WWWWW", 0, 0, "SourceSansPro-Regular", 20);
  text->measuredW = -1;
  EXPECT_DOUBLE_EQ(measureText(*text).x, alone.x);
  EXPECT_NE(measureText(*other).x, alone.x) << "the second tree has no SourceSansPro";
  std::filesystem::remove_all(emptyTree);
}

// Every size of a font is drawn from one open face: sized again and again (measuring at one size,
// rasterising at another, as texts are), it lays out and rasterises each size byte for byte as a
// library that opened the file at that size.
TEST(Text, OneFaceDrawsEverySizeAsAFreshlyOpenedOne) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  render::FontLibrary moving(fixtures());
  const std::string path = moving.resolve("SourceSansPro-Regular");
  auto text = newText(nullptr, nullptr, "Hello there, Wjg fi 0123", 0, 0, "SourceSansPro-Regular", 12, 90);
  auto pixelsOf = [](SDL_Surface* s) {
    std::vector<uint8_t> bytes;
    if (!s) return bytes;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
      bytes.insert(bytes.end(), row, row + s->w * 4);
    }
    bytes.push_back(static_cast<uint8_t>(s->w)), bytes.push_back(static_cast<uint8_t>(s->h));
    SDL_FreeSurface(s);
    return bytes;
  };
  for (int px : {7, 13, 24, 41, 80, 13, 160}) {
    for (double fontSize : {9.0, 12.0, 25.5}) {
      text->fontSize = fontSize;
      render::FontLibrary fresh(fixtures());
      render::TextLayout want, got;
      ASSERT_TRUE(render::layoutText(fresh, *text, want));
      const std::vector<uint8_t> wantPixels = pixelsOf(render::rasterizeText(fresh, *text, want, px));
      ASSERT_TRUE(render::layoutText(moving, *text, got));
      EXPECT_EQ(got.lines, want.lines) << px << " px, font size " << fontSize;
      EXPECT_DOUBLE_EQ(got.width, want.width);
      EXPECT_DOUBLE_EQ(got.height, want.height);
      EXPECT_EQ(pixelsOf(render::rasterizeText(moving, *text, got, px)), wantPixels)
          << px << " px, font size " << fontSize;
    }
  }
  EXPECT_EQ(moving.openFiles(), 1u) << "one face for every size";
  EXPECT_EQ(moving.open(path, 0), moving.open(path, 300)) << "the same face at any size";
}

// Past a few font files the least recently used one is closed; opened again, it measures as
// before, and the one in use throughout stays open.
TEST(Text, OnlyTheRecentlyUsedFontFilesStayOpen) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  const auto tree = std::filesystem::temp_directory_path() / ("zv-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(tree / "fonts");
  const std::string source = render::FontLibrary(fixtures()).resolve("SourceSansPro-Regular");
  const size_t files = render::FontLibrary::kMaxOpenFiles + 3;
  for (size_t i = 0; i < files; ++i) {
    std::filesystem::copy_file(source, tree / "fonts" / ("face" + std::to_string(i) + ".ttf"));
  }
  render::FontLibrary fonts(tree.string());
  auto text = newText(nullptr, nullptr, "Hello there", 0, 0, "face0", 10);
  render::TextLayout first;
  ASSERT_TRUE(render::layoutText(fonts, *text, first));
  TTF_Font* kept = nullptr;
  for (size_t i = 1; i < files; ++i) {
    ASSERT_NE(fonts.open(fonts.resolve("face" + std::to_string(i)), 20 + static_cast<int>(i)), nullptr);
    kept = fonts.open(fonts.resolve("face1"), 30);  // in use throughout: never the one closed
    EXPECT_LE(fonts.openFiles(), render::FontLibrary::kMaxOpenFiles);
  }
  EXPECT_EQ(fonts.openFiles(), render::FontLibrary::kMaxOpenFiles);
  EXPECT_EQ(fonts.open(fonts.resolve("face1"), 30), kept);
  render::TextLayout again;
  ASSERT_TRUE(render::layoutText(fonts, *text, again));  // face0 was closed: opened again
  EXPECT_EQ(again.lines, first.lines);
  EXPECT_DOUBLE_EQ(again.width, first.width);
  EXPECT_DOUBLE_EQ(again.height, first.height);
  std::filesystem::remove_all(tree);
}

// The measurers and renderers of one resource tree draw from one library while any of them
// holds it; another tree has its own.
TEST(Text, OneResourceTreeSharesOneFontLibrary) {
  auto a = render::FontLibrary::shared(fixtures());
  auto b = render::FontLibrary::shared(fixtures());
  EXPECT_EQ(a, b);
  auto other = render::FontLibrary::shared(fixtures() + "/images");
  EXPECT_NE(other, a);
  std::weak_ptr<render::FontLibrary> gone = other;
  other.reset();
  EXPECT_TRUE(gone.expired()) << "let go with its last holder";
  EXPECT_EQ(render::FontLibrary::shared(fixtures()), a);
}

}  // namespace

namespace {

// A window's first frame only starts decoding the pictures it meets (and composes no mask whose
// picture is not there yet); once they are decoded, the frames go on as a headless one would.
void startDecoding(render::Renderer& r, const DisplayObject& stage, const ScreenMetrics& m) {
  r.drawFrame(stage, m);
  EXPECT_EQ(r.stats().maskCompositions, 0u);
  EXPECT_TRUE(r.frameIncomplete());
  r.waitForPictures();
}

}  // namespace

// The window path (SDL's dummy video driver here: no GPU, so the software fallback on the
// window's surface) draws the same frame and reads it back for the screenshot.
TEST(Window, DrawsAndSavesAtTheDrawableSize) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 400, 568, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto r = render::createWindowRenderer(window, fixtures());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pixelWidth(), 400);
    EXPECT_EQ(r->pixelHeight(), 568);
    auto stage = makeStage();
    auto canvas = newRect(stage, 160, 284, 320, 568);
    canvas->fill = {0, 1, 0, 1};
    auto m = metrics(r->pixelWidth(), r->pixelHeight());
    Picture p = frame(*r, *stage, m, "window");
    r->present();
    ASSERT_EQ(p.width, 400);
    ASSERT_EQ(p.height, 568);
    EXPECT_TRUE(near(p.at(200, 284), {0, 255, 0})) << str(p.at(200, 284));
    EXPECT_TRUE(near(p.at(20, 284), {0, 0, 0}));  // the left gutter, nothing drawn there
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// In a window a masked object that grows into place (its parent scaled up from a tenth) and is
// then lifted a little past it composes once, and draws its picture at every size.
TEST(Window, AGrowingMaskedObjectComposesOnce) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto stage = makeStage();
    auto piece = newGroup(stage);
    piece->x = 160, piece->y = 284;
    auto pie = newGroup(piece);
    newImageRect(pie, "images/quadrants.png", 120, 120);
    pie->mask = Mask{"masks/slice.png"};
    auto r = render::createWindowRenderer(window, fixtures());
    ASSERT_TRUE(r);
    r->setCompositionBudgetMs(1e9);
    auto m = metrics(r->pixelWidth(), r->pixelHeight());
    piece->xScale = piece->yScale = 0.1;
    startDecoding(*r, *stage, m);
    for (int i = 1; i <= 10; ++i) {
      piece->xScale = piece->yScale = 0.1 * i;
      r->drawFrame(*stage, m);
    }
    Picture p = frame(*r, *stage, m, "grown");
    EXPECT_TRUE(near(p.atContent(m, 185, 259), {40, 200, 60})) << str(p.atContent(m, 185, 259));
    EXPECT_TRUE(near(p.atContent(m, 135, 259), {0, 0, 0}));
    for (double lifted : {1.05, 1.1, 1.15}) {
      pie->xScale = pie->yScale = lifted;
      r->drawFrame(*stage, m);
    }
    EXPECT_EQ(r->stats().maskCompositions, 1u);
    pie->xScale = pie->yScale = 1;
    p = frame(*r, *stage, m, "grown_again");
    EXPECT_TRUE(near(p.atContent(m, 185, 259), {40, 200, 60})) << str(p.atContent(m, 185, 259));
    EXPECT_EQ(r->stats().maskCompositions, 1u);
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A window's frame composes masks only within its budget (at least one a frame): the rest are
// left out, then composed in the next frames, until the frame is the one drawn all at once; a
// changed mask shows its previous picture meanwhile. A capture composes everything at once.
TEST(Window, MaskCompositionKeepsToItsBudgetAndCatchesUp) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto stage = makeStage();
    std::vector<DisplayObjectPtr> pies;
    for (int i = 0; i < 4; ++i) {
      auto pie = newGroup(stage);
      pie->x = 80 + 160 * (i % 2), pie->y = 140 + 280 * (i / 2);
      newImageRect(pie, "images/quadrants.png", 120, 120);
      // Four different pictures (equal ones would share one composite).
      pie->mask = Mask{"masks/slice.png", 0, 0, 1 - 0.01 * i, 1 - 0.01 * i};
      pies.push_back(pie);
    }
    auto m = metrics(320, 568);
    Picture whole;
    {
      auto unbounded = render::createWindowRenderer(window, fixtures(), false);
      ASSERT_TRUE(unbounded);
      unbounded->setCompositionBudgetMs(1e9);
      startDecoding(*unbounded, *stage, m);
      whole = frame(*unbounded, *stage, m, "budget_whole");
      EXPECT_EQ(unbounded->stats().maskCompositions, 4u);
      EXPECT_FALSE(unbounded->frameIncomplete());
    }
    auto r = render::createWindowRenderer(window, fixtures(), false);
    ASSERT_TRUE(r);
    r->setCompositionBudgetMs(0);
    startDecoding(*r, *stage, m);
    Picture p;
    for (uint64_t n = 1; n <= 4; ++n) {
      p = frame(*r, *stage, m, "budget");
      EXPECT_EQ(r->stats().maskCompositions, n);
      EXPECT_EQ(r->frameIncomplete(), n < 4) << n;
      // The pies come in the order they are drawn; the ones not yet composed are not drawn.
      EXPECT_EQ(near(p.atContent(m, 80 + 160 + 25, 140 + 280 - 25), {40, 200, 60}), n == 4) << n;
    }
    EXPECT_EQ(p.argb, whole.argb);
    frame(*r, *stage, m, "budget");
    EXPECT_EQ(r->stats().maskCompositions, 4u);
    EXPECT_FALSE(r->frameIncomplete());

    for (auto& pie : pies) pie->mask->x = -60;  // every slice moves: the top-left quarters show
    p = frame(*r, *stage, m, "budget_moved");
    EXPECT_TRUE(r->frameIncomplete());
    EXPECT_TRUE(near(p.atContent(m, 80 - 25, 140 - 25), {230, 40, 40})) << "the first is composed anew";
    EXPECT_TRUE(near(p.atContent(m, 240 + 25, 140 - 25), {40, 200, 60})) << "the second shows what it showed";
    r->captureScreen(*stage, m);
    EXPECT_EQ(r->stats().maskCompositions, 8u) << "a capture composes all that is left";
    EXPECT_FALSE(r->frameIncomplete());
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A preparation in a frame's step and the frame drawn after it compose within one budget: a new
// board prepared in the step that built it is not composed for twice over in that frame. The
// next preparation (a frame later) has a budget of its own.
TEST(Window, APreparationAndTheFrameDrawnAfterItShareOneBudget) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto stage = makeStage();
    auto board = newGroup(stage);
    for (int i = 0; i < 4; ++i) {
      auto pie = newGroup(board);
      pie->x = 80 + 160 * (i % 2), pie->y = 140 + 280 * (i / 2);
      newImageRect(pie, "images/quadrants.png", 120, 120);
      pie->mask = Mask{"masks/slice.png", 0, 0, 1 - 0.01 * i, 1 - 0.01 * i};
    }
    auto m = metrics(320, 568);
    auto r = render::createWindowRenderer(window, fixtures(), false);
    ASSERT_TRUE(r);
    r->setCompositionBudgetMs(0);  // one composition a frame
    startDecoding(*r, *stage, m);
    EXPECT_FALSE(r->prepare(*board));
    EXPECT_EQ(r->stats().maskCompositions, 1u);
    r->drawFrame(*stage, m);
    EXPECT_EQ(r->stats().maskCompositions, 1u) << "the frame composed again past the preparation's budget";
    EXPECT_TRUE(r->frameIncomplete());
    EXPECT_FALSE(r->prepare(*board));
    EXPECT_FALSE(r->prepare(*board));
    EXPECT_EQ(r->stats().maskCompositions, 3u) << "each preparation has a budget of its own";
    r->drawFrame(*stage, m);
    EXPECT_EQ(r->stats().maskCompositions, 3u);
    r->drawFrame(*stage, m);
    EXPECT_EQ(r->stats().maskCompositions, 4u) << "a frame with no preparation before it";
    EXPECT_TRUE(r->prepare(*board));
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Under an opaque rectangle over the whole output (a screen change's cover at full opacity)
// nothing shows: a window's frame neither composes the masks beneath it nor rasterises the texts
// there, and draws just the cover. Once the cover lets the screen through, both are made.
TEST(Window, NothingUnderAnOpaqueCoverIsComposedOrRasterised) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto fonts = render::createFontMeasurer(fixtures());
    auto stage = makeStage();
    auto screen = newGroup(stage);
    auto pie = newGroup(screen);
    pie->x = 160, pie->y = 140;
    newImageRect(pie, "images/quadrants.png", 120, 120);
    pie->mask = Mask{"masks/slice.png", 0, 0, 1, 1};
    newText(fonts, screen, "Zolvane 42", 160, 420, "SourceSansPro-Regular", 28);
    auto top = newGroup(stage);
    auto cover = newRect(top, 160, 284, 320, 568);
    cover->fill = {0.2, 0.4, 0.6, 1};
    auto m = metrics(320, 568);
    auto r = render::createWindowRenderer(window, fixtures(), false);
    ASSERT_TRUE(r);
    r->preload("images/quadrants.png", false);
    r->preload("masks/slice.png", true);
    r->waitForPictures();
    const Picture covered = frame(*r, *stage, m, "window_under_cover");
    EXPECT_EQ(r->stats().maskCompositions, 0u);
    EXPECT_FALSE(r->frameIncomplete());
    EXPECT_TRUE(near(covered.atContent(m, 160, 140), {51, 102, 153}));
    EXPECT_TRUE(near(covered.atContent(m, 160, 420), {51, 102, 153}));
    const uint64_t coverOnly = r->stats().textureBytes;

    struct Case {
      const char* what;
      std::function<void()> change;
    };
    for (const Case& c : {Case{"the cover a little transparent", [&] { cover->alpha = 0.99; }},
                          Case{"the cover smaller than the output", [&] { cover->width = 300; }},
                          Case{"the cover's group faded", [&] { top->alpha = 0.99; }}}) {
      SCOPED_TRACE(c.what);
      r.reset();  // one renderer to a window
      r = render::createWindowRenderer(window, fixtures(), false);
      ASSERT_TRUE(r);
      r->preload("images/quadrants.png", false);
      r->preload("masks/slice.png", true);
      r->waitForPictures();
      cover->alpha = 1, cover->width = 320, top->alpha = 1;
      c.change();
      r->drawFrame(*stage, m);
      EXPECT_EQ(r->stats().maskCompositions, 1u) << "what shows through is composed";
      EXPECT_GT(r->stats().textureBytes, coverOnly) << "and its text rasterised";
    }
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A text growing into place (a menu's buttons popping in from a fifth of their size) is
// rasterised at its size at rest once its size changes, and drawn from that raster through the
// rest of its growth, not rasterised anew at each step; a text readied at rest is drawn from it
// in its first frame already. A size that holds gets its own raster.
TEST(Window, ATextGrowingIntoPlaceIsRasterisedAtItsSizeAtRest) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto fonts = render::createFontMeasurer(fixtures());
    auto stage = makeStage();
    auto button = newGroup(stage);
    button->x = 160, button->y = 284;
    newText(fonts, button, "restart level", 0, 0, "SourceSansPro-Bold", 40);
    auto m = metrics(320, 568);
    auto r = render::createWindowRenderer(window, fixtures(), false);
    ASSERT_TRUE(r);
    button->xScale = button->yScale = 0.2;
    r->drawFrame(*stage, m);
    const uint64_t first = r->stats().textureBytes;
    button->xScale = button->yScale = 0.45;
    r->drawFrame(*stage, m);
    const uint64_t atRest = r->stats().textureBytes;
    EXPECT_GT(atRest, first);
    for (double scale : {0.7, 0.85, 0.95, 1.0, 1.0}) {
      button->xScale = button->yScale = scale;
      r->drawFrame(*stage, m);
      EXPECT_EQ(r->stats().textureBytes, atRest) << "at " << scale;
    }
    button->xScale = button->yScale = 0.5;  // held there
    r->drawFrame(*stage, m);
    r->drawFrame(*stage, m);
    EXPECT_GT(r->stats().textureBytes, atRest) << "a size that holds is rasterised as it is";

    auto other = newGroup(stage);
    other->x = 160, other->y = 400;
    auto label = newText(fonts, nullptr, "main menu", 0, 0, "SourceSansPro-Bold", 40);
    EXPECT_TRUE(r->prepare(*label)) << "readied at rest, apart from the stage";
    other->insert(label);
    other->xScale = other->yScale = 0.2;
    const uint64_t readied = r->stats().textureBytes;
    r->drawFrame(*stage, m);
    EXPECT_EQ(r->stats().textureBytes, readied) << "its first frame draws from the raster at rest";
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A preparation rasterises a screen's new texts within the frame's budget, as it composes: what
// is left over waits for the next preparation, and until then the screen is not ready (its
// cover stays up). At least one text is rasterised each time, so it comes in the end.
TEST(Window, APreparationRasterisesTextsWithinItsBudget) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto fonts = render::createFontMeasurer(fixtures());
    auto stage = makeStage();
    auto screen = newGroup(stage);
    for (int i = 0; i < 3; ++i) {
      newText(fonts, screen, "line " + std::to_string(i), 160, 100 + 60 * i, "SourceSansPro-Regular", 28);
    }
    auto m = metrics(320, 568);
    auto r = render::createWindowRenderer(window, fixtures(), false);
    ASSERT_TRUE(r);
    r->drawFrame(*makeStage(), m);  // the output's scale, as a frame before the screen knows it
    const uint64_t none = r->stats().textureBytes;
    r->setCompositionBudgetMs(0);  // one thing a frame
    EXPECT_FALSE(r->prepare(*screen));
    const uint64_t one = r->stats().textureBytes;
    EXPECT_GT(one, none);
    EXPECT_FALSE(r->prepare(*screen));
    EXPECT_GT(r->stats().textureBytes, one);
    EXPECT_TRUE(r->prepare(*screen)) << "the third text made, the screen is ready";
    const uint64_t all = r->stats().textureBytes;
    r->drawFrame(*stage, m);
    EXPECT_EQ(r->stats().textureBytes, all) << "the frame draws what was readied";

    r->setCompositionBudgetMs(1000);
    auto next = newGroup(stage);
    for (int i = 0; i < 3; ++i) {
      newText(fonts, next, "row " + std::to_string(i), 160, 100 + 60 * i, "SourceSansPro-Regular", 28);
    }
    EXPECT_TRUE(r->prepare(*next)) << "with time to spare all at once";
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A hidden 320 x 568 window on the X display, whatever video driver the other tests use (an X
// server such as Xvfb, whose Mesa GL is a GPU backend to SDL). `open` skips the test where there
// is no display; the window, the video subsystem and the driver hint go when it does.
class GpuWindow {
 public:
  SDL_Window* window = nullptr;

  void open() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    hinted_ = true;
    videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(videoUp_) << SDL_GetError();
    window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
  }
  ~GpuWindow() {
    if (window) SDL_DestroyWindow(window);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (hinted_) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }

 private:
  bool hinted_ = false;
  bool videoUp_ = false;
};

// On a GPU masks are composed in render targets: the scene comes out as with masks composed on
// the CPU in the same window, and moving masked objects recomposes nothing. It needs a display
// (an X server such as Xvfb, whose Mesa GL is a GPU backend to SDL) and skips only without one,
// whatever video driver the other tests use.
TEST(Window, GpuMaskCompositionMatchesTheCpuComposition) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  GpuWindow gpuWindow;
  gpuWindow.open();
  if (!gpuWindow.window) return;  // skipped, or failed to open
  SDL_Window* window = gpuWindow.window;
  auto stage = makeStage();
  buildScene(stage, render::createFontMeasurer(fixtures()));
  // Masked pictures drawn at half opacity, normally and adding, over white and black: the
  // premultiplied blend of a composite shows in every pixel of them.
  auto faded = makeStage();
  newRect(faded, 80, 284, 160, 568)->fill = {1, 1, 1, 1};
  newRect(faded, 240, 284, 160, 568)->fill = {0.1, 0.1, 0.1, 1};
  for (int i = 0; i < 4; ++i) {
    auto pie = newGroup(faded);
    pie->x = 80 + 160 * (i % 2), pie->y = 140 + 280 * (i / 2);
    newImageRect(pie, "images/quadrants.png", 120, 120);
    pie->mask = Mask{"masks/disk.png", 0, 0, 1.5, 1.5};
    pie->alpha = 0.5;
    pie->blendMode = i / 2 ? BlendMode::Add : BlendMode::Normal;
  }
  // A plain rectangle sliding through its mask, as the game-over countdown's: drawn through the
  // mask's texture on the GPU, composed on the CPU.
  auto slide = newRect(faded, 160, 284 + 20, 80, 80);
  slide->fill = {0.9, 0.9, 0.2, 1};
  slide->alpha = 0.5;
  slide->mask = Mask{"masks/disk.png", 0, -20, 1.2, 1.2};
  Picture pictures[2], fadedPictures[2];
  bool accelerated = true;
  for (bool gpu : {false, true}) {
    auto r = render::createWindowRenderer(window, fixtures(), gpu);
    ASSERT_TRUE(r);
    r->setCompositionBudgetMs(1e9);  // every mask in the first frame, however slow the GPU
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(window), &info);
    accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    if (!accelerated) break;
    auto m = metrics(r->pixelWidth(), r->pixelHeight());
    startDecoding(*r, *stage, m);
    pictures[gpu] = frame(*r, *stage, m, gpu ? "window_gpu_masks" : "window_cpu_masks");
    EXPECT_EQ(r->stats().maskCompositions, 2u);
    for (const auto& child : stage->children()) child->y += child->mask ? 5 : 0;
    frame(*r, *stage, m, "window_moved");
    for (const auto& child : stage->children()) child->y -= child->mask ? 5 : 0;
    EXPECT_EQ(r->stats().maskCompositions, 2u);
    r->drawFrame(*faded, m);  // the disk mask starts decoding
    r->waitForPictures();
    fadedPictures[gpu] = frame(*r, *faded, m, gpu ? "window_gpu_faded" : "window_cpu_faded");
  }
  ASSERT_TRUE(accelerated) << "a display without a GPU renderer";
  const Picture &cpu = pictures[0], &gpu = pictures[1];
  ASSERT_EQ(gpu.width, cpu.width);
  ASSERT_EQ(gpu.height, cpu.height);
  size_t bad = 0;
  double total = 0;
  for (int y = 0; y < cpu.height; ++y) {
    for (int x = 0; x < cpu.width; ++x) {
      Rgb a = gpu.at(x, y), b = cpu.at(x, y);
      int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      total += d;
      if (d > 40) ++bad;
    }
  }
  const size_t pixels = static_cast<size_t>(cpu.width) * cpu.height;
  EXPECT_LE(bad, pixels / 200);
  EXPECT_LT(total / pixels, 2.0);

  // Inside the faded pies (their middle 60 x 60 units) the two agree to a few levels.
  const auto m = metrics(cpu.width, cpu.height);
  for (int i = 0; i < 4; ++i) {
    const double cx = 80 + 160 * (i % 2), cy = 140 + 280 * (i / 2);
    int worst = 0;
    Rgb worstCpu, worstGpu;
    for (double y = cy - 30; y <= cy + 30; y += 2) {
      for (double x = cx - 30; x <= cx + 30; x += 2) {
        Rgb a = fadedPictures[1].atContent(m, x, y), b = fadedPictures[0].atContent(m, x, y);
        int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        if (d > worst) worst = d, worstCpu = b, worstGpu = a;
      }
    }
    EXPECT_LE(worst, 8) << "pie " << i << ": cpu " << str(worstCpu) << ", gpu " << str(worstGpu);
  }
  // The sliding rectangle: its top half is cut by its edge, its bottom by the disk.
  for (auto [x, y] : {std::pair{160.0, 284.0}, std::pair{160.0, 300.0}, std::pair{145.0, 290.0},
                      std::pair{160.0, 250.0}, std::pair{160.0, 330.0}}) {
    Rgb a = fadedPictures[1].atContent(m, x, y), b = fadedPictures[0].atContent(m, x, y);
    EXPECT_TRUE(near(a, b, 8)) << x << "," << y << ": cpu " << str(b) << ", gpu " << str(a);
  }
}

// A window draws many different composites side by side (on the GPU they share a render target,
// each in a rectangle of its own; one too large for it has a target of its own), each only within
// its mask's outline, and a masked shape of one colour as that colour inside its mask's open
// part, ringed by its composite's texels: the picture is the headless one, which draws every
// composite's whole rectangle, to within the rasterisers' differences. An offset, a neighbour's
// texels bleeding in or an outline cut too close would show as whole wedges of wrong pixels; a
// crack between a flat part and its ring, or a ring drawn over a later shape's flat part, as
// pixels of the wrong colour inside the disks.
TEST(Window, GpuCompositesSideBySideComeOutAsHeadless) {
  GpuWindow gpuWindow;
  gpuWindow.open();
  if (!gpuWindow.window) return;  // skipped, or failed to open
  auto stage = makeStage();
  newRect(stage, 160, 284, 320, 568)->fill = {0.2, 0.3, 0.4, 1};
  // Larger than a page of composites: only its middle is on the screen.
  auto big = newGroup(stage);
  big->x = 160, big->y = 284;
  newImageRect(big, "images/quadrants.png", 1300, 1300);
  big->mask = Mask{"masks/disk.png", 0, 0, 20, 20};
  big->alpha = 0.5;
  const Color fills[2] = {{0.9, 0.2, 0.1, 1}, {0.1, 0.8, 0.3, 1}};
  std::vector<Point> disks;  // centres of the masked circles
  for (int i = 0; i < 12; ++i) {
    const double x = 55 + 105 * (i % 3), y = 70 + 140 * (i / 3);
    // Every one a composite of its own: the slice turned, or the disk at another size; every
    // fourth a circle of one colour (and one more over its edge, drawn later).
    const Mask mask = i % 2 ? Mask{"masks/slice.png", 0, 0, 1.6, 1.6, 30.0 * i}
                            : Mask{"masks/disk.png", 0, 0, 1.0 + 0.05 * i, 1.0 + 0.05 * i};
    if (i % 4 == 0) {
      for (int k = 0; k < 2; ++k) {
        auto disk = newCircle(stage, x + 20 * k, y + 30 * k, 48);
        disk->fill = fills[k];
        disk->mask = mask;
        disks.push_back({x + 20 * k, y + 30 * k});
      }
      continue;
    }
    auto pie = newGroup(stage);
    pie->x = x, pie->y = y;
    newImageRect(pie, "images/quadrants.png", 100, 100);
    pie->mask = mask;
  }
  const auto m = metrics(320, 568);
  auto headless = render::createHeadlessRenderer(320, 568, fixtures());
  headless->drawFrame(*stage, m);
  headless->waitForPictures();
  const Picture want = frame(*headless, *stage, m, "composites_headless");
  // (Composed on the CPU, a window's composites are texture pictures of straight alpha, whose
  // filtered edges differ from the headless ones along every outline: that path is compared with
  // the GPU's in GpuMaskCompositionMatchesTheCpuComposition.)
  for (bool gpu : {true}) {
    auto r = render::createWindowRenderer(gpuWindow.window, fixtures(), gpu);
    ASSERT_TRUE(r);
    r->setCompositionBudgetMs(1e9);
    ASSERT_EQ(r->pixelWidth(), 320);
    ASSERT_EQ(r->pixelHeight(), 568);
    r->drawFrame(*stage, m);
    r->waitForPictures();
    frame(*r, *stage, m, "composites_window_first");
    const Picture got = frame(*r, *stage, m, gpu ? "composites_window_gpu" : "composites_window_cpu");
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_EQ(r->stats().maskCompositions, 16u) << "gpu " << gpu;
    size_t bad = 0;
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) bad += !near(got.at(x, y), want.at(x, y), 40);
    }
    EXPECT_LE(bad, static_cast<size_t>(want.width) * want.height / 200) << "gpu " << gpu;
    // Within each disk mask's open part (25 of its pixels from its centre, then its edge) every
    // pixel is the disk's colour, the later one's where they overlap.
    for (size_t d = 0; d < disks.size(); ++d) {
      const double maskScale = 1.0 + 0.05 * 4 * static_cast<double>(d / 2);
      const Rgb fill{static_cast<int>(std::lround(fills[d % 2].r * 255)),
                     static_cast<int>(std::lround(fills[d % 2].g * 255)),
                     static_cast<int>(std::lround(fills[d % 2].b * 255))};
      size_t wrong = 0;
      for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
          const double cx = (x + 0.5) / m.scale() - m.gutterLeft(), cy = (y + 0.5) / m.scale() - m.gutterTop();
          const bool inside = std::hypot(cx - disks[d].x, cy - disks[d].y) < 23 * maskScale;
          const bool under = d % 2 == 0 && std::hypot(cx - disks[d + 1].x, cy - disks[d + 1].y) < 30 * maskScale;
          if (inside && !under) wrong += !near(got.at(x, y), fill, 3);
        }
      }
      EXPECT_EQ(wrong, 0u) << "gpu " << gpu << ", disk " << d;
    }
    // Moved and the disks faded: every composite is placed anew (none is drawn where, or as
    // opaque as, it was in the frames before).
    for (const auto& child : stage->children()) {
      if (!child->mask) continue;
      child->x += 7;
      if (child->kind == DisplayObject::Kind::Circle) child->alpha = 0.6;
    }
    headless->drawFrame(*stage, m);
    const Picture wantMoved = frame(*headless, *stage, m, "composites_headless_moved");
    const Picture moved = frame(*r, *stage, m, "composites_window_moved");
    bad = 0;
    for (int y = 0; y < wantMoved.height; ++y) {
      for (int x = 0; x < wantMoved.width; ++x) bad += !near(moved.at(x, y), wantMoved.at(x, y), 40);
    }
    EXPECT_LE(bad, static_cast<size_t>(want.width) * want.height / 200) << "moved, gpu " << gpu;
  }
}

// In a window, a shape under an opaque one drawn after it (a button's shadow under its face) is
// drawn only where it shows: the frame comes out as with a face a hair short of opaque, under
// which the whole shadow is drawn.
TEST(Window, GpuShapesUnderAnOpaqueFaceShowAsDrawnWhole) {
  GpuWindow gpuWindow;
  gpuWindow.open();
  if (!gpuWindow.window) return;  // skipped, or failed to open
  auto scene = [](float faceAlpha) {
    auto stage = makeStage();
    newRect(stage, 160, 284, 320, 568)->fill = {0.2, 0.3, 0.4, 1};
    for (int i = 0; i < 3; ++i) {
      auto button = newGroup(stage);
      button->x = 160, button->y = 100 + 170 * i;
      button->rotation = 20.0 * i;
      auto shadow = i == 1 ? newRoundedRect(button, 0, 4, 150, 110, 20) : newCircle(button, 2, 5, 70);
      shadow->fill = {0, 0, 0, 0.4};
      auto face = i == 1 ? newRect(button, 0, 0, 146, 106) : newCircle(button, 0, 0, 68);
      face->fill = {0.95, 0.8, 0.3, faceAlpha};
    }
    return stage;
  };
  const auto m = metrics(320, 568);
  auto r = render::createWindowRenderer(gpuWindow.window, fixtures(), true);
  ASSERT_TRUE(r);
  const auto opaque = scene(1), nearly = scene(0.99f);
  const Picture got = frame(*r, *opaque, m, "covered_shapes_cut");
  const Picture want = frame(*r, *nearly, m, "covered_shapes_whole");
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t bad = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) bad += !near(got.at(x, y), want.at(x, y), 3);
  }
  EXPECT_EQ(bad, 0u);
}

// On a GPU a masked object inside a masked one is composed in the screen's own context, as part
// of the outer composition: the frame's budget holds the outer one back whole, never one of the
// masks inside it (which would leave the outer composite without it for good). With no budget
// at all, the frames come out as the frame drawn at once.
TEST(Window, GpuNestedMasksAreComposedWholeWhateverTheBudget) {
  GpuWindow gpuWindow;
  gpuWindow.open();
  if (!gpuWindow.window) return;  // skipped, or failed to open
  SDL_Window* window = gpuWindow.window;
  auto stage = makeStage();
  auto outer = newGroup(stage);
  outer->x = 160, outer->y = 284;
  outer->mask = Mask{"masks/disk.png", 0, 0, 2.5, 2.5};
  for (int i = 0; i < 2; ++i) {
    auto inner = newGroup(outer);
    inner->x = i ? 40 : -40;
    newImageRect(inner, "images/quadrants.png", 120, 120);
    inner->mask = Mask{"masks/slice.png", 0, 0, 1 - 0.1 * i, 1 - 0.1 * i};
  }
  const auto m = metrics(320, 568);
  Picture whole, budgeted;
  bool accelerated = true;
  for (double budget : {1e9, 0.0}) {
    auto r = render::createWindowRenderer(window, fixtures(), true);
    ASSERT_TRUE(r);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(window), &info);
    accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    if (!accelerated) break;
    r->setCompositionBudgetMs(budget);
    startDecoding(*r, *stage, m);
    Picture p;
    for (int n = 0; n < 8 && (n == 0 || r->frameIncomplete()); ++n) p = frame(*r, *stage, m, "window_gpu_nested");
    EXPECT_FALSE(r->frameIncomplete()) << budget;
    (budget > 0 ? whole : budgeted) = p;
  }
  ASSERT_TRUE(accelerated) << "a display without a GPU renderer";
  ASSERT_EQ(budgeted.width, whole.width);
  size_t differ = 0;
  for (size_t i = 0; i < whole.argb.size(); ++i) differ += whole.argb[i] != budgeted.argb[i];
  EXPECT_EQ(differ, 0u);
}

// In a window the capture's target is made ahead, after the frame following the announcement
// (not in the frame that announces it): the capture then draws into it (nothing more is held
// than before it) and shows as a picture.
TEST(Window, GpuCaptureDrawsIntoTheTargetMadeAhead) {
  GpuWindow gpuWindow;
  gpuWindow.open();
  if (!gpuWindow.window) return;  // skipped, or failed to open
  SDL_Window* window = gpuWindow.window;
  {
    auto r = render::createWindowRenderer(window, fixtures());
    ASSERT_TRUE(r);
    auto stage = makeStage();
    newRect(stage, 160, 142, 320, 284)->fill = {1, 0, 0, 1};
    newRect(stage, 160, 426, 320, 284)->fill = {0, 0, 1, 1};
    auto m = metrics(r->pixelWidth(), r->pixelHeight());
    r->drawFrame(*stage, m);
    const uint64_t drawn = r->stats().textureBytes;
    const uint64_t screen = static_cast<uint64_t>(r->pixelWidth()) * r->pixelHeight() * 4;
    r->prepareCapture();
    r->prepareCapture();      // once is enough
    r->drawFrame(*stage, m);  // the frame that announced it
    EXPECT_EQ(r->stats().textureBytes, drawn) << "not made in the frame that announced it";
    r->drawFrame(*stage, m);
    EXPECT_EQ(r->stats().textureBytes, drawn + screen);
    r->drawFrame(*stage, m);
    EXPECT_EQ(r->stats().textureBytes, drawn + screen) << "made once";
    const std::string name = r->captureScreen(*stage, m);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(r->stats().textureBytes, drawn + screen) << "the capture drew into the target made ahead";
    stage->removeAllChildren();
    auto shot = newImageRect(stage, name, 160, 284);
    shot->x = 160, shot->y = 284, shot->rotation = 180;
    Picture p = frame(*r, *stage, m, "window_capture_ahead");
    EXPECT_TRUE(near(p.atContent(m, 160, 284 + 70), {255, 0, 0})) << str(p.atContent(m, 160, 284 + 70));
    EXPECT_TRUE(near(p.atContent(m, 160, 284 - 70), {0, 0, 255}));
    const std::string next = r->captureScreen(*stage, m);  // nothing made ahead: a target of its own
    EXPECT_FALSE(next.empty());
  }
}

// The game-over screen's background: a capture over the whole output is copied to the screen as
// it was drawn (opaque everywhere), with what lies over it blended as usual; a tinted or faded
// one is drawn as any picture (over the black of a stage with nothing else).
TEST(Window, GpuCaptureOverTheWholeOutputShowsTheStageAsItWas) {
  GpuWindow gpuWindow;
  gpuWindow.open();
  if (!gpuWindow.window) return;  // skipped, or failed to open
  SDL_Window* window = gpuWindow.window;
  auto r = render::createWindowRenderer(window, fixtures());
  ASSERT_TRUE(r);
  auto m = metrics(r->pixelWidth(), r->pixelHeight());
  auto stage = makeStage();
  newRect(stage, 160, 142, 320, 284)->fill = {1, 0, 0, 1};
  newRect(stage, 160, 426, 320, 284)->fill = {0, 0, 1, 1};
  newRect(stage, 80, 100, 100, 100)->fill = {0, 1, 0, 0.5};  // blended into the capture
  r->drawFrame(*stage, m);
  r->prepareCapture();
  const std::string name = r->captureScreen(*stage, m);
  ASSERT_FALSE(name.empty());
  struct Case {
    const char* what;
    Color tint;
    double alpha;
    Rgb top, bottom, half;
  };
  const Case cases[] = {
      {"whole", {1, 1, 1, 1}, 1, {255, 0, 0}, {0, 0, 255}, {128, 128, 0}},
      {"tinted", {0.5, 0.5, 0.5, 1}, 1, {128, 0, 0}, {0, 0, 128}, {64, 64, 0}},
      {"faded", {1, 1, 1, 1}, 0.5, {128, 0, 0}, {0, 0, 128}, {64, 64, 0}},
  };
  for (const Case& c : cases) {
    auto shown = makeStage();
    auto shot = newImageRect(shown, name, m.actualContentWidth(), m.actualContentHeight());
    shot->x = 160, shot->y = 284;
    shot->fill = c.tint;
    shot->alpha = c.alpha;
    auto dark = newRect(shown, 240, 284, 100, 100);  // half the capture's pixels show through
    dark->fill = {0, 0, 0, 0.5};
    Picture p = frame(*r, *shown, m, "window_capture_backdrop");
    auto dim = [](Rgb x) { return Rgb{x.r / 2, x.g / 2, x.b / 2}; };
    EXPECT_TRUE(near(p.atContent(m, 160, 60), c.top, 3)) << c.what << " " << str(p.atContent(m, 160, 60));
    EXPECT_TRUE(near(p.atContent(m, 160, 500), c.bottom, 3)) << c.what << " " << str(p.atContent(m, 160, 500));
    EXPECT_TRUE(near(p.atContent(m, 80, 100), c.half, 4)) << c.what << " " << str(p.atContent(m, 80, 100));
    EXPECT_TRUE(near(p.atContent(m, 240, 250), dim(c.top), 4)) << c.what << " " << str(p.atContent(m, 240, 250));
    EXPECT_TRUE(near(p.atContent(m, 240, 320), dim(c.bottom), 4)) << c.what << " " << str(p.atContent(m, 240, 320));
  }
}

// In a window a text growing frame by frame (a pop) is drawn from the raster it has while its
// size changes, and rasterised once more when the size holds: it then looks as it does drawn at
// that size from the start. Headless every size is rasterised.
TEST(Window, GpuTextChangingSizeIsRasterisedOnceItHolds) {
  if (!haveFont()) GTEST_SKIP() << "no font on this machine";
  GpuWindow gpuWindow;
  gpuWindow.open();
  if (!gpuWindow.window) return;  // skipped, or failed to open
  auto fonts = render::createFontMeasurer(fixtures());
  auto r = render::createWindowRenderer(gpuWindow.window, fixtures());
  ASSERT_TRUE(r);
  auto m = metrics(r->pixelWidth(), r->pixelHeight());
  auto stage = makeStage();
  auto label = newText(fonts, stage, "Zolvane 42", 160, 284, "SourceSansPro-Regular", 28);
  r->drawFrame(*stage, m);
  const uint64_t one = r->stats().textureBytes;
  for (double scale : {1.05, 1.1, 1.15, 1.2}) {
    label->xScale = label->yScale = scale;
    r->drawFrame(*stage, m);
    EXPECT_EQ(r->stats().textureBytes, one) << "at " << scale << " the raster it has stands in";
  }
  const Picture held = frame(*r, *stage, m, "window_text_grown");
  EXPECT_GT(r->stats().textureBytes, one) << "rasterised at its size once it holds";
  const uint64_t grown = r->stats().textureBytes;
  label->xScale = label->yScale = 2;  // too far from any raster it has
  r->drawFrame(*stage, m);
  EXPECT_GT(r->stats().textureBytes, grown);

  r.reset();  // one renderer to a window
  auto fresh = render::createWindowRenderer(gpuWindow.window, fixtures());
  ASSERT_TRUE(fresh);
  label->xScale = label->yScale = 1.2;
  const Picture direct = frame(*fresh, *stage, m, "window_text_direct");
  ASSERT_EQ(direct.argb.size(), held.argb.size());
  EXPECT_EQ(direct.argb, held.argb);

  auto headless = render::createHeadlessRenderer(320, 568, fixtures());
  label->xScale = label->yScale = 1;
  headless->drawFrame(*stage, metrics(320, 568));
  const uint64_t before = headless->stats().textureBytes;
  label->xScale = label->yScale = 1.1;
  headless->drawFrame(*stage, metrics(320, 568));
  EXPECT_GT(headless->stats().textureBytes, before);
}

// With masks composed on the GPU, a picture's decoded pixels go once the window's texture holds
// it: the texture is the one copy. A picture drawn before it is used as a mask still masks (its
// luminance is decoded from the file), and a new context decodes what it draws again (ahead, when
// asked to).
TEST(Window, GpuPicturePixelsGoOnceUploaded) {
  GpuWindow gpuWindow;
  gpuWindow.open();
  if (!gpuWindow.window) return;  // skipped, or failed to open
  auto r = render::createWindowRenderer(gpuWindow.window, fixtures(), true);
  ASSERT_TRUE(r);
  r->setCompositionBudgetMs(1e9);
  auto stage = makeStage();
  auto picture = newImageRect(stage, "images/quadrants.png", 120, 120);
  picture->x = 80, picture->y = 140;
  auto shape = newImageRect(stage, "masks/disk.png", 100, 100);
  shape->x = 240, shape->y = 140;
  auto m = metrics(r->pixelWidth(), r->pixelHeight());
  startDecoding(*r, *stage, m);
  r->drawFrame(*stage, m);
  ASSERT_FALSE(r->frameIncomplete());
  EXPECT_GE(r->stats().textureBytes, 64u * 64u * 4u);
  EXPECT_EQ(r->stats().pictures, 0u) << "decoded pixels kept beside their textures";
  EXPECT_EQ(r->stats().heldBytes, r->stats().textureBytes);

  auto pie = newGroup(stage);
  pie->x = 160, pie->y = 420;
  newRect(pie, 0, 0, 200, 200)->fill = {0.2, 0.8, 0.2, 1};
  pie->mask = Mask{"masks/disk.png", 0, 0, 1.5, 1.5};
  for (int i = 0; i < 20 && (i == 0 || r->frameIncomplete()); ++i) {
    r->drawFrame(*stage, m);
    r->waitForPictures();
  }
  Picture before = frame(*r, *stage, m, "window_uploaded_mask");
  EXPECT_TRUE(r->missingFiles().empty());
  EXPECT_TRUE(near(before.atContent(m, 160, 420), {51, 204, 51})) << str(before.atContent(m, 160, 420));
  EXPECT_TRUE(near(before.atContent(m, 80 - 15, 140 - 15), {230, 40, 40}))
      << str(before.atContent(m, 80 - 15, 140 - 15));

  r->recreateContext();
  r->preload("images/quadrants.png", false);
  EXPECT_TRUE(r->frameIncomplete()) << "a picture whose texture went is decoded again ahead";
  Picture after = frame(*r, *stage, m, "window_uploaded_again");
  EXPECT_FALSE(r->frameIncomplete());
  EXPECT_EQ(after.argb, before.argb);
  EXPECT_EQ(r->stats().pictures, 0u);
}

// Readying a subtree ahead: false while its pictures decode, true once a frame drawn now would
// show all of it, and that frame is complete and composes nothing more. Headless, always true.
TEST(Window, PrepareSaysWhenASubtreeWouldShowWhole) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto stage = makeStage();
    auto board = newGroup(stage);
    board->alpha = 0;  // behind its cover, fading in
    auto picture = newImageRect(board, "images/quadrants.png", 120, 120);
    picture->x = 80, picture->y = 140;
    auto pie = newGroup(board);
    pie->x = 240, pie->y = 420;
    newImageRect(pie, "images/quadrants.png", 120, 120);
    pie->mask = Mask{"masks/slice.png"};
    auto m = metrics(320, 568);
    auto r = render::createWindowRenderer(window, fixtures(), true);
    ASSERT_TRUE(r);
    r->setCompositionBudgetMs(1e9);
    r->drawFrame(*stage, m);  // the screen's scale
    EXPECT_FALSE(r->prepare(*board)) << "its pictures are only starting to decode";
    r->waitForPictures();
    bool ready = false;
    for (int i = 0; i < 5 && !ready; ++i) ready = r->prepare(*board);
    EXPECT_TRUE(ready);
    const uint64_t composed = r->stats().maskCompositions;
    EXPECT_EQ(composed, 1u);
    board->alpha = 1;
    Picture p = frame(*r, *stage, m, "prepared");
    EXPECT_FALSE(r->frameIncomplete());
    EXPECT_EQ(r->stats().maskCompositions, composed);
    EXPECT_TRUE(near(p.atContent(m, 80 - 25, 140 - 25), {230, 40, 40}));
    EXPECT_TRUE(near(p.atContent(m, 240 + 25, 420 - 25), {40, 200, 60}));
    auto headless = render::createHeadlessRenderer(320, 568, fixtures());
    EXPECT_TRUE(headless->prepare(*board));
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// What a group foresees is readied with its children: once prepared, showing it composes
// nothing. A composition waits for the picture it draws (made without it, it would show a blank
// shape and be made again): with the mask decoded first, no composition runs until the picture
// is there, and then each runs once.
TEST(Window, PrepareReadiesWhatAGroupForeseesOnceItsPicturesAreThere) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto stage = makeStage();
    auto board = newGroup(stage);
    board->alpha = 0;  // behind its cover
    auto slice = [](double x, double scale, double turn) {
      auto pie = newGroup();
      pie->x = x, pie->y = 284;
      pie->xScale = pie->yScale = scale;
      newImageRect(pie, "images/quadrants.png", 120, 120);
      pie->mask = Mask{"masks/slice.png", 0, 0, 1, 1, turn};
      return pie;
    };
    board->insert(slice(80, 1, 0));
    board->foreseen.push_back(slice(240, 1.6, 120));
    auto m = metrics(320, 568);
    auto r = render::createWindowRenderer(window, fixtures(), true);
    ASSERT_TRUE(r);
    r->setCompositionBudgetMs(1e9);
    r->preload("masks/slice.png", true);
    r->waitForPictures();
    r->drawFrame(*stage, m);  // the mask comes in; the board shows nothing yet
    EXPECT_FALSE(r->prepare(*board)) << "the picture is only starting to decode";
    EXPECT_EQ(r->stats().maskCompositions, 0u) << "composed without its picture";
    r->waitForPictures();
    bool ready = false;
    for (int i = 0; i < 5 && !ready; ++i) ready = r->prepare(*board);
    EXPECT_TRUE(ready);
    EXPECT_EQ(r->stats().maskCompositions, 2u) << "the slice shown and the one foreseen";
    // The foreseen slice comes: the same picture, turned and scaled alike elsewhere.
    board->alpha = 1;
    auto later = slice(160, 1.6, 120);
    later->y = 400;
    board->insert(later);
    Picture p = frame(*r, *stage, m, "foreseen");
    EXPECT_FALSE(r->frameIncomplete());
    EXPECT_EQ(r->stats().maskCompositions, 2u);
    // Both slices show their picture through the mask (a quadrant's colour, not a blank shape).
    const Picture whole = [&] {
      auto headless = render::createHeadlessRenderer(p.width, p.height, fixtures());
      return frame(*headless, *stage, m, "foreseen_headless");
    }();
    for (const auto& [x, y] : {std::pair{80.0, 284.0}, std::pair{160.0, 400.0}}) {
      int matching = 0, opaque = 0;
      for (int dy = -60; dy <= 60; dy += 4) {
        for (int dx = -60; dx <= 60; dx += 4) {
          const auto seen = p.atContent(m, x + dx, y + dy), expected = whole.atContent(m, x + dx, y + dy);
          if (expected.r + expected.g + expected.b < 30) continue;  // outside the slice
          ++opaque;
          matching += near(seen, expected) ? 1 : 0;
        }
      }
      EXPECT_GT(opaque, 20) << x;
      EXPECT_GT(matching, opaque * 8 / 10) << x;
    }
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A new context after a lost one: every texture is made again from the pictures still decoded,
// and the next frame is drawn whole, as before.
TEST(Window, ANewContextDrawsTheNextFrameWhole) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto stage = makeStage();
    auto picture = newImageRect(stage, "images/quadrants.png", 120, 120);
    picture->x = 80, picture->y = 140;
    auto pie = newGroup(stage);
    pie->x = 240, pie->y = 420;
    newImageRect(pie, "images/quadrants.png", 120, 120);
    pie->mask = Mask{"masks/slice.png"};
    auto m = metrics(320, 568);
    auto r = render::createWindowRenderer(window, fixtures(), true);
    ASSERT_TRUE(r);
    r->setCompositionBudgetMs(0);
    startDecoding(*r, *stage, m);
    Picture before = frame(*r, *stage, m, "context_before");
    EXPECT_FALSE(r->frameIncomplete());
    const uint64_t bytes = r->stats().textureBytes;
    r->recreateContext();
    // What the CPU compositions' own software contexts hold stays.
    EXPECT_LT(r->stats().textureBytes, bytes) << "the window's textures went with the old context";
    Picture after = frame(*r, *stage, m, "context_after");
    EXPECT_FALSE(r->frameIncomplete());
    EXPECT_GT(r->stats().textureBytes, 0u);
    EXPECT_EQ(after.argb, before.argb);
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A window's frame never waits for a picture decoder: a picture it meets first is left out (the
// frame is incomplete, so the loop draws again) and shows once decoded, a masked object with it.
// A capture waits and shows everything, and a picture asked for ahead of need is in the first
// frame that draws it.
TEST(Window, PicturesAreDecodedOffTheFrame) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 320, 568, SDL_WINDOW_HIDDEN);
  ASSERT_TRUE(window) << SDL_GetError();
  {
    auto stage = makeStage();
    auto picture = newImageRect(stage, "images/quadrants.png", 120, 120);
    picture->x = 80, picture->y = 140;
    auto pie = newGroup(stage);
    pie->x = 240, pie->y = 420;
    newImageRect(pie, "images/quadrants.png", 120, 120);
    pie->mask = Mask{"masks/slice.png"};
    auto m = metrics(320, 568);
    const Rgb red{230, 40, 40}, green{40, 200, 60};
    auto shown = [&](const Picture& p) {
      return std::make_pair(near(p.atContent(m, 80 - 25, 140 - 25), red),
                            near(p.atContent(m, 240 + 25, 420 - 25), green));
    };
    using Shown = std::pair<bool, bool>;
    // Masks composed on the CPU, and on the GPU where there is one (a mask's texture then goes
    // up in strips over the frames after its decoding).
    for (bool gpu : {false, true}) {
      SCOPED_TRACE(gpu ? "gpu" : "cpu");
      {
        auto r = render::createWindowRenderer(window, fixtures(), gpu);
        r->setCompositionBudgetMs(1e9);
        Picture first = frame(*r, *stage, m, "decode_first");
        EXPECT_EQ(shown(first), Shown(false, false));
        EXPECT_TRUE(r->frameIncomplete());
        r->waitForPictures();
        Picture next = frame(*r, *stage, m, "decode_next");
        EXPECT_EQ(shown(next), Shown(true, true));
        EXPECT_FALSE(r->frameIncomplete());
        EXPECT_EQ(r->stats().maskCompositions, 1u);
        EXPECT_TRUE(r->missingFiles().empty());
      }
      {
        auto r = render::createWindowRenderer(window, fixtures(), gpu);
        r->captureScreen(*stage, m);
        ASSERT_TRUE(r->savePng(outputDir() + "/decode_capture.png"));
        EXPECT_EQ(shown(loadPicture(outputDir() + "/decode_capture.png")), Shown(true, true));
      }
      {
        auto r = render::createWindowRenderer(window, fixtures(), gpu);
        r->setCompositionBudgetMs(1e9);
        r->preload("images/quadrants.png", false);
        r->preload("masks/slice.png", true);
        r->preload("images/none.png", false);
        r->waitForPictures();
        // Frames of another screen first, long enough for the caches' upkeep to run: what was
        // decoded ahead of need is still there when it is wanted.
        auto other = makeStage();
        for (int i = 0; i < 40; ++i) r->drawFrame(*other, m);
        Picture first = frame(*r, *stage, m, "decode_preloaded");
        EXPECT_EQ(shown(first), Shown(true, true));
        EXPECT_FALSE(r->frameIncomplete());
        EXPECT_EQ(r->missingFiles(), std::vector<std::string>{"images/none.png"});
      }
    }
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
