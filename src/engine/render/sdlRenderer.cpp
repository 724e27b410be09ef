// The SDL_Renderer backend: one drawing path for the window (GPU) and headless (software on a
// surface). This file is the Renderer itself: its interface, the state of one frame (passed down
// by reference) and the one walk of the display tree, with transforms composed here (the same
// rules as DisplayObject::contentTransform). What the walk draws belongs to the owners below it:
// decoded pixels to the picture store (sdl/pictureStore), textures to each SDL_Renderer's context
// (sdl/context), shapes to the meshes (sdl/meshes), texts to sdl/texts, masked objects to the
// compositor (sdl/compositor, its mask textures uploaded by sdl/maskUploads), captures to
// sdl/captures, and everything held to one memory budget (sdl/budget).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/sdl/budget.h"
#include "engine/render/sdl/captures.h"
#include "engine/render/sdl/compositor.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/coverage.h"
#include "engine/render/sdl/fontMeasurer.h"
#include "engine/render/sdl/frame.h"
#include "engine/render/sdl/maskUploads.h"
#include "engine/render/sdl/meshes.h"
#include "engine/render/sdl/pictureStore.h"
#include "engine/render/sdl/pictureTextures.h"
#include "engine/render/sdl/pictures.h"
#include "engine/render/sdl/texts.h"

namespace engine::render {

namespace {

using namespace sdl;

using Kind = DisplayObject::Kind;

// Everything the renderer holds (decoded pictures, textures, composites, captures, meshes) stays
// within this many full-screen pictures beyond what the latest frame drew; past that, what was
// drawn longest ago is let go first. Four: the screen a player goes back to (the menu under a
// popup, the board under the game-over screen and its capture) keeps its pictures, so that its
// first frame has nothing to upload again, and a played board keeps the slices it readied ahead
// (with three, play was seen to compose them again), while what older screens drew does not stay
// for the rest of the session.
constexpr uint64_t kBudgetScreens = 4;

class SdlRenderer final : public Renderer {
 public:
  SdlRenderer(std::unique_ptr<Context> main, SDL_Window* window, std::string resourceDir, bool gpuMasks,
              std::shared_ptr<PicturePreloads> preloads)
      : window_(window),
        main_(std::move(main)),
        compositor_(
            window != nullptr,
            [this](Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t) {
              return drawContent(f, ctx, depth, o, t, 1.0, BlendMode::Normal);
            },
            [this](const Frame& f, Context& ctx, const DisplayObject& o) {
              return picturesPending(pictures_, f, ctx, o, contentScale_);
            }),
        pictures_(resourceDir, std::move(preloads)),
        uploads_(pictures_, compositor_),
        texts_(resourceDir, pictures_),
        captures_(pictures_) {
    gpuMasksWanted_ = gpuMasks && window_;
    texts_.followSizeChanges(window_ != nullptr);
    compositor_.setGpu(gpuMasksWanted_ && Compositor::canComposeOnGpu(main_->renderer));
    pictures_.releaseUploaded = compositor_.onGpu();
  }

  ~SdlRenderer() override {
    for (auto& [key, job] : pictures_.decoding) {
      if (job->texture) SDL_DestroyTexture(job->texture);
    }
    pictures_.decoding.clear();  // waits for the decoders still running
    main_.reset();
  }

  void drawFrame(const DisplayObject& stage, const ScreenMetrics& metrics) override {
    if (!main_->renderer) return;
    drawBudgeted(stage, metrics, window_ != nullptr && !wholeNext_);
    wholeNext_ = false;
    captures_.drawnOver();
    if (captureTargetAfter_ && frame_ > captureTargetAfter_) {
      // Made after this frame's drawing: a full-screen target costs a few milliseconds to make
      // under a software GL, more than the frame announcing the capture has to spare.
      auto [w, h] = outputSize();
      Captures::prepareTarget(*main_, w, h, frame_);
      captureTargetAfter_ = 0;
    }
  }

  bool frameIncomplete() const override { return incomplete_ || !pictures_.decoding.empty(); }

  void waitForPictures() override {
    for (auto& [key, job] : pictures_.decoding) job->wait();
  }

