#include "engine/render/sdl/context.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/sdl/pictureStore.h"

namespace engine::render::sdl {

SDL_Texture* textureFromSurface(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

Batch& Context::use(SDL_Texture* texture, SDL_BlendMode blend) {
  Batch& b = batch;
  // Whatever comes after the batch's triangles comes before these.
  if ((!b.indices.empty() && (b.texture != texture || b.blend != blend)) || !after.indices.empty()) flush();
  b.texture = texture;
  b.blend = blend;
  return b;
}

Batch& Context::beneath(SDL_BlendMode flat, const Outline& inside, SDL_Texture* texture, SDL_BlendMode blend) {
  bool fits = batch.indices.empty() || (batch.texture == nullptr && batch.blend == flat);
  fits = fits && (after.indices.empty() || (after.texture == texture && after.blend == blend));
  for (size_t i = 0; fits && i < afterOutlines.size(); ++i) fits = apart(inside, afterOutlines[i]);
  if (!fits) flush();
  batch.texture = nullptr, batch.blend = flat;
  after.texture = texture, after.blend = blend;
  return batch;
}

Batch& Context::onTop(SDL_Texture* texture, SDL_BlendMode blend, const Outline& outline) {
  if (after.indices.empty() || after.texture != texture || after.blend != blend) return use(texture, blend);
  afterOutlines.push_back(outline);
  return after;
}

static void draw(SDL_Renderer* renderer, Batch& b) {
  if (!b.indices.empty()) {
    if (b.texture) {
      SDL_SetTextureBlendMode(b.texture, b.blend);
    } else {
      SDL_SetRenderDrawBlendMode(renderer, b.blend);
    }
    SDL_RenderGeometry(renderer, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()), b.indices.data(),
                       static_cast<int>(b.indices.size()));
  }
  b.vertices.clear();
  b.indices.clear();
}

void Context::flush() {
  draw(renderer, batch);
  draw(renderer, after);
  afterOutlines.clear();
}

// Corners go top-left, top-right, bottom-right, bottom-left and the two triangles share the
// diagonal, which lets the software renderer copy an upright quad as a rectangle.
void Context::pushQuadUV(SDL_Texture* tex, SDL_BlendMode blend, const Affine& t, double x0, double y0, double x1,
                         double y1, SDL_Color color, float u0, float v0, float u1, float v1) {
  Batch& b = use(tex, blend);
  int base = static_cast<int>(b.vertices.size());
  const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    Point p = t.apply({xs[i], ys[i]});
    b.vertices.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, color, {us[i], vs[i]}});
  }
  b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Context::setTarget(SDL_Texture* target) {
  if (SDL_GetRenderTarget(renderer) == target) return;
  SDL_SetRenderTarget(renderer, target);
  ++targetSwitches;
}

std::unique_ptr<Context> softwareContext(int w, int h) {
  auto ctx = std::make_unique<Context>();
  ctx->surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!ctx->surface) {
    SDL_Log("render: cannot make a %dx%d surface: %s", w, h, SDL_GetError());
    return nullptr;
  }
  ctx->renderer = SDL_CreateSoftwareRenderer(ctx->surface);
  if (!ctx->renderer) {
    SDL_Log("render: no software renderer: %s", SDL_GetError());
    return nullptr;
  }
  return ctx;
}

// The window's SDL_Renderer: the GPU backend SDL picks, software when there is none.
SDL_Renderer* windowSdlRenderer(SDL_Window* window) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) {
    SDL_Log("render: no accelerated renderer (%s), drawing in software", SDL_GetError());
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) SDL_Log("render: no renderer: %s", SDL_GetError());
  return r;
}

HeldList Context::held() {
  HeldList all;
  for (auto& [k, t] : textures) {
    // A capture is the only copy of what a screen showed: it stays until the tree lets go of it
    // (see Captures::releaseUnshown), counted.
    if (isCapture(k)) {
      all.add(t.bytes, t.lastUsed, nullptr);
      continue;
    }
    all.add(t.bytes, t.lastUsed, [this, key = k] {
      textures[key].release();
      textures.erase(key);
      std::erase_if(images, [&](const auto& slot) { return slot.second.file == key; });
    });
  }
  for (auto& [k, t] : texts) {
    all.add(t.bytes, t.lastUsed, [this, key = k] {
      texts[key].release();
      texts.erase(key);
    });
  }
  // A page of composites is one texture: held whole while any of its composites is, used when
  // the latest of them was, and let go with all of them.
  std::unordered_map<const AtlasPage*, uint64_t> pages;
  for (auto& [k, c] : composites) {
    if (c.page) {
      uint64_t& used = pages[c.page.get()];
      used = std::max(used, c.held.lastUsed);
      continue;
    }
    all.add(c.held.bytes, c.held.lastUsed, [this, key = k] {
      composites[key].release();
      composites.erase(key);
    });
  }
  if (atlas && !pages.count(atlas.get())) pages[atlas.get()] = 0;  // new composites go to it
  for (const auto& [each, used] : pages) {
    const AtlasPage* page = each;  // a structured binding is not captured by every compiler we build with
    all.add(textureBytes(page->texture), used, [this, page] {
      for (auto it = composites.begin(); it != composites.end();) {
        if (it->second.page.get() == page) {
          it->second.release();
          it = composites.erase(it);
        } else {
          ++it;
        }
      }
      if (atlas.get() == page) atlas.reset();
    });
  }
  for (auto& [k, t] : maskTextures) {
    all.add(t.bytes, t.lastUsed, [this, key = k] {
      maskTextures[key].release();
      maskTextures.erase(key);
    });
  }
  for (auto& t : scratch) {
    all.add(t.bytes, t.lastUsed, [held = &t] { held->release(); });
  }
  return all;
}

}  // namespace engine::render::sdl
