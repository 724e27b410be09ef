// The mask compositor: a masked object becomes a composite, a texture of the object with the
// mask's luminance as its alpha, keyed by what it shows at a scale and shared by every object
// that shows the same. On the GPU it is composed in render targets of the screen's own context
// (a window whose backend blends as needed); otherwise on the CPU, in software contexts of its
// own (one per nesting level). A window's frame composes within a budget of time; what does not
// fit shows its previous composite and follows in the next frames.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/masks.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/frame.h"
#include "engine/render/sdl/pictures.h"

namespace engine::render::sdl {

// A masked object's composite as a frame shows it: null when nothing of it shows; `pending`
// when a picture it draws was still decoding.
struct ShownComposite {
  Composite* composite = nullptr;
  bool pending = false;
};

// Where a composite lies: the mask's placement in the masked object's local space, the part of
// that space the composite covers, and its texels at `scale` texels per local unit.
struct CompositeArea {
  Affine maskToLocal;
  Bounds area;
  double scale = 1;
  int width = 0, height = 0;
  std::vector<Point> outline;  // the mask's convex outline in local space (empty: not known)
  // Local units to the composite's texels.
  Affine toTexels() const { return {scale, 0, 0, scale, -area.xMin * scale, -area.yMin * scale}; }
};

class Compositor {
 public:
  // Draws a masked object's content (without its mask, opacity or blend mode) into `ctx` under
  // `t`, one mask level deeper; says whether a picture it draws was still decoding. The renderer's
  // tree walk.
  using DrawContent = std::function<bool(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t)>;

  // Whether a picture a masked object's content draws is still decoding in a window's frame
  // (its decoding started when it was not): asked before a composition, which then waits.
  using ContentPending = std::function<bool(const Frame& f, Context& ctx, const DisplayObject& o)>;

  // `windowed`: composites are made on a ladder of scales (a window draws many frames of one).
  Compositor(bool windowed, DrawContent drawContent, ContentPending contentPending);

  // Whether `r` has render targets and the two blend modes of GPU composition (the software
  // renderer has neither custom blend modes nor a use for them).
  static bool canComposeOnGpu(SDL_Renderer* r);
  // Compose on the GPU in the screen's context (its backend can), or on the CPU.
  void setGpu(bool gpu) { gpu_ = gpu; }
  bool onGpu() const { return gpu_; }
  // The screen's context was made anew: its GPU's states are set up again.
  void contextLost() { warmed_ = false; }
  void setBudgetMs(double ms) { budgetMs_ = ms; }
  // Whether frame `f` has done something (composed or rasterised) and spent its budget: a frame
  // always does one thing, so that what waits comes in the end.
  bool overBudget(const Frame& f) const {
    return f.budgeted && f.composed + f.rasterised > 0 && msSince(f.started) >= budgetMs_;
  }
  // Masked pictures composed so far (the composite cache's misses).
  uint64_t compositions() const { return compositions_; }
  // The software contexts of CPU composition, by nesting depth (some null).
  const std::vector<std::unique_ptr<Context>>& offscreen() const { return offscreen_; }

  // The composite of masked object `o` drawn under `t` in `ctx` at mask depth `depth`, with its
  // mask's luminance `lum`: made when no object showed that picture yet, within the frame's budget
  // and once the pictures it draws are decoded (until then it shows what it showed before).
  ShownComposite prepare(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t,
                         const Luminance& lum);
  // Marks the composite that serves masked object `o` under `t` as used in frame `f`, when there
  // is one; composes nothing (an object foreseen but not shown keeps what was readied for it).
  void keep(const Frame& f, Context& ctx, const DisplayObject& o, const Affine& t);
  // Queues a composite's quad for `o` under `t` at opacity `alpha`.
  void drawComposite(const Frame& f, Context& ctx, const DisplayObject& o, const Affine& t, double alpha,
                     const Composite& c);

  // A masked rectangle of one colour, its mask upright, is drawn as the mask's own texture over
  // the part of the rectangle the mask covers, tinted: no composite, however the mask or the
  // rectangle move (the game-over countdown slides one through the other every frame).
  bool isMaskedRect(const Context& ctx, const DisplayObject& o) const;
  void drawMaskedRect(const Frame& f, Context& ctx, const DisplayObject& o, const Affine& t, double alpha,
                      const Luminance& lum);

  // The mask picture's luminance as the alpha of a white texture in `ctx`.
  SDL_Texture* maskTexture(Context& ctx, const std::string& name, const Luminance& lum, uint64_t frame);
  // A decoded mask's texels, kept until its texture is made from them.
  void keepMaskTexels(const std::string& name, std::vector<uint32_t> texels) { maskTexels_[name] = std::move(texels); }
  // Sets up the GPU's composition states once, with the first mask ready (see compositor.cpp).
  void warm(Context& screen, const std::string& maskName, uint64_t frame);
  bool warmed() const { return warmed_; }

 private:
  // Transparent texels around each composite on a page: a filtered sample at its edge reads
  // nothing of its neighbour.
  static constexpr int kGutter = 2;
  bool isOffscreen(const Context& ctx) const;
  Context* offscreenContext(int depth, int w, int h);
  double compositeScale(double s) const;
  double growthScale(const DisplayObject& o, double s) const;
  ShownComposite shownBefore(const Frame& f, Context& ctx, const DisplayObject& o);
  std::unordered_map<uint64_t, Composite>::iterator serving(Context& ctx, uint64_t shown, double s, double grown);
  std::optional<CompositeArea> compositeArea(int depth, const DisplayObject& o, double s, const Luminance& lum);
  SDL_Texture* scratchTarget(Context& ctx, int depth, int w, int h, uint64_t frame);
  SDL_Texture* compositeTexture(Context& ctx, Composite& c, int w, int h, int access);
  bool placeOnPage(Context& ctx, Composite& c, int w, int h);
  static const CompositeCut::Placed& placedCut(const Frame& f, CompositeCut& cut, const Affine& t, SDL_Color flatColor,
                                               SDL_Color color, const std::function<SDL_FPoint(const Point&)>& texel);
  bool composeOnGpu(Frame& f, Context& ctx, int depth, const DisplayObject& o, double s, const Luminance& lum,
                    Composite& c);
  bool compose(Frame& f, Context& ctx, int depth, const DisplayObject& o, double s, const Luminance& lum, Composite& c);

  bool windowed_ = false;
  DrawContent drawContent_;
  ContentPending contentPending_;
  bool gpu_ = false;
  bool warmed_ = false;  // the GPU's composition states were set up ahead
  double budgetMs_;
  double compositionMs_ = 0.5;  // what a composition on the screen took lately
  uint64_t compositions_ = 0;
  std::vector<std::unique_ptr<Context>> offscreen_;  // by mask nesting depth
  std::unordered_map<std::string, std::vector<uint32_t>> maskTexels_;
  std::vector<uint32_t> pixels_;  // a CPU composition's masked pixels
};

}  // namespace engine::render::sdl