  void preload(const std::string& name, bool asMask) override {
    if (!window_ || !pictures_.imageReady || isCapture(name)) return;
    const std::string file = asMask ? name : pictures_.variantFile(name, contentScale_);
    if (asMask ? pictures_.lumas.count(file) != 0 : pictures_.surfaces.count(file) != 0) return;
    pictures_.startDecoding(file, asMask, frame_);
  }
  void setCompositionBudgetMs(double ms) override { compositor_.setBudgetMs(ms); }

  // Starts (or goes on with) what the subtree needs, within the frame's budgets, and says whether
  // a frame drawn now would show all of it. Hidden and transparent parts are readied too: a board
  // fades in from nothing behind its cover.
  bool prepare(const DisplayObject& root) override {
    if (!window_) return true;
    Frame f;
    f.number = frame_;
    f.budgeted = true;
    f.started = SDL_GetPerformanceCounter();
    uploads_.adoptDecoded(*main_, frame_);
    Affine parent{};
    for (const DisplayObject* p = root.parent(); p; p = p->parent())
      parent = childSpace(*p, p->localTransform()) * parent;
    const Readiness ready = readyTree(f, root, screen_ * parent);
    prepared_ = {f.started, f.composed, f.rasterised};
    incomplete_ = f.incomplete;
    main_->flush();
    return ready.shown && !ready.pending && !f.incomplete;
  }

  // Whether a subtree would be drawn whole now (`shown`), and whether a picture it needs was
  // still decoding (`pending`).
  struct Readiness {
    bool shown = true;
    bool pending = false;
    void add(const Readiness& r) { shown = shown && r.shown, pending = pending || r.pending; }
  };

  Readiness readyTree(Frame& f, const DisplayObject& o, const Affine& parent) {
    const Affine t = parent * o.localTransform();
    if (o.mask && !o.mask->image.empty()) {
      if (compositor_.isMaskedRect(*main_, o)) {
        const MaskLuminance lum = uploads_.luminance(*main_, f, o.mask->image);
        if (lum.luminance) compositor_.maskTexture(*main_, o.mask->image, *lum.luminance, f.number);
        return {true, lum.pending};
      }
      if (!(deviceScale(t) > 1e-9)) return {};  // drawn at no size: nothing to wait for
      const bool pending = prepareComposite(f, *main_, 0, o, t).pending;
      auto shown = main_->shownNow.find(&o);
      if (shown != main_->shownNow.end()) {
        auto c = main_->composites.find(shown->second);
        return {c != main_->composites.end() && c->second.valid, pending};
      }
      auto lum = pictures_.lumas.find(o.mask->image);
      return {lum != pictures_.lumas.end() && lum->second.width == 0,
              pending};  // a mask that cannot be read hides it all
    }
    switch (o.kind) {
      case Kind::Image:
        if (!o.image.empty()) {
          const bool pending = imageTexture(pictures_, f, *main_, o.image, contentScale_).pending;
          return {!pending, pending};
        }
        return {};
      case Kind::Text:
        if (!texts_.rasterised(*main_, o, t)) {
          // Within the same budget as the compositions: what is left waits for the next frame
          // (the screen stays covered meanwhile).
          if (compositor_.overBudget(f)) {
            f.incomplete = true;
            return {false, false};
          }
          ++f.rasterised;
        }
        texts_.texture(*main_, o, t, frame_);
        return {};
      case Kind::Group: {
        Readiness ready;
        const Affine inner = childSpace(o, t);
        for (const auto& child : o.children()) ready.add(readyTree(f, *child, inner));
        for (const auto& later : o.foreseen) ready.add(readyTree(f, *later, inner));
        return ready;
      }
      default: return {};
    }
  }

  // A new SDL_Renderer on the same window: every texture goes with the old one, the decoded
  // pictures stay, and the next frame is drawn whole from them (it waits for its decoders); a
  // picture whose pixels were let go once uploaded is decoded again.
  void recreateContext() override {
    if (!window_) return;
    for (auto& [key, job] : pictures_.decoding) {
      if (job->texture) SDL_DestroyTexture(job->texture);
      job->texture = nullptr;
      job->uploadedRows = 0;
    }
    main_->releaseTextures();
    forgetUploaded();
    if (main_->renderer) SDL_DestroyRenderer(main_->renderer);
    main_->renderer = windowSdlRenderer(window_);
    compositor_.setGpu(gpuMasksWanted_ && main_->renderer && Compositor::canComposeOnGpu(main_->renderer));
    pictures_.releaseUploaded = compositor_.onGpu();
    compositor_.contextLost();
    wholeNext_ = true;
  }

