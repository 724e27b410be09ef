// The compositor's textures on the GPU: mask pictures as alpha, drawing targets per mask depth,
// and the textures and shared pages composites are made in.
#include <algorithm>

#include "engine/render/sdl/compositor.h"

namespace engine::render::sdl {

namespace {

// GPU composites share pages of this many texels a side; one larger than a page less its gutter
// gets a render target of its own.
constexpr int kPageSide = 1024;

}  // namespace

// The mask picture's luminance as the alpha of a white texture.
SDL_Texture* Compositor::maskTexture(Context& ctx, const std::string& name, const Luminance& lum, uint64_t frame) {
  auto it = ctx.maskTextures.find(name);
  if (it != ctx.maskTextures.end()) {
    it->second.lastUsed = frame;
    return it->second.texture;
  }
  SDL_Texture* t =
      SDL_CreateTexture(ctx.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, lum.width, lum.height);
  if (t) {
    auto made = maskTexels_.find(name);
    if (made != maskTexels_.end() && made->second.size() == lum.values.size()) {
      SDL_UpdateTexture(t, nullptr, made->second.data(), lum.width * 4);
    } else {
      std::vector<uint32_t> pixels = maskTexels(lum);
      SDL_UpdateTexture(t, nullptr, pixels.data(), lum.width * 4);
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  maskTexels_.erase(name);
  ctx.maskTextures.emplace(name, HeldTexture(t, frame));
  return t;
}

// A drawing target of at least w × h texels for one mask depth (grown, never shrunk).
SDL_Texture* Compositor::scratchTarget(Context& ctx, int depth, int w, int h, uint64_t frame) {
  if (static_cast<int>(ctx.scratch.size()) < depth + 1) ctx.scratch.resize(depth + 1);
  HeldTexture& held = ctx.scratch[depth];
  SDL_Texture*& t = held.texture;
  int tw = 0, th = 0;
  if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  if (!t || tw < w || th < h) {
    if (t) SDL_DestroyTexture(t);
    tw = (std::max(w, tw) + 255) / 256 * 256, th = (std::max(h, th) + 255) / 256 * 256;
    t = SDL_CreateTexture(ctx.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    held.bytes = textureBytes(t);
  }
  held.lastUsed = frame;
  return t;
}

// A composite's texture of w × h texels with `access` (a render target, or static pixels from the
// CPU): the one it has when that fits, else a new one.
SDL_Texture* Compositor::compositeTexture(Context& ctx, Composite& c, int w, int h, int access) {
  if (c.page) {
    if (ctx.queued(c.page->texture)) ctx.flush();  // it may be queued in the batch
    c.page.reset();
  }
  SDL_Texture*& texture = c.held.texture;
  if (texture) {
    int tw = 0, th = 0, had = 0;
    SDL_QueryTexture(texture, nullptr, &had, &tw, &th);
    if (tw != w || th != h || had != access) {
      if (ctx.queued(texture)) ctx.flush();  // it may be queued in the batch
      c.held.release();
    }
  }
  if (!texture) {
    texture = SDL_CreateTexture(ctx.renderer, SDL_PIXELFORMAT_ARGB8888, access, w, h);
    if (!texture) return nullptr;
    if (access == SDL_TEXTUREACCESS_STATIC) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  return texture;
}

// A rectangle of w × h texels (and its gutter) for a GPU composite on the context's page, a new
// page when the page is full. False when it is too large for a page.
bool Compositor::placeOnPage(Context& ctx, Composite& c, int w, int h) {
  const int pw = w + 2 * kGutter, ph = h + 2 * kGutter;
  if (pw > kPageSide || ph > kPageSide) return false;
  AtlasPage* page = ctx.atlas.get();
  if (page && page->cursorX + pw > page->width) {
    page->shelfY += page->shelfHeight;
    page->shelfHeight = page->cursorX = 0;
  }
  if (!page || page->shelfY + ph > page->height) {
    auto made = std::make_shared<AtlasPage>();
    made->texture =
        SDL_CreateTexture(ctx.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kPageSide, kPageSide);
    if (!made->texture) return false;
    SDL_SetTextureScaleMode(made->texture, SDL_ScaleModeLinear);
    made->width = made->height = kPageSide;
    ctx.atlas = std::move(made);
    page = ctx.atlas.get();
  }
  if (c.held.texture) {
    if (ctx.queued(c.held.texture)) ctx.flush();  // it may be queued in the batch
    c.held.release();
  }
  c.page = ctx.atlas;
  c.pageX = page->cursorX + kGutter;
  c.pageY = page->shelfY + kGutter;
  page->cursorX += pw;
  page->shelfHeight = std::max(page->shelfHeight, ph);
  return true;
}

}  // namespace engine::render::sdl
