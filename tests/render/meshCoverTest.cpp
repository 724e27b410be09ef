// A plain shape that an opaque sibling drawn after it paints over: the part under the cover is
// left out of its mesh, and the pixels come out as when it is drawn whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/sdl/context.h"
#include "engine/render/sdl/meshes.h"

namespace {

using namespace engine;
using namespace engine::render::sdl;
using engine::render::Polygon;

// The area of the triangles queued in a batch, in output pixels.
double queuedArea(const Batch& b) {
  double area = 0;
  for (size_t i = 0; i + 2 < b.indices.size(); i += 3) {
    const SDL_FPoint& p = b.vertices[b.indices[i]].position;
    const SDL_FPoint& q = b.vertices[b.indices[i + 1]].position;
    const SDL_FPoint& r = b.vertices[b.indices[i + 2]].position;
    area += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
  }
  return area;
}

struct Drawn {
  std::vector<uint32_t> pixels;
  double underArea = 0;  // what the first shape queued
};

// The group's children drawn in order into a software context at scale 2, each plain shape cut
// around what a later sibling covers (`cut`) or drawn whole.
Drawn draw(const DisplayObject& group, bool cut) {
  auto ctx = softwareContext(240, 240);
  EXPECT_TRUE(ctx);
  if (!ctx) return {};
  SDL_SetRenderDrawColor(ctx->renderer, 30, 60, 90, 255);
  SDL_RenderClear(ctx->renderer);
  Meshes meshes;
  const Affine t{2, 0, 0, 2, 0, 0};
  Drawn out;
  for (size_t i = 0; i < group.children().size(); ++i) {
    const DisplayObject& o = *group.children()[i];
    const Polygon cover = cut ? Meshes::coverOver(group, i, t, 1.0) : Polygon{};
    const double before = queuedArea(ctx->batch);
    meshes.draw(*ctx, o, t * o.localTransform(), o.alpha, o.blendMode, 1, cover);
    if (i == 0) out.underArea = queuedArea(ctx->batch) - before;
  }
  ctx->flush();
  SDL_RenderFlush(ctx->renderer);
  const SDL_Surface* s = ctx->surface;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    out.pixels.insert(out.pixels.end(), row, row + s->w);
  }
  return out;
}

// The largest difference of a colour channel (the output's alpha is not shown).
int largestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      worst = std::max(worst,
                       std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
    }
  }
  return worst;
}

// A shadow under a face (a button), in the shapes a game stacks: the shadow moved out from
// under the face on one side, so that a crescent of it shows.
struct Stack {
  DisplayObject::Kind shadow, face;
};

class CoveredShapes : public ::testing::TestWithParam<Stack> {};

DisplayObjectPtr shape(const DisplayObjectPtr& parent, DisplayObject::Kind kind, double x, double y, double size) {
  switch (kind) {
    case DisplayObject::Kind::Circle: return newCircle(parent, x, y, size / 2);
    case DisplayObject::Kind::RoundedRect: return newRoundedRect(parent, x, y, size, size, size / 5);
    default: return newRect(parent, x, y, size, size);
  }
}

TEST_P(CoveredShapes, LeaveOutWhatTheFaceCoversAndLookTheSame) {
  auto group = newGroup();
  auto shadow = shape(group, GetParam().shadow, 60, 64, 80);
  shadow->fill = {0, 0, 0, 0.3};
  auto face = shape(group, GetParam().face, 60, 60, 78);
  face->fill = {0.9, 0.7, 0.2, 1};
  const Drawn whole = draw(*group, false), cut = draw(*group, true);
  ASSERT_FALSE(whole.pixels.empty());
  EXPECT_LE(largestDifference(whole.pixels, cut.pixels), 1);
  // Most of the shadow lies under the face.
  EXPECT_LT(cut.underArea, whole.underArea * 0.6) << whole.underArea;
  EXPECT_GT(cut.underArea, 0);
}

INSTANTIATE_TEST_SUITE_P(Stacks, CoveredShapes,
                         ::testing::Values(Stack{DisplayObject::Kind::Circle, DisplayObject::Kind::Circle},
                                           Stack{DisplayObject::Kind::RoundedRect, DisplayObject::Kind::Rect},
                                           Stack{DisplayObject::Kind::Rect, DisplayObject::Kind::Circle}));

// Only an opaque plain fill drawn normally covers, and only a plain fill is cut.
TEST(CoveredShapes, OnlyAnOpaquePlainFaceCoversAPlainShape) {
  struct Case {
    const char* what;
    std::function<void(DisplayObject& shadow, DisplayObject& face)> change;
  };
  const std::vector<Case> cases = {
      {"translucent face", [](DisplayObject&, DisplayObject& f) { f.alpha = 0.9; }},
      {"translucent fill", [](DisplayObject&, DisplayObject& f) { f.fill.a = 0.95; }},
      {"added face", [](DisplayObject&, DisplayObject& f) { f.blendMode = BlendMode::Add; }},
      {"hidden face", [](DisplayObject&, DisplayObject& f) { f.isVisible = false; }},
      {"stroked face", [](DisplayObject&, DisplayObject& f) { f.strokeWidth = 2; }},
      {"masked face", [](DisplayObject&, DisplayObject& f) { f.mask = Mask{"masks/disk.png"}; }},
      {"stroked shadow", [](DisplayObject& s, DisplayObject&) { s.strokeWidth = 2; }},
  };
  for (const Case& c : cases) {
    auto group = newGroup();
    auto shadow = newCircle(group, 60, 64, 40);
    auto face = newCircle(group, 60, 60, 39);
    EXPECT_FALSE(Meshes::coverOver(*group, 0, Affine{}, 1.0).empty()) << c.what;
    c.change(*shadow, *face);
    EXPECT_TRUE(Meshes::coverOver(*group, 0, Affine{}, 1.0).empty()) << c.what;
  }
  // Under a translucent group nothing is opaque; the face is the shadow's later sibling only.
  auto group = newGroup();
  newCircle(group, 60, 64, 40);
  newCircle(group, 60, 60, 39);
  EXPECT_TRUE(Meshes::coverOver(*group, 0, Affine{}, 0.5).empty());
  EXPECT_TRUE(Meshes::coverOver(*group, 1, Affine{}, 1.0).empty());
}

}  // namespace
