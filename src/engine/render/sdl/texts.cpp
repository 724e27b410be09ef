#include "engine/render/sdl/texts.h"

#include <cmath>
#include <cstdio>

#include "engine/render/sdl/fontMeasurer.h"

namespace engine::render::sdl {

SDL_Texture* Texts::texture(Context& ctx, const DisplayObject& o, const Affine& t, uint64_t frame) {
  if (o.text.empty() || o.fontSize <= 0) return nullptr;
  double s = deviceScale(t);
  int px = static_cast<int>(std::lround(o.fontSize * s));
  if (px < 1) return nullptr;
  key_.clear();
  key_ += o.text;
  key_ += '\x1f';
  key_ += o.font;
  char tail[96];
  std::snprintf(tail, sizeof tail, "\x1f%d\x1f%.4f\x1f%.4f\x1f%d", px, o.fontSize, o.wrapWidth,
                static_cast<int>(o.align));
  key_ += tail;
  auto it = ctx.texts.find(key_);
  if (it == ctx.texts.end()) {
    SDL_Texture* made = nullptr;
    bool fellBack = false;
    const std::string& file = fonts_.resolve(o.font, &fellBack);
    if (fellBack) store_.recordMissing("fonts/" + o.font + ".ttf");
    if (!file.empty()) {
      TextLayout own;
      const TextLayout* layout = nullptr;
      if (auto* measurer = dynamic_cast<FontMeasurer*>(o.measurer.get())) {
        layout = &measurer->layoutOf(o);
      } else if (layoutText(fonts_, o, own)) {
        layout = &own;
      }
      if (layout && !layout->lines.empty()) {
        SDL_Surface* glyphs = rasterizeText(fonts_, o, *layout, px);
        if (glyphs) {
          made = textureFromSurface(ctx.renderer, glyphs);
          SDL_FreeSurface(glyphs);
        }
      }
    }
    it = ctx.texts.emplace(key_, HeldTexture(made, frame)).first;
  }
  it->second.lastUsed = frame;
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