  void picturesArrived() override {
    if (!pictures_.forgetMissing()) return;
    for (Context* ctx : contexts()) ctx->forgetMadeWithoutFiles();
    wholeNext_ = true;
  }

  void drawBudgeted(const DisplayObject& stage, const ScreenMetrics& metrics, bool budgeted) {
    Frame f = startFrame(metrics, budgeted);
    const Affine screen = screen_;
    SDL_Renderer* r = main_->renderer;
    captures_.releaseUnshown(stage, contexts(), frame_);
    if (window_) {
      auto [w, h] = outputSize();
      std::vector<const DisplayObject*> path;
      findCover(f, stage, screen, 1.0, w, h, path);
    }
    if (compositor_.onGpu()) {
      // New texts first: the compositions then take what is left of the frame's budget.
      f.beginWalk();
      prepareAhead(f, stage, screen, 1.0, true);
      f.beginWalk();
      composeAhead(f, stage, screen, 1.0);
    }
    auto [outW, outH] = outputSize();
    const Backdrop backdrop = firstDrawn(stage, screen, 1.0, outW, outH);
    SDL_Texture* backdropPicture = nullptr;
    if (backdrop.object && backdrop.object->kind == Kind::Image) {
      backdropPicture = imageTexture(pictures_, f, *main_, backdrop.object->image, contentScale_).texture;
    }
    // A picture that is not there (yet) is drawn by the walk as any other.
    if (backdrop.object && (backdrop.object->kind != Kind::Image || backdropPicture)) f.backdrop = backdrop.object;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, backdrop.clear.r, backdrop.clear.g, backdrop.clear.b, 255);
    SDL_RenderClear(r);
    if (backdropPicture) {
      // Opaque all over: copied, not blended.
      const DisplayObject& o = *backdrop.object;
      const Point off = o.anchorOffset();
      main_->pushQuad(backdropPicture, SDL_BLENDMODE_NONE, backdrop.transform, off.x, off.y, off.x + o.width,
                      off.y + o.height, SDL_Color{255, 255, 255, 255});
    }
    f.beginWalk();
    drawNode(f, *main_, 0, stage, screen, 1.0);
    incomplete_ = f.incomplete;
    main_->flush();
    // Headless, the frame is finished here; a window finishes it when presenting.
    if (!window_) SDL_RenderFlush(r);
    keepToBudget();
  }

  // What every frame (and a preparation between frames) starts from.
  Frame startFrame(const ScreenMetrics& metrics, bool budgeted) {
    ++frame_;
    Frame f;
    f.number = frame_;
    f.budgeted = budgeted;
    contentScale_ = metrics.scale();
    const double s = metrics.scale();
    screen_ = Affine{s, 0, 0, s, metrics.gutterLeft() * s, metrics.gutterTop() * s};
    f.started = SDL_GetPerformanceCounter();
    if (f.budgeted && prepared_.started) {
      f.started = prepared_.started, f.composed = prepared_.composed, f.rasterised = prepared_.rasterised;
    }
    prepared_ = {};
    for (Context* ctx : contexts()) {
      std::swap(ctx->shownBefore, ctx->shownNow);
      ctx->shownNow.clear();
    }
    if (f.budgeted) uploads_.adoptDecoded(*main_, frame_);
    return f;
  }

  std::vector<Context*> contexts() {
    std::vector<Context*> all{main_.get()};
    for (auto& ctx : compositor_.offscreen()) {
      if (ctx) all.push_back(ctx.get());
    }
    return all;
  }

  void present() override {
    if (window_) SDL_RenderPresent(main_->renderer);
  }

