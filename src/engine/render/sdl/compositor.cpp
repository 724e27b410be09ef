#include "engine/render/sdl/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/render/geometry.h"
#include "engine/render/sdl/outlines.h"

namespace engine::render::sdl {

namespace {

using Kind = DisplayObject::Kind;

constexpr int kMaxMaskDepth = 4;  // masked objects inside masked objects
constexpr int kMaxCompositeSide = 4096;
// A window's frame composes masks only within this much of its drawing (a new board needs dozens
// at once, after its new texts); the rest follow in the next frames.
constexpr double kCompositionBudgetMs = 4.5;
// In a window, a composite of the same picture up to this many steps finer serves as well (drawn
// a little smaller): a piece that shrinks on its way to a slot composes nothing new.
constexpr int kFinerSteps = 3;
// A new composite in a window is made this many steps finer than it is drawn (see growthScale).
constexpr int kGrowthSteps = 2;

double widestStroke(const DisplayObject& o) {
  double w = o.kind == Kind::Group ? 0 : o.strokeWidth;
  for (const auto& child : o.children()) {
    w = std::max(w, widestStroke(*child) * std::max(std::abs(child->xScale), std::abs(child->yScale)));
  }
  return w;
}

// Window composites are made on a ladder of scales, step n at 2^(n/8).
int ladderStep(double scale) { return static_cast<int>(std::lround(std::log2(scale) * 8)); }
double finerScale(double scale, int steps) { return std::exp2((ladderStep(scale) + steps) / 8.0); }

uint64_t compositeKey(uint64_t shown, double scale) {
  uint64_t bits = 0;
  std::memcpy(&bits, &scale, sizeof bits);
  return (shown ^ bits) * 1099511628211ull;
}

Composite* shows(Composite& c) { return c.texture() && c.width > 0 ? &c : nullptr; }

void clearTarget(SDL_Renderer* r) {
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderClear(r);
}

}  // namespace

Compositor::Compositor(bool windowed, DrawContent drawContent, ContentPending contentPending)
    : windowed_(windowed),
      drawContent_(std::move(drawContent)),
      contentPending_(std::move(contentPending)),
      budgetMs_(kCompositionBudgetMs) {}

bool Compositor::isOffscreen(const Context& ctx) const {
  for (const auto& off : offscreen_) {
    if (off.get() == &ctx) return true;
  }
  return false;
}

Context* Compositor::offscreenContext(int depth, int w, int h) {
  if (static_cast<int>(offscreen_.size()) < depth + 1) offscreen_.resize(depth + 1);
  auto& ctx = offscreen_[depth];
  if (!ctx || ctx->surface->w < w || ctx->surface->h < h) {
    int cw = std::max(w, ctx ? ctx->surface->w : 0), ch = std::max(h, ctx ? ctx->surface->h : 0);
    cw = (cw + 255) / 256 * 256, ch = (ch + 255) / 256 * 256;
    ctx = softwareContext(cw, ch);
  }
  return ctx.get();
}

// The scale a composite is made at: headless the exact one (a software frame is drawn once);
// in a window the next of a ladder of steps 9 % apart, so that an object scaled by a tween makes
// a composite per step, not one per frame, and one drawn a little smaller shares it.
double Compositor::compositeScale(double s) const {
  if (!windowed_) return s;
  return std::exp2(std::ceil(std::log2(s) * 8 - 1e-9) / 8);
}

// The scale a window makes a new composite at, for an object drawn at device scale `s`: as if
// every ancestor scaled below 1 were at 1 (a piece arriving grows from nothing into place), and
// a couple of steps finer (one lifted grows a little past its place), so that a growing object
// composes once, not once per step of the ladder. Smaller sizes are drawn from it.
double Compositor::growthScale(const DisplayObject& o, double s) const {
  double shrunk = 1;
  for (const DisplayObject* p = &o; p; p = p->parent()) {
    shrunk *= std::min(1.0, std::sqrt(std::abs(p->xScale * p->yScale)));
  }
  const double natural = shrunk > 1e-6 ? s / shrunk : s;
  return finerScale(compositeScale(std::max(s, natural)), kGrowthSteps);
}

// The composite of a masked object, keyed by what it shows at the scale it is drawn at: made
// when no object showed that picture yet, shared by every object that shows the same. Null
// when nothing of it shows.
ShownComposite Compositor::prepare(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t,
                                   const Luminance& lum) {
  const double s = deviceScale(t);
  if (!(s > 1e-9)) return {};
  const uint64_t shown = shownContentHash(o);
  const double grown = windowed_ ? growthScale(o, s) : compositeScale(s);
  auto found = serving(ctx, shown, s, grown);
  uint64_t key = found == ctx.composites.end() ? 0 : found->first;
  if (found == ctx.composites.end()) {
    key = compositeKey(shown, grown);
    // Over the frame's budget (only the screen's own masks count; one inside a composition
    // is part of it, and on the GPU it is composed in the screen's context too): left for the
    // next frame, showing what it showed so far.
    // One that would likely end past the budget waits too (a composition on the CPU takes
    // milliseconds).
    const bool onScreen = depth == 0 && !isOffscreen(ctx);
    if (f.budgeted && onScreen && f.composed + f.rasterised > 0 && msSince(f.started) + compositionMs_ >= budgetMs_) {
      f.incomplete = true;
      return shownBefore(f, ctx, o);
    }
    // A picture it draws is still decoding: composed once it is there, not now without it (a
    // composite made without its picture is composed again, and shows a blank shape meanwhile).
    if (f.budgeted && contentPending_ && contentPending_(f, ctx, o)) {
      ShownComposite before = shownBefore(f, ctx, o);
      before.pending = true;
      return before;
    }
    Composite& c = ctx.composites[key];
    const Uint64 started = SDL_GetPerformanceCounter();
    const bool pending = gpu_ && !isOffscreen(ctx) ? composeOnGpu(f, ctx, depth, o, grown, lum, c)
                                                   : compose(f, ctx, depth, o, grown, lum, c);
    if (onScreen) {
      ++f.composed;
      compositionMs_ = 0.8 * compositionMs_ + 0.2 * msSince(started);
    }
    // Composed without a picture still being decoded: composed again once it is there.
    c.valid = !pending;
    c.held.bytes = c.page ? static_cast<uint64_t>(c.width + 2 * kGutter) * (c.height + 2 * kGutter) * 4
                          : textureBytes(c.held.texture);
    ++compositions_;
    Composite& made = ctx.composites.find(key)->second;
    made.held.lastUsed = f.number;
    ctx.shownNow[&o] = key;
    return {shows(made), pending};
  }
  Composite& c = found->second;
  c.held.lastUsed = f.number;
  ctx.shownNow[&o] = key;
  return {shows(c)};
}

// What `o` showed in the frame before, while its own composite waits for a later frame: null when
// it showed nothing.
ShownComposite Compositor::shownBefore(const Frame& f, Context& ctx, const DisplayObject& o) {
  auto before = ctx.shownBefore.find(&o);
  if (before == ctx.shownBefore.end()) return {};
  auto previous = ctx.composites.find(before->second);
  if (previous == ctx.composites.end() || !previous->second.valid) return {};
  previous->second.held.lastUsed = f.number;
  ctx.shownNow[&o] = before->second;
  return {shows(previous->second)};
}

// The valid composite that serves an object showing `shown` at device scale `s`: the one of its
// own scale, or in a window one a few steps finer (drawn a little smaller), up to a few steps
// past the size it grows to (`grown`, see growthScale). End when there is none.
std::unordered_map<uint64_t, Composite>::iterator Compositor::serving(Context& ctx, uint64_t shown, double s,
                                                                      double grown) {
  const double scale = compositeScale(s);
  auto found = ctx.composites.find(compositeKey(shown, scale));
  if (found != ctx.composites.end() && found->second.valid) return found;
  if (!windowed_) return ctx.composites.end();
  const int from = ladderStep(scale), to = std::max(from, ladderStep(grown)) + kFinerSteps;
  for (int step = from + 1; step <= to; ++step) {
    auto finer = ctx.composites.find(compositeKey(shown, std::exp2(step / 8.0)));
    if (finer != ctx.composites.end() && finer->second.valid) return finer;
  }
  return ctx.composites.end();
}

void Compositor::keep(const Frame& f, Context& ctx, const DisplayObject& o, const Affine& t) {
  const double s = deviceScale(t);
  if (!(s > 1e-9)) return;
  auto found = serving(ctx, shownContentHash(o), s, windowed_ ? growthScale(o, s) : compositeScale(s));
  if (found != ctx.composites.end()) found->second.held.lastUsed = f.number;
}

// The masked rectangle drawn as its mask's texture (see the header).
bool Compositor::isMaskedRect(const Context& ctx, const DisplayObject& o) const {
  if (!gpu_ || isOffscreen(ctx) || o.kind != Kind::Rect) return false;
  if (o.strokeWidth > 0 && o.stroke.a > 0) return false;
  const Mask& m = *o.mask;
  return std::fmod(m.rotation, 360.0) == 0 && m.xScale > 0 && m.yScale > 0;
}

void Compositor::drawMaskedRect(const Frame& f, Context& ctx, const DisplayObject& o, const Affine& t, double alpha,
                                const Luminance& mask) {
  const Mask& m = *o.mask;
  const Luminance* lum = &mask;
  const Affine toLocal = maskTransform(m, lum->width, lum->height);
  const Bounds maskArea = transformedRect(0, 0, lum->width, lum->height, toLocal);
  const Point off = o.anchorOffset();
  const double x0 = std::max(off.x, maskArea.xMin), y0 = std::max(off.y, maskArea.yMin);
  const double x1 = std::min(off.x + o.width, maskArea.xMax), y1 = std::min(off.y + o.height, maskArea.yMax);
  if (!(x1 > x0 && y1 > y0)) return;
  SDL_Texture* maskTex = maskTexture(ctx, m.image, *lum, f.number);
  if (!maskTex) return;
  const double mw = maskArea.width(), mh = maskArea.height();
  auto u = [&](double x) { return static_cast<float>((x - maskArea.xMin) / mw); };
  auto v = [&](double y) { return static_cast<float>((y - maskArea.yMin) / mh); };
  ctx.pushQuadUV(maskTex, sdlBlend(o.blendMode), t, x0, y0, x1, y1, paintColor(o.fill, alpha), u(x0), v(y0), u(x1),
                 v(y1));
}

namespace {

// Where a masked shape of one colour shows that colour and nothing else (`flat`): inside its
// shape's filled part (within its feathered edge at `scale` texels per local unit) and its mask's
// fully open part; and a convex outline of all it draws (`reach`). Both empty for anything else
// (pictures, texts, groups, strokes).
ShapeParts shapeParts(const DisplayObject& o, const CompositeArea& a, const Luminance& lum) {
  using K = DisplayObject::Kind;
  if ((o.kind != K::Circle && o.kind != K::Rect) || !o.children().empty()) return {};
  if (channel(o.fill.a) == 0 || (o.strokeWidth > 0 && channel(o.stroke.a) > 0)) return {};
  // The shape's mesh is opaque within half a texel of its edge and clear half a texel beyond
  // it; a little more for rounding (and a texel's own breadth beyond).
  const double feather = 0.55 / a.scale, beyond = 1.3 / a.scale;
  const Point off = o.anchorOffset();
  ShapeParts parts;
  Polygon shape;
  if (o.kind == K::Circle) {
    // The mesh is a polygon of this many corners on the circle: its edges lie inside it.
    const int corners = circleSegments(o.radius * a.scale);
    const double inside = o.radius * std::cos(3.14159265358979323846 / corners) - feather;
    const Point centre{off.x + o.radius, off.y + o.radius};
    shape = regularPolygon(centre, inside, 32);
    parts.reach = regularPolygon(centre, (o.radius + beyond) / std::cos(3.14159265358979323846 / 32), 32);
  } else {
    const Polygon rect{
        {off.x, off.y}, {off.x + o.width, off.y}, {off.x + o.width, off.y + o.height}, {off.x, off.y + o.height}};
    shape = shrunk(rect, feather);
    parts.reach = grown(rect, beyond);
  }
  Polygon open;
  for (const Point& p : lum.opaque) open.push_back(a.maskToLocal.apply(p));
  parts.flat = open.empty() ? Polygon{} : intersected(shape, open);
  return parts;
}

bool sameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool sameTransform(const Affine& a, const Affine& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// Appends `n` vertices to a batch, with `indices` into them (a fan from the first when null).
void append(Batch& b, const SDL_Vertex* vertices, int n, const std::vector<int>* indices) {
  if (n < 3) return;
  const int base = static_cast<int>(b.vertices.size());
  b.vertices.insert(b.vertices.end(), vertices, vertices + n);
  const size_t at = b.indices.size(), count = indices ? indices->size() : 3 * static_cast<size_t>(n - 2);
  b.indices.resize(at + count);
  int* out = b.indices.data() + at;
  if (indices) {
    const int* in = indices->data();
    for (size_t i = 0; i < count; ++i) out[i] = base + in[i];
  } else {
    for (int k = 1; k + 1 < n; ++k, out += 3) out[0] = base, out[1] = base + k, out[2] = base + k + 1;
  }
}

}  // namespace

// A window draws a GPU composite only where its mask lets anything through (a slice's composite is
// mostly transparent texels, which a GPU would still sample and blend); the rest of it leaves the
// output as it was. Where it holds a masked shape's plain colour, that colour is drawn instead of
// texels that would give the same (a software rasteriser fills a flat colour at a fraction of
// the cost of sampling). Headless it stays one quad, which the software renderer copies as a
// rectangle; so does a composite made on the CPU (its cut lost whole slices turned by 30°).
void Compositor::drawComposite(const Frame& f, Context& ctx, const DisplayObject& o, const Affine& t, double alpha,
                               const Composite& comp) {
  const Composite* c = &comp;
  const double x1 = c->x0 + c->width / c->scale, y1 = c->y0 + c->height / c->scale;
  const SDL_BlendMode blend = c->onGpu ? premultipliedBlend(o.blendMode) : sdlBlend(o.blendMode);
  const Uint8 a = channel(alpha);
  // On the GPU premultiplied: the opacity scales colour too.
  const SDL_Color color = c->onGpu ? SDL_Color{a, a, a, a} : SDL_Color{255, 255, 255, a};
  // Local units to the texture's coordinates: its own, or its rectangle's on a page.
  const double texW = c->page ? c->page->width : c->width, texH = c->page ? c->page->height : c->height;
  const int px = c->page ? c->pageX : 0, py = c->page ? c->pageY : 0;
  auto u = [&](double x) { return static_cast<float>((px + (x - c->x0) * c->scale) / texW); };
  auto v = [&](double y) { return static_cast<float>((py + (y - c->y0) * c->scale) / texH); };
  const double s = deviceScale(t);
  if (windowed_ && c->onGpu && !c->outline.empty() && s > 1e-9) {
    CompositeCut& cut = c->cut;
    if (cut.deviceScale != s) {
      // A filtered sample reaches a texel and a half from the outline (whose own texels already
      // hold a mask pixel's reach), and a pixel's centre decides whether it is drawn.
      const double by = 1.5 / c->scale + 1 / s;
      cut = {s, shownPart(c->outline, by, {c->x0, c->y0, x1, y1}), {}, 0, {}, 0};
      // Nor beyond the masked shape's own outline.
      if (!c->reach.empty() && !cut.part.empty()) cut.part = intersected(cut.part, grown(c->reach, by));
      // A pixel whose filtered sample reads only flat texels is drawn flat.
      const Polygon flat = cut.part.empty() ? Polygon{} : intersected(shrunk(c->flat, 1.5 / c->scale), cut.part);
      if (!flat.empty()) cut.ring = ringBetween(cut.part, flat);
      cut.flatCorners = cut.ring.indices.empty() ? 0 : static_cast<int>(flat.size());
    }
    if (cut.flatCorners > 0 || !cut.part.empty()) {
      const SDL_Color flatColor = paintColor(o.fill, alpha);
      const CompositeCut::Placed& placed = placedCut(f, cut, t, flatColor, color, [&](const Point& p) {
        return SDL_FPoint{u(p.x), v(p.y)};
      });
      if (cut.flatCorners > 0) {
        // The flat part (the ring's first corners), then the ring of texels around it: they share
        // their corners exactly.
        const int ring = static_cast<int>(cut.ring.points.size());
        append(ctx.beneath(sdlBlend(o.blendMode), placed.flat, c->texture(), blend), placed.vertices.data(),
               cut.flatCorners, nullptr);
        append(ctx.after, placed.vertices.data() + cut.flatCorners, ring, &cut.ring.indices);
        ctx.afterOutlines.push_back(placed.part);
      } else {
        append(ctx.onTop(c->texture(), blend, placed.part), placed.vertices.data(),
               static_cast<int>(placed.vertices.size()), nullptr);
      }
      return;
    }
  }
  ctx.pushQuadUV(c->texture(), blend, t, c->x0, c->y0, x1, y1, color, u(c->x0), v(c->y0), u(x1), v(y1));
}

// The cut placed on the output under `t` with these colours: the one placed so in this frame
// or the latest one that drew the composite, or placed now.
const CompositeCut::Placed& Compositor::placedCut(const Frame& f, CompositeCut& cut, const Affine& t,
                                                  SDL_Color flatColor, SDL_Color color,
                                                  const std::function<SDL_FPoint(const Point&)>& texel) {
  if (cut.placedFrame != f.number) {
    std::erase_if(cut.placed, [&](const CompositeCut::Placed& p) { return p.frame != cut.placedFrame; });
    cut.placedFrame = f.number;
  }
  for (CompositeCut::Placed& p : cut.placed) {
    if (sameTransform(p.transform, t) && sameColor(p.flatColor, flatColor) && sameColor(p.color, color)) {
      p.frame = f.number;
      return p;
    }
  }
  CompositeCut::Placed& p = cut.placed.emplace_back();
  p.transform = t, p.flatColor = flatColor, p.color = color, p.frame = f.number;
  auto onOutput = [&](const Polygon& points) {
    Polygon out;
    out.reserve(points.size());
    for (const Point& q : points) out.push_back(t.apply(q));
    return out;
  };
  auto vertex = [](const Point& d, SDL_Color col, SDL_FPoint uv) {
    return SDL_Vertex{{static_cast<float>(d.x), static_cast<float>(d.y)}, col, uv};
  };
  if (cut.flatCorners > 0) {
    const Polygon ring = onOutput(cut.ring.points);
    p.flat = Outline(Polygon(ring.begin(), ring.begin() + cut.flatCorners));
    p.vertices.reserve(cut.flatCorners + ring.size());
    for (int k = 0; k < cut.flatCorners; ++k) p.vertices.push_back(vertex(ring[k], flatColor, {0, 0}));
    for (size_t k = 0; k < ring.size(); ++k) p.vertices.push_back(vertex(ring[k], color, texel(cut.ring.points[k])));
    p.part = Outline(onOutput(cut.part));
  } else {
    p.part = Outline(onOutput(cut.part));
    const Polygon& part = p.part.points;
    p.vertices.reserve(part.size());
    for (size_t k = 0; k < part.size(); ++k) p.vertices.push_back(vertex(part[k], color, texel(cut.part[k])));
  }
  return p;
}

// Where a composite of `o` at scale `s` lies: the mask's placement in the object's space, the
// part of that space it covers, and its size in texels (the scale lowered for a picture that
// would be too large). None when there is nothing to compose (nested too deep, or an empty area).
std::optional<CompositeArea> Compositor::compositeArea(int depth, const DisplayObject& o, double s,
                                                       const Luminance& lum) {
  if (depth + 1 >= kMaxMaskDepth) return std::nullopt;
  CompositeArea out;
  out.maskToLocal = maskTransform(*o.mask, lum.width, lum.height);
  Bounds maskArea = transformedRect(0, 0, lum.width, lum.height, out.maskToLocal);
  Bounds area = o.localBounds();
  if (area.empty()) return std::nullopt;
  double margin = widestStroke(o) + 2.0 / s;
  area = {std::max(area.xMin - margin, maskArea.xMin), std::max(area.yMin - margin, maskArea.yMin),
          std::min(area.xMax + margin, maskArea.xMax), std::min(area.yMax + margin, maskArea.yMax)};
  if (!(area.xMax > area.xMin && area.yMax > area.yMin)) return std::nullopt;
  double longest = std::max(area.width(), area.height()) * s;
  if (longest > kMaxCompositeSide) s *= kMaxCompositeSide / longest;
  int w = std::max(1, static_cast<int>(std::ceil(area.width() * s)));
  int h = std::max(1, static_cast<int>(std::ceil(area.height() * s)));
  if (lum.outlined) {
    // Only as far as the mask lets anything through (a slice's mask is mostly shut): whole
    // texels of the same grid, so that what is kept is texel for texel what the whole area holds.
    if (lum.outline.empty()) return std::nullopt;
    Bounds open{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const Point& corner : lum.outline) {
      const Point p = out.maskToLocal.apply(corner);
      out.outline.push_back(p);
      open.xMin = std::min(open.xMin, p.x), open.yMin = std::min(open.yMin, p.y);
      open.xMax = std::max(open.xMax, p.x), open.yMax = std::max(open.yMax, p.y);
    }
    const double slack = 2.0 / s;
    auto texel = [&](double v, double from, int most, bool up) {
      const double at = (v - from) * s;
      return std::clamp(static_cast<int>(up ? std::ceil(at) : std::floor(at)), 0, most);
    };
    const int x0 = texel(open.xMin - slack, area.xMin, w, false), x1 = texel(open.xMax + slack, area.xMin, w, true);
    const int y0 = texel(open.yMin - slack, area.yMin, h, false), y1 = texel(open.yMax + slack, area.yMin, h, true);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    area.xMin += x0 / s, area.yMin += y0 / s;
    area.xMax = area.xMin + (x1 - x0) / s, area.yMax = area.yMin + (y1 - y0) / s;
    w = x1 - x0, h = y1 - y0;
  }
  out.area = area;
  out.scale = s;
  out.width = w;
  out.height = h;
  return out;
}

// What a finished composite covers, in the masked object's local space, and where it lives.
static void place(Composite& c, const CompositeArea& a, bool onGpu, ShapeParts shape) {
  c.onGpu = onGpu;
  c.scale = a.scale;
  c.x0 = a.area.xMin;
  c.y0 = a.area.yMin;
  c.width = a.width;
  c.height = a.height;
  c.outline = a.outline;
  c.flat = std::move(shape.flat);
  c.reach = std::move(shape.reach);
  c.cut = {};
}

// The same picture as compose(), drawn by the GPU: the object into a scratch target, the mask's
// luminance into the composite, then the object multiplied by it. The CPU only submits.
// Both say whether a picture the object draws was still decoding.
bool Compositor::composeOnGpu(Frame& f, Context& ctx, int depth, const DisplayObject& o, double s, const Luminance& lum,
                              Composite& c) {
  c.width = c.height = 0;
  c.scale = s;
  const std::optional<CompositeArea> placed = compositeArea(depth, o, s, lum);
  if (!placed) return false;
  const int w = placed->width, h = placed->height;
  SDL_Texture* maskTex = maskTexture(ctx, o.mask->image, lum, f.number);
  SDL_Texture* scratch = scratchTarget(ctx, depth + 1, w, h, f.number);
  if (!maskTex || !scratch) return false;
  ctx.flush();  // what is queued belongs to the target in use, and may sample the page
  const bool onPage = placeOnPage(ctx, c, w, h);
  SDL_Texture* target = onPage ? c.page->texture : compositeTexture(ctx, c, w, h, SDL_TEXTUREACCESS_TARGET);
  if (!target) return false;
  SDL_Renderer* r = ctx.renderer;
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  const Affine toTexels = placed->toTexels();

  ctx.setTarget(scratch);
  clearTarget(r);
  const bool pending = drawContent_(f, ctx, depth + 1, o, toTexels);
  ctx.flush();

  ctx.setTarget(target);
  // On a page only the composite's own rectangle is cleared (its gutter too) and drawn in.
  const int ox = onPage ? c.pageX : 0, oy = onPage ? c.pageY : 0;
  if (onPage) {
    const SDL_Rect padded{ox - kGutter, oy - kGutter, w + 2 * kGutter, h + 2 * kGutter}, own{ox, oy, w, h};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderFillRect(r, &padded);
    SDL_RenderSetClipRect(r, &own);
  } else {
    clearTarget(r);
  }
  const Affine at = translation(ox, oy);
  ctx.pushQuad(maskTex, SDL_BLENDMODE_NONE, at * toTexels * placed->maskToLocal, 0, 0, lum.width, lum.height,
               {255, 255, 255, 255});
  ctx.flush();
  int sw = 1, sh = 1;
  SDL_QueryTexture(scratch, nullptr, nullptr, &sw, &sh);
  ctx.pushQuad(scratch, multiplyByTargetAlpha(), at, 0, 0, w, h, {255, 255, 255, 255}, static_cast<float>(w) / sw,
               static_cast<float>(h) / sh);
  ctx.flush();
  if (onPage) SDL_RenderSetClipRect(r, nullptr);
  ctx.setTarget(previous);

  place(c, *placed, true, windowed_ ? shapeParts(o, *placed, lum) : ShapeParts{});
  return pending;
}

bool Compositor::compose(Frame& f, Context& ctx, int depth, const DisplayObject& o, double s, const Luminance& lum,
                         Composite& c) {
  c.width = c.height = 0;
  c.scale = s;
  const std::optional<CompositeArea> placed = compositeArea(depth, o, s, lum);
  if (!placed) return false;
  const int w = placed->width, h = placed->height;
  Context* off = offscreenContext(depth + 1, w, h);
  if (!off) return false;

  // Draw the object in its local space, premultiplied onto transparent black.
  SDL_Rect all{0, 0, w, h};
  SDL_SetRenderDrawBlendMode(off->renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(off->renderer, 0, 0, 0, 0);
  SDL_RenderFillRect(off->renderer, &all);
  const Affine toTexels = placed->toTexels();
  const bool pending = drawContent_(f, *off, depth + 1, o, toTexels);
  off->flush();
  SDL_RenderFlush(off->renderer);

  pixels_.resize(static_cast<size_t>(w) * h);
  applyMask(static_cast<const uint32_t*>(off->surface->pixels), off->surface->pitch, w, h, toTexels.inverse(), lum,
            placed->maskToLocal, pixels_.data());

  SDL_Texture* texture = compositeTexture(ctx, c, w, h, SDL_TEXTUREACCESS_STATIC);
  if (!texture) return pending;
  // A texture still queued in the batch must not change under it.
  if (ctx.queued(texture)) ctx.flush();
  SDL_UpdateTexture(texture, nullptr, pixels_.data(), w * 4);
  place(c, *placed, false, windowed_ ? shapeParts(o, *placed, lum) : ShapeParts{});
  return pending;
}
// A GPU's first composition pays for setting up its drawing states (a software rasteriser
// compiles each one): done once, out of sight before a frame's clear, with the first mask that
// is ready, so that a board's first frame does not pay for it.
void Compositor::warm(Context& ctx, const std::string& maskName, uint64_t frame) {
  if (!gpu_ || warmed_) return;
  warmed_ = true;
  SDL_Renderer* r = ctx.renderer;
  auto mask = ctx.maskTextures.find(maskName);
  SDL_Texture* maskTex = mask != ctx.maskTextures.end() ? mask->second.texture : nullptr;
  SDL_Texture* scratch = scratchTarget(ctx, 1, 256, 256, frame);
  SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
  if (maskTex && scratch && target) {
    const SDL_Color white{255, 255, 255, 255};
    const Affine none{};
    ctx.flush();
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    ctx.setTarget(scratch);  // an object's content: shapes and pictures
    clearTarget(r);
    ctx.pushQuad(nullptr, SDL_BLENDMODE_BLEND, none, 0, 0, 4, 4, white);
    ctx.flush();
    ctx.pushQuad(maskTex, SDL_BLENDMODE_BLEND, none, 0, 0, 4, 4, white);
    ctx.flush();
    ctx.setTarget(target);  // the mask, and the content multiplied by it
    clearTarget(r);
    ctx.pushQuad(maskTex, SDL_BLENDMODE_NONE, none, 0, 0, 4, 4, white);
    ctx.flush();
    ctx.pushQuad(scratch, multiplyByTargetAlpha(), none, 0, 0, 4, 4, white);
    ctx.flush();
    ctx.setTarget(previous);  // the composite on the screen, which the frame then clears
    ctx.pushQuad(target, premultipliedBlend(BlendMode::Normal), none, 0, 0, 4, 4, {0, 0, 0, 0});
    ctx.flush();
  }
  if (target) SDL_DestroyTexture(target);
}

bool Compositor::canComposeOnGpu(SDL_Renderer* r) {
  if (!SDL_RenderTargetSupported(r)) return false;
  SDL_Texture* probe = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
  if (!probe) return false;
  bool ok = SDL_SetTextureBlendMode(probe, multiplyByTargetAlpha()) == 0 &&
            SDL_SetTextureBlendMode(probe, premultipliedBlend(BlendMode::Normal)) == 0 &&
            SDL_SetTextureBlendMode(probe, premultipliedBlend(BlendMode::Add)) == 0;
  SDL_DestroyTexture(probe);
  return ok;
}

}  // namespace engine::render::sdl
