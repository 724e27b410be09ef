// One SDL_Renderer and what is made for it: the textures it holds (each with its size and the
// frame that last drew it, under the renderer's memory budget), the batch of triangles queued for
// it, and the blend modes and paint conversions every drawing shares. The main output is one
// context (the window's GPU renderer, or a software renderer on a surface); masked objects
// composed on the CPU are drawn into software contexts of their own.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/displayObject.h"
#include "engine/render/sdl/budget.h"
#include "engine/render/sdl/outlines.h"

namespace engine::render::sdl {

inline double deviceScale(const Affine& t) { return std::sqrt(std::abs(t.a * t.d - t.b * t.c)); }

inline Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

inline Uint8 channel(double v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

inline SDL_Color paintColor(const Color& c, double alpha) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

inline SDL_BlendMode sdlBlend(BlendMode mode) {
  return mode == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Composition on the GPU. Drawing onto transparent black leaves premultiplied colour; the mask's
// luminance is copied into the composite's alpha, and the drawn object is then multiplied by
// that alpha (colour and alpha alike). The composite is drawn premultiplied.
inline SDL_BlendMode multiplyByTargetAlpha() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
}
inline SDL_BlendMode premultipliedBlend(BlendMode mode) {
  if (mode == BlendMode::Add) {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
  }
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

inline Bounds transformedRect(double x0, double y0, double x1, double y1, const Affine& t) {
  Point c[4] = {t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x1, y1}), t.apply({x0, y1})};
  Bounds b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c) {
    b.xMin = std::min(b.xMin, p.x), b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x), b.yMax = std::max(b.yMax, p.y);
  }
  return b;
}