  bool savePng(const std::string& path) override {
    SDL_Surface* shot = captures_.readFrame(*main_, window_ != nullptr, outputSize());
    if (!shot) return false;
    bool ok = IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) SDL_Log("render: cannot write %s: %s", path.c_str(), IMG_GetError());
    if (shot != main_->surface) SDL_FreeSurface(shot);
    return ok;
  }

  // In a window the stage is drawn into a texture of its own on the GPU (nothing is read back);
  // headless the software frame is copied.
  std::string captureScreen(const DisplayObject& stage, const ScreenMetrics& metrics) override {
    if (!main_->renderer) return {};
    const std::string name = captures_.nextName();
    if (window_) {
      auto [w, h] = outputSize();
      captureTargetAfter_ = 0;  // made now if it was not yet
      SDL_Texture* target = Captures::takeTarget(*main_, w, h);
      if (!target) return {};
      SDL_Texture* previous = SDL_GetRenderTarget(main_->renderer);
      main_->setTarget(target);
      drawBudgeted(stage, metrics, false);  // a capture is kept: it shows everything
      main_->setTarget(previous);
      captures_.keepTexture(*main_, name, target, frame_);
    } else {
      drawBudgeted(stage, metrics, false);
      SDL_Surface* pixels = SDL_DuplicateSurface(main_->surface);
      if (!pixels) return {};
      captures_.keepPixels(name, pixels, frame_);
    }
    keepToBudget();
    return name;
  }

  void prepareCapture() override {
    if (!window_ || !main_->renderer) return;
    // The frame that announces a capture is drawn as it is; the target comes with the one after.
    if (!captureTargetAfter_) captureTargetAfter_ = frame_ + 1;
  }

  int pixelWidth() const override { return outputSize().first; }
  int pixelHeight() const override { return outputSize().second; }

  void resize(int w, int h) override {
    if (window_) return;  // the window's renderer follows its drawable by itself
    if (main_->surface && main_->surface->w == w && main_->surface->h == h) return;
    auto fresh = softwareContext(w, h);
    if (fresh) main_ = std::move(fresh);
  }

  const std::vector<std::string>& missingFiles() const override { return pictures_.missing(); }

  Stats stats() const override {
    uint64_t textures = main_ ? main_->heldTextureBytes() : 0;
    uint64_t targetSwitches = main_ ? main_->targetSwitches : 0;
    for (const auto& ctx : compositor_.offscreen()) {
      if (ctx) textures += ctx->heldTextureBytes(), targetSwitches += ctx->targetSwitches;
    }
    uint64_t pictures = 0;
    for (const auto& [name, picture] : pictures_.surfaces) pictures += picture.surface != nullptr;
    Stats out;
    out.frames = frame_;
    out.maskCompositions = compositor_.compositions();
    out.textureBytes = textures;
    out.pictures = pictures;
    out.heldBytes = heldBytes_;
    out.budgetBytes = budgetBytes_;
    out.targetSwitches = targetSwitches;
    return out;
  }

 private:
  std::pair<int, int> outputSize() const {
    if (main_->surface && !window_) return {main_->surface->w, main_->surface->h};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(main_->renderer, &w, &h);
    return {w, h};
  }

  // ---- the tree -------------------------------------------------------------------------------

  // The drawing walk. Each step says whether a picture it draws was still decoding (it is drawn
  // without it).
  bool drawNode(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& parent, double parentAlpha,
                const Polygon& cover = {}) {
    if (depth == 0 && &ctx == main_.get() && f.hiddenUnderCover(o)) return false;
    if (&o == f.backdrop && depth == 0) return false;  // the frame was cleared to it
    if (!o.isVisible) return false;
    double alpha = parentAlpha * o.alpha;
    if (!(alpha > 0)) return false;
    Affine t = parent * o.localTransform();
    if (o.mask && !o.mask->image.empty()) return drawMasked(f, ctx, depth, o, t, alpha);
    return drawContent(f, ctx, depth, o, t, alpha, o.blendMode, cover);
  }

