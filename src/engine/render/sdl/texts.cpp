#include "engine/render/sdl/texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/sdl/fontMeasurer.h"

namespace engine::render::sdl {

namespace {

// A raster within these of a text's size stands in for it while the size changes.
constexpr double kLargestUpscale = 1.25, kLargestDownscale = 0.5;
// Sizes of texts not drawn for this many frames are forgotten (when many are kept, at most once
// in as many frames).
constexpr uint64_t kForgetAfterFrames = 120;
constexpr size_t kSizesKept = 512;
// A text drawn at least this fraction of its size at rest may be drawn from its raster at rest.
constexpr double kSmallestAtRest = 0.15;

// How much smaller than at rest `o` is drawn: its own and its groups' scales below 1 (a scale
// above 1 counts as 1).
double shrinkOf(const DisplayObject& o) {
  double shrunk = 1;
  for (const DisplayObject* p = &o; p; p = p->parent()) {
    shrunk *= std::min(1.0, std::sqrt(std::abs(p->xScale * p->yScale)));
  }
  return shrunk;
}

}  // namespace

void Texts::keyOf(const Context& ctx, const DisplayObject& o, int px, bool sized, std::string& out) const {
  out.clear();
  if (!sized) {
    char where[32];
    std::snprintf(where, sizeof where, "%p\x1f", static_cast<const void*>(&ctx));
    out += where;
  }
  out += o.text;
  out += '\x1f';
  out += o.font;
  char tail[96];
  if (sized) {
    std::snprintf(tail, sizeof tail, "\x1f%d\x1f%.4f\x1f%.4f\x1f%d", px, o.fontSize, o.wrapWidth,
                  static_cast<int>(o.align));
  } else {
    std::snprintf(tail, sizeof tail, "\x1f%.4f\x1f%.4f\x1f%d", o.fontSize, o.wrapWidth, static_cast<int>(o.align));
  }
  out += tail;
}

SDL_Texture* Texts::rasterise(Context& ctx, const DisplayObject& o, int px) {
  bool fellBack = false;
  const std::string& file = fonts_->resolve(o.font, &fellBack);
  if (fellBack) store_.recordMissing("fonts/" + o.font + ".ttf");
  if (file.empty()) return nullptr;
  TextLayout own;
  const TextLayout* layout = nullptr;
  if (auto* measurer = dynamic_cast<FontMeasurer*>(o.measurer.get())) {
    layout = &measurer->layoutOf(o);
  } else if (layoutText(*fonts_, o, own)) {
    layout = &own;
  }
  if (!layout || layout->lines.empty()) return nullptr;
  SDL_Surface* glyphs = rasterizeText(*fonts_, o, *layout, px);
  if (!glyphs) return nullptr;
  SDL_Texture* made = textureFromSurface(ctx.renderer, glyphs);
  SDL_FreeSurface(glyphs);
  return made;
}

bool Texts::rasterised(const Context& ctx, const DisplayObject& o, const Affine& t) {
  if (o.text.empty() || o.fontSize <= 0) return true;
  const int px = static_cast<int>(std::lround(o.fontSize * deviceScale(t)));
  if (px < 1) return true;
  keyOf(ctx, o, px, true, key_);
  return ctx.texts.count(key_) != 0;
}

SDL_Texture* Texts::texture(Context& ctx, const DisplayObject& o, const Affine& t, uint64_t frame) {
  if (o.text.empty() || o.fontSize <= 0) return nullptr;
  double s = deviceScale(t);
  int px = static_cast<int>(std::lround(o.fontSize * s));
  if (px < 1) return nullptr;
  keyOf(ctx, o, px, true, key_);
  auto it = ctx.texts.find(key_);
  Sizes* sizes = nullptr;
  if (followSizes_) {
    keyOf(ctx, o, px, false, textKey_);
    if (sizes_.size() > kSizesKept && prunedAt_ + kForgetAfterFrames < frame) {
      std::erase_if(sizes_, [frame](const auto& e) { return e.second.frame + kForgetAfterFrames < frame; });
      prunedAt_ = frame;
    }
    sizes = &sizes_[textKey_];
    // Drawn in the frame before (or earlier in this one) at another size: the size is changing.
    const bool changing = sizes->frame != 0 && sizes->frame + 1 >= frame && sizes->drawn != px &&
                          (sizes->asked != px || sizes->frame == frame);
    const double ratio = sizes->drawn > 0 ? static_cast<double>(px) / sizes->drawn : 0;
    if (it == ctx.texts.end() && changing && ratio <= kLargestUpscale && ratio >= kLargestDownscale) {
      keyOf(ctx, o, sizes->drawn, true, nearKey_);
      auto near = ctx.texts.find(nearKey_);
      if (near != ctx.texts.end() && near->second.texture) {
        sizes->asked = px;
        sizes->frame = frame;
        near->second.lastUsed = frame;
        return near->second.texture;
      }
    }
    // Drawn smaller than at rest (its own or a group's scale below 1, as while it pops in): while
    // that size changes, or when it was not drawn just before, the raster of its size at rest
    // stands in, made once while the size changes (a text growing into place is rasterised once,
    // not at every step of its growth). A size that holds gets its own raster, as above.
    const double shrunk = shrinkOf(o);
    const bool recent = sizes->frame != 0 && sizes->frame + 1 >= frame;
    if (it == ctx.texts.end() && shrunk < 1 - 1e-9 && shrunk >= kSmallestAtRest && (changing || !recent)) {
      const int restPx = static_cast<int>(std::lround(o.fontSize * s / shrunk));
      keyOf(ctx, o, restPx, true, nearKey_);
      auto rest = ctx.texts.find(nearKey_);
      if (rest == ctx.texts.end() && changing) {
        rest = ctx.texts.emplace(nearKey_, HeldTexture(rasterise(ctx, o, restPx), frame)).first;
      }
      if (rest != ctx.texts.end() && rest->second.texture) {
        *sizes = {px, restPx, frame};
        rest->second.lastUsed = frame;
        return rest->second.texture;
      }
    }
  }
  if (it == ctx.texts.end()) it = ctx.texts.emplace(key_, HeldTexture(rasterise(ctx, o, px), frame)).first;
  it->second.lastUsed = frame;
  if (sizes) *sizes = {px, px, frame};
  return it->second.texture;
}

void Texts::draw(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend, uint64_t frame) {
  SDL_Texture* tex = texture(ctx, o, t, frame);
  if (!tex) return;
  Point box = measureText(o);
  Point off = o.anchorOffset();
  ctx.pushQuad(tex, sdlBlend(blend), t, off.x, off.y, off.x + box.x, off.y + box.y, paintColor(o.fill, alpha));
}

}  // namespace engine::render::sdl