struct Batch {
  SDL_Texture* texture = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

struct ImageSlot {
  double scale = -1;  // content scale the variant was picked for
  std::string file;   // the variant drawn: a key of Context::textures
};

inline uint64_t textureBytes(SDL_Texture* t) {
  if (!t) return 0;
  Uint32 format = 0;
  int w = 0, h = 0;
  if (SDL_QueryTexture(t, &format, nullptr, &w, &h) != 0) return 0;
  return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * SDL_BYTESPERPIXEL(format);
}

// A texture under the memory budget: its size and the frame that last drew it. Null when what it
// would show could not be made (kept, so that it is not tried again every frame).
struct HeldTexture {
  SDL_Texture* texture = nullptr;
  uint64_t bytes = 0;
  uint64_t lastUsed = 0;
  HeldTexture() = default;
  HeldTexture(SDL_Texture* t, uint64_t frame) : texture(t), bytes(textureBytes(t)), lastUsed(frame) {}
  void release() {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    bytes = 0;
  }
};

// A render target that GPU composites share, each in a rectangle of its own (shelves filled left
// to right, top to bottom; a rectangle is not used again, the page goes with its last composite).
// A software GL rasteriser finishes everything drawn so far whenever a frame samples a render
// target other than the last one: composites in one page are drawn without that, and batch.
struct AtlasPage {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int shelfY = 0, shelfHeight = 0, cursorX = 0;
  AtlasPage() = default;
  AtlasPage(const AtlasPage&) = delete;
  AtlasPage& operator=(const AtlasPage&) = delete;
  ~AtlasPage() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

// How a window draws a composite at one device scale (in the object's local space): the part of
// its rectangle that shows anything and, when part of it is one flat colour, that part (the
// ring's first `flatCorners` points) and the ring of texels around it.
struct CompositeCut {
  double deviceScale = -1;
  Polygon part;
  Ring ring;
  int flatCorners = 0;
  // The cut placed on the output under one transform and paint: its vertices (the flat corners
  // first when it has a flat part, then the textured ones) and its outlines there. Kept while an
  // object draws it so frame after frame (a still board's slices are not placed again); an entry
  // not drawn in the latest frame that drew the composite goes with the next one.
  struct Placed {
    Affine transform;
    SDL_Color flatColor{}, color{};
    uint64_t frame = 0;
    std::vector<SDL_Vertex> vertices;
    Outline flat, part;
  };
  std::vector<Placed> placed;
  uint64_t placedFrame = 0;  // the latest frame that drew it
};

// A masked object's picture, keyed by what it shows (its content, mask and tint) at a scale.
struct Composite {
  bool valid = false;         // false when composed while one of its pictures was still decoding
  double scale = 0;           // texels per local unit
  double x0 = 0, y0 = 0;      // local position of the texture's top-left corner
  int width = 0, height = 0;  // texels; 0 when everything is masked away
  HeldTexture held;
  bool onGpu = false;  // a render target holding premultiplied colour
  // The mask's convex outline in local space (empty: not known): nothing shows outside it.
  std::vector<Point> outline;
  // Where it holds its masked shape's own colour and nothing else (local space; empty: nowhere).
  std::vector<Point> flat;
  // A convex outline of all its masked shape draws (local space; empty: not known).
  std::vector<Point> reach;
  // What the latest draw cut it to, kept while it is drawn at the same scale.
  mutable CompositeCut cut;
  // On a page of GPU composites (then `held` holds no texture of its own, only the bytes of its
  // rectangle): the page and the texel where the composite's rectangle starts.
  std::shared_ptr<AtlasPage> page;
  int pageX = 0, pageY = 0;
  SDL_Texture* texture() const { return page ? page->texture : held.texture; }
  void release() {
    held.release();
    page.reset();
  }
};

// One SDL_Renderer with the textures made for it. The main output is one; masked objects are
// drawn into software contexts (one per nesting level).
struct Context {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;                         // the drawing surface of a software context (owned)
  std::unordered_map<std::string, ImageSlot> images;      // by image name
  std::unordered_map<std::string, HeldTexture> textures;  // by resolved file or capture name
  std::unordered_map<std::string, HeldTexture> texts;
  std::unordered_map<uint64_t, Composite> composites;         // by what they show and their scale
  std::unordered_map<std::string, HeldTexture> maskTextures;  // luminance as alpha, by mask picture
  std::vector<HeldTexture> scratch;                           // GPU drawing targets, by mask depth
  std::shared_ptr<AtlasPage> atlas;                           // the page new GPU composites go to
  // The composite each masked object showed in this frame and the one before, so that one whose
  // new picture waits for the next frame's budget still shows its previous one.
  std::unordered_map<const DisplayObject*, uint64_t> shownNow, shownBefore;
  Batch batch;
  // Textured triangles drawn right after the batch (see beneath()), and their outlines on the
  // output.
  Batch after;
  std::vector<Outline> afterOutlines;
  uint64_t targetSwitches = 0;  // render-target changes made in it

  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context() {
    releaseTextures();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  void releaseTextures() {
    for (auto& [k, t] : textures) t.release();
    for (auto& [k, t] : texts) t.release();
    for (auto& [k, c] : composites) c.release();
    atlas.reset();
    for (auto& [k, t] : maskTextures) t.release();
    for (auto& t : scratch) t.release();
    textures.clear(), texts.clear(), composites.clear(), maskTextures.clear(), scratch.clear();
    images.clear(), shownNow.clear(), shownBefore.clear();
    batch.vertices.clear(), batch.indices.clear();
    after.vertices.clear(), after.indices.clear(), afterOutlines.clear();
  }
  // Files found missing may be there now: what was made without them (a null texture, a
  // variant picked among the files there were, composites and mask textures) is made again.
  void forgetMadeWithoutFiles() {
    std::erase_if(textures, [](const auto& entry) { return !entry.second.texture; });
    for (auto& [k, t] : maskTextures) t.release();
    for (auto& [k, c] : composites) c.release();
    maskTextures.clear(), composites.clear(), images.clear(), shownNow.clear(), shownBefore.clear();
    atlas.reset();
  }
  // Triangles queue up in the batch while they share a texture and a blend mode.
  Batch& use(SDL_Texture* texture, SDL_BlendMode blend);
  // Untextured triangles that go into the batch (blended with `flat`) within `inside` (a convex
  // polygon on the output), each drawn before the textured triangles of `texture` that go into
  // `after` with them, and that lie apart from what `after` holds already: a run of composites
  // drawn as a flat colour ringed by their texels stays two draw calls. Returns the batch; add
  // the textured triangles to `after` and their outline to `afterOutlines`.
  Batch& beneath(SDL_BlendMode flat, const Outline& inside, SDL_Texture* texture, SDL_BlendMode blend);
  // Textured triangles within `outline` (a convex polygon on the output): into `after` when that
  // holds triangles of the same texture and blend (outline noted), else into the batch.
  Batch& onTop(SDL_Texture* texture, SDL_BlendMode blend, const Outline& outline);
  // Whether `texture` is queued to be drawn (it must not change before that).
  bool queued(const SDL_Texture* texture) const {
    return (!batch.indices.empty() && batch.texture == texture) || (!after.indices.empty() && after.texture == texture);
  }
  void flush();
  // A textured quad over the local rectangle (x0, y0)-(x1, y1) under `t`.
  void pushQuad(SDL_Texture* tex, SDL_BlendMode blend, const Affine& t, double x0, double y0, double x1, double y1,
                SDL_Color color, float u1 = 1, float v1 = 1) {
    pushQuadUV(tex, blend, t, x0, y0, x1, y1, color, 0, 0, u1, v1);
  }
  void pushQuadUV(SDL_Texture* tex, SDL_BlendMode blend, const Affine& t, double x0, double y0, double x1, double y1,
                  SDL_Color color, float u0, float v0, float u1, float v1);
  // Draws into `target` from now on (null: the output), counted when it changes.
  void setTarget(SDL_Texture* target);
  // Its textures under the memory budget, each let go with what names it.
  HeldList held();
  uint64_t heldTextureBytes() const {
    uint64_t bytes = 0;
    for (const auto& [k, t] : textures) bytes += t.bytes;
    for (const auto& [k, t] : texts) bytes += t.bytes;
    std::vector<const AtlasPage*> pages;  // each counted whole, once
    if (atlas) pages.push_back(atlas.get());
    for (const auto& [k, c] : composites) {
      if (!c.page) {
        bytes += c.held.bytes;
      } else if (std::find(pages.begin(), pages.end(), c.page.get()) == pages.end()) {
        pages.push_back(c.page.get());
      }
    }
    for (const AtlasPage* page : pages) bytes += textureBytes(page->texture);
    for (const auto& [k, t] : maskTextures) bytes += t.bytes;
    for (const auto& t : scratch) bytes += t.bytes;
    return bytes;
  }
};

// A texture of a decoded picture, drawn blended and smoothed.
SDL_Texture* textureFromSurface(SDL_Renderer* r, SDL_Surface* s);
// A software context drawing on a surface of its own; null when SDL cannot make one.
std::unique_ptr<Context> softwareContext(int w, int h);
// The window's SDL_Renderer: the GPU backend SDL picks, software when there is none.
SDL_Renderer* windowSdlRenderer(SDL_Window* window);

}  // namespace engine::render::sdl