  // `cover`: painted over whole later in the frame (see Meshes::draw).
  bool drawContent(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t, double alpha,
                   BlendMode blend, const Polygon& cover = {}) {
    switch (o.kind) {
      case Kind::Group: {
        bool pending = false;
        const Affine inner = childSpace(o, t);
        // Shapes a later sibling paints over are cut in the window's frame, not in a composite.
        const bool cut = window_ && depth == 0 && &ctx == main_.get();
        for (size_t i = 0; i < o.children().size(); ++i) {
          const Polygon over = cut ? Meshes::coverOver(o, i, inner, alpha) : Polygon{};
          pending = drawNode(f, ctx, depth, *o.children()[i], inner, alpha, over) || pending;
        }
        return pending;
      }
      case Kind::Image: return drawImage(f, ctx, o, t, alpha, blend);
      case Kind::Text: texts_.draw(ctx, o, t, alpha, blend, frame_); return false;
      default: meshes_.draw(ctx, o, t, alpha, blend, frame_, cover); return false;
    }
  }

  bool drawImage(const Frame& f, Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend) {
    if (o.image.empty() || o.width == 0 || o.height == 0) return false;
    const PictureTexture picture = imageTexture(pictures_, f, ctx, o.image, contentScale_);
    if (!picture.texture) return picture.pending;
    Point off = o.anchorOffset();
    ctx.pushQuad(picture.texture, sdlBlend(blend), t, off.x, off.y, off.x + o.width, off.y + o.height,
                 paintColor(o.fill, alpha));
    return false;
  }

  // ---- masks ----------------------------------------------------------------------------------

  // A masked object's composite (see Compositor::prepare), once its mask is decoded.
  ShownComposite prepareComposite(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t) {
    const MaskLuminance mask = uploads_.luminance(*main_, f, o.mask->image);
    if (mask.pending) {
      requestPictures(pictures_, f, o, contentScale_);
      return {nullptr, true};
    }
    if (!mask.luminance) return {};  // a mask that cannot be loaded hides everything, like the outside of one
    return compositor_.prepare(f, ctx, depth, o, t, *mask.luminance);
  }

  bool drawMasked(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t, double alpha) {
    if (compositor_.isMaskedRect(ctx, o)) {
      const MaskLuminance mask = uploads_.luminance(*main_, f, o.mask->image);
      // Not decoded yet (the frame is incomplete) or unreadable: nothing shows.
      if (mask.luminance) compositor_.drawMaskedRect(f, ctx, o, t, alpha, *mask.luminance);
      return mask.pending;
    }
    const ShownComposite shown = prepareComposite(f, ctx, depth, o, t);
    if (shown.composite) compositor_.drawComposite(f, ctx, o, t, alpha, *shown.composite);
    return shown.pending;
  }

  // Before the frame itself, every composite it needs is brought up to date: a GPU switches
  // drawing targets between frames, not in the middle of one (which costs a tiled or software
  // rasteriser a flush of everything drawn so far).
  void composeAhead(Frame& f, const DisplayObject& o, const Affine& parent, double parentAlpha) {
    prepareAhead(f, o, parent, parentAlpha, false);
  }

  // Walks what the frame will draw on the screen itself: rasterising its new texts (`texts`),
  // or bringing its composites up to date.
  void prepareAhead(Frame& f, const DisplayObject& o, const Affine& parent, double parentAlpha, bool texts) {
    if (f.hiddenUnderCover(o)) return;
    double alpha = parentAlpha * o.alpha;
    if (!o.isVisible || !(alpha > 0)) {
      if (!texts) keepReadied(f, o, parent);
      return;
    }
    Affine t = parent * o.localTransform();
    if (o.mask && !o.mask->image.empty()) {
      if (!texts && !compositor_.isMaskedRect(*main_, o)) prepareComposite(f, *main_, 0, o, t);
      return;
    }
    if (o.kind == Kind::Text && texts) texts_.texture(*main_, o, t, frame_);
    if (o.kind != Kind::Group) return;
    const Affine inner = childSpace(o, t);
    for (const auto& child : o.children()) prepareAhead(f, *child, inner, alpha, texts);
    if (!texts) {
      for (const auto& later : o.foreseen) keepReadied(f, *later, inner);
    }
  }

  // What is readied but not shown now (a hidden part of a drawn tree, a group's foreseen
  // objects) keeps the composites made for it while the tree is drawn, as if it were shown (the
  // least recently used go first when memory runs short); nothing is composed for it here.
  void keepReadied(const Frame& f, const DisplayObject& o, const Affine& parent) {
    const Affine t = parent * o.localTransform();
    if (o.mask && !o.mask->image.empty()) {
      compositor_.keep(f, *main_, o, t);
      return;
    }
    if (o.kind != Kind::Group) return;
    const Affine inner = childSpace(o, t);
    for (const auto& child : o.children()) keepReadied(f, *child, inner);
    for (const auto& later : o.foreseen) keepReadied(f, *later, inner);
  }

  // ---- the memory budget ------------------------------------------------------------------

  // Everything held, by owner, within a few full-screen pictures beyond what the latest frame
  // used. A capture goes when the tree no longer names it, a mask's luminance stays (one per mask
  // picture).
  void keepToBudget() {
    auto [w, h] = outputSize();
    const uint64_t screen = static_cast<uint64_t>(std::max(w, 1)) * static_cast<uint64_t>(std::max(h, 1)) * 4;
    const std::vector<Context*> all = contexts();
    HeldList held;
    for (Context* ctx : all) held.append(ctx->held());
    held.append(pictures_.heldPictures());
    held.append(captures_.held());
    held.append(meshes_.held());
    held.append(pictures_.heldLuminances(frame_));
    const BudgetFigures figures = sdl::keepToBudget(std::move(held), frame_, kBudgetScreens * screen, [&all] {
      for (Context* ctx : all) ctx->flush();
    });
    budgetBytes_ = figures.budgetBytes;
    heldBytes_ = figures.heldBytes;
    forgetUploaded();
  }

  // A picture whose only copy was its texture, let go since, is decoded again when next needed.
  void forgetUploaded() {
    pictures_.forgetUploaded([this](const std::string& file) { return main_->textures.count(file) != 0; });
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Context> main_;
  Compositor compositor_;
  PictureStore pictures_;
  MaskUploads uploads_;
  Texts texts_;
  Captures captures_;
  Meshes meshes_;
  uint64_t frame_ = 0;
  uint64_t budgetBytes_ = 0;
  uint64_t heldBytes_ = 0;  // as the latest frame left it
  Affine screen_;           // content units to output pixels in the latest frame
  double contentScale_ = 1;
  bool incomplete_ = false;  // the latest frame (or preparation) left a mask for a later one
  bool gpuMasksWanted_ = false;
  bool wholeNext_ = false;  // the next frame waits for what it draws (a new context)
  // A capture was announced when frame `captureTargetAfter_` - 1 was the latest: its target is
  // made once a frame after that one was drawn (0: none announced).
  uint64_t captureTargetAfter_ = 0;
  // The latest preparation since the latest frame: when it began and what it composed. The frame
  // drawn next composes within what is left of the same budget (a screen is prepared in the step
  // of the frame that then draws it: a new board's first frame composes once within its budget,
  // not once in the preparation and again in the drawing).
  struct Prepared {
    Uint64 started = 0;
    int composed = 0, rasterised = 0;
  } prepared_;
};

}  // namespace

std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window, const std::string& resourceDir, bool gpuMasks,
                                               std::shared_ptr<PicturePreloads> preloads) {
  if (!window) return nullptr;
  SDL_Renderer* r = windowSdlRenderer(window);
  if (!r) return nullptr;
  auto ctx = std::make_unique<Context>();
  ctx->renderer = r;
  return std::make_unique<SdlRenderer>(std::move(ctx), window, resourceDir, gpuMasks, std::move(preloads));
}

std::unique_ptr<Renderer> createHeadlessRenderer(int pixelWidth, int pixelHeight, const std::string& resourceDir,
                                                 std::shared_ptr<PicturePreloads> preloads) {
  auto ctx = softwareContext(pixelWidth, pixelHeight);
  if (!ctx) return nullptr;
  return std::make_unique<SdlRenderer>(std::move(ctx), nullptr, resourceDir, false, std::move(preloads));
}

TextMeasurerPtr createFontMeasurer(const std::string& resourceDir) {
  return std::make_shared<FontMeasurer>(resourceDir);
}

}  // namespace engine::render
