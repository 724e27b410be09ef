// The SDL_Renderer backend: one drawing path for the window (GPU) and headless (software on a
// surface). The display tree is walked with transforms composed here (the same rules as
// DisplayObject::contentTransform), shapes go out as batched triangle meshes, pictures and texts
// as textured quads, masked objects as cached textures keyed by what they show: composed on the
// GPU in render targets where the backend blends as needed (a window), on the CPU otherwise (the
// software surface). Decoded pictures (sdl/pictures) and the textures of each SDL_Renderer
// (sdl/context) live under one memory budget kept here.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/fonts.h"
#include "engine/render/geometry.h"
#include "engine/render/masks.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl/compositor.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/fontMeasurer.h"
#include "engine/render/sdl/pictureStore.h"
#include "engine/render/sdl/pictures.h"

namespace engine::render {

namespace {

using namespace sdl;

namespace fs = std::filesystem;
using Kind = DisplayObject::Kind;

// Everything the renderer holds (decoded pictures, textures, composites, captures, meshes) stays
// within this many full-screen pictures beyond what the latest frame drew; past that, what was
// drawn longest ago is let go first.
constexpr uint64_t kBudgetScreens = 4;
// A decoded mask goes up to the GPU this much a frame (a large one takes milliseconds at once).
constexpr int kUploadBytesPerFrame = 512 * 1024;

bool samePoints(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

struct ShapeKey {
  Kind kind = Kind::Group;
  double width = 0, height = 0, radius = 0, cornerRadius = 0, strokeWidth = 0;
  int segments = 0;
  std::vector<Point> points;
  bool matches(const DisplayObject& o, int seg) const {
    return kind == o.kind && width == o.width && height == o.height && radius == o.radius &&
           cornerRadius == o.cornerRadius && strokeWidth == o.strokeWidth && segments == seg &&
           samePoints(points, o.points);
  }
  void assign(const DisplayObject& o, int seg) {
    kind = o.kind, width = o.width, height = o.height, radius = o.radius, cornerRadius = o.cornerRadius;
    strokeWidth = o.strokeWidth, segments = seg, points = o.points;
  }
};

struct CachedMesh {
  ShapeKey key;
  Mesh mesh;
  size_t fillIndices = 0;  // indices before this belong to the fill, the rest to the stroke
  uint64_t lastUsed = 0;
  uint64_t bytes() const {
    return mesh.vertices.size() * sizeof(MeshVertex) + mesh.indices.size() * sizeof(int) +
           key.points.size() * sizeof(Point) + sizeof(CachedMesh);
  }
};

struct MaskLuminance {
  const Luminance* luminance = nullptr;  // null when unreadable or pending
  bool pending = false;
};
class SdlRenderer final : public Renderer {
 public:
  SdlRenderer(std::unique_ptr<Context> main, SDL_Window* window, std::string resourceDir, bool gpuMasks,
              std::shared_ptr<PicturePreloads> preloads)
      : window_(window),
        main_(std::move(main)),
        compositor_(window != nullptr,
                    [this](Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t) {
                      return drawContent(f, ctx, depth, o, t, 1.0, BlendMode::Normal);
                    }),
        pictures_(resourceDir, std::move(preloads)),
        fonts_(resourceDir) {
    gpuMasksWanted_ = gpuMasks && window_;
    compositor_.setGpu(gpuMasksWanted_ && canComposeOnGpu(main_->renderer));
  }

  // Render targets and the two blend modes of GPU composition (the software renderer has
  // neither custom blend modes nor a use for them).
  static bool canComposeOnGpu(SDL_Renderer* r) {
    if (!SDL_RenderTargetSupported(r)) return false;
    SDL_Texture* probe = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1);
    if (!probe) return false;
    bool ok = SDL_SetTextureBlendMode(probe, multiplyByTargetAlpha()) == 0 &&
              SDL_SetTextureBlendMode(probe, premultipliedBlend(BlendMode::Normal)) == 0 &&
              SDL_SetTextureBlendMode(probe, premultipliedBlend(BlendMode::Add)) == 0;
    SDL_DestroyTexture(probe);
    return ok;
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
    lastCapture_.clear();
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
    adoptDecoded();
    Affine parent{};
    for (const DisplayObject* p = root.parent(); p; p = p->parent())
      parent = childSpace(*p, p->localTransform()) * parent;
    const Readiness ready = readyTree(f, root, screen_ * parent);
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
        const MaskLuminance lum = maskLuminance(f, o.mask->image);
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
          const bool pending = imageTexture(f, *main_, o.image).pending;
          return {!pending, pending};
        }
        return {};
      case Kind::Text: textTexture(*main_, o, t); return {};
      case Kind::Group: {
        Readiness ready;
        const Affine inner = childSpace(o, t);
        for (const auto& child : o.children()) ready.add(readyTree(f, *child, inner));
        return ready;
      }
      default: return {};
    }
  }

  // The space a group's children are placed in, given the group's own transform.
  static Affine childSpace(const DisplayObject& group, const Affine& t) {
    if (group.isStageRoot() || !group.anchorChildren) return t;
    const Point off = group.anchorOffset();
    return t * translation(off.x, off.y);
  }

  // A new SDL_Renderer on the same window: every texture goes with the old one, the decoded
  // pictures stay, and the next frame is drawn whole from them (it waits for its decoders).
  void recreateContext() override {
    if (!window_) return;
    for (auto& [key, job] : pictures_.decoding) {
      if (job->texture) SDL_DestroyTexture(job->texture);
      job->texture = nullptr;
      job->uploadedRows = 0;
    }
    main_->releaseTextures();
    if (main_->renderer) SDL_DestroyRenderer(main_->renderer);
    main_->renderer = windowSdlRenderer(window_);
    compositor_.setGpu(gpuMasksWanted_ && main_->renderer && canComposeOnGpu(main_->renderer));
    compositor_.contextLost();
    wholeNext_ = true;
  }

  void drawBudgeted(const DisplayObject& stage, const ScreenMetrics& metrics, bool budgeted) {
    Frame f = startFrame(metrics, budgeted);
    const Affine screen = screen_;
    SDL_Renderer* r = main_->renderer;
    releaseUnshownCaptures(stage);
    if (compositor_.onGpu()) {
      // New texts first: the compositions then take what is left of the frame's budget.
      prepareAhead(f, stage, screen, 1.0, true);
      composeAhead(f, stage, screen, 1.0);
    }
    SDL_Color clear{0, 0, 0, 255};
    f.backdrop = findBackdrop(stage, screen, 1.0, clear);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(r);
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
    for (Context* ctx : contexts()) {
      std::swap(ctx->shownBefore, ctx->shownNow);
      ctx->shownNow.clear();
    }
    if (f.budgeted) adoptDecoded();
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
    SDL_Surface* shot = readFrame();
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
    const std::string name = kCapturePrefix + std::to_string(nextCapture_++);
    PictureStore::Capture capture;
    if (window_) {
      auto [w, h] = outputSize();
      SDL_Texture* target =
          SDL_CreateTexture(main_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!target) return {};
      SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
      SDL_Texture* previous = SDL_GetRenderTarget(main_->renderer);
      main_->setTarget(target);
      drawBudgeted(stage, metrics, false);  // a capture is kept: it shows everything
      main_->setTarget(previous);
      main_->textures[name] = HeldTexture(target, frame_);
      lastCapture_ = name;
    } else {
      drawBudgeted(stage, metrics, false);
      capture.surface = SDL_DuplicateSurface(main_->surface);
      if (!capture.surface) return {};
    }
    pictures_.captures[name] = capture;
    keepToBudget();
    return name;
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

  // The drawn frame as a surface: the headless target itself, or a copy read back from the GPU
  // (from the capture's texture when the latest drawing was a capture).
  SDL_Surface* readFrame() {
    main_->flush();
    SDL_RenderFlush(main_->renderer);
    if (!window_ && main_->surface) return main_->surface;
    auto [w, h] = outputSize();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(main_->renderer);
    auto capture = main_->textures.find(lastCapture_);
    if (!lastCapture_.empty() && capture != main_->textures.end() && capture->second.texture) {
      main_->setTarget(capture->second.texture);
    }
    const bool read =
        SDL_RenderReadPixels(main_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
    main_->setTarget(previous);
    if (!read) {
      SDL_Log("render: cannot read the frame: %s", SDL_GetError());
      SDL_FreeSurface(out);
      return nullptr;
    }
    return out;
  }

  void dropCapture(const std::string& name) {
    for (Context* ctx : contexts()) {
      ctx->flush();  // nothing queued may point at a texture let go
      auto t = ctx->textures.find(name);
      if (t != ctx->textures.end()) {
        t->second.release();
        ctx->textures.erase(t);
      }
      ctx->images.erase(name);
    }
    pictures_.lumas.erase(name);
    auto it = pictures_.captures.find(name);
    if (it != pictures_.captures.end()) {
      if (it->second.surface) SDL_FreeSurface(it->second.surface);
      pictures_.captures.erase(it);
    }
  }

  static void captureNamesIn(const DisplayObject& o, std::unordered_set<std::string>& names) {
    if (o.kind == Kind::Image && isCapture(o.image)) names.insert(o.image);
    if (o.mask && isCapture(o.mask->image)) names.insert(o.mask->image);
    for (const auto& child : o.children()) captureNamesIn(*child, names);
  }

  // A capture is let go once the tree no longer holds an Image (shown or not) that names it; one
  // the tree has not held yet waits for the screen it is made for (under the memory budget).
  void releaseUnshownCaptures(const DisplayObject& stage) {
    if (pictures_.captures.empty()) return;
    std::unordered_set<std::string> named;
    captureNamesIn(stage, named);
    std::vector<std::string> unused;
    for (auto& [name, capture] : pictures_.captures) {
      if (named.count(name)) {
        capture.seen = true;
      } else if (capture.seen) {
        unused.push_back(name);
      }
    }
    for (const auto& name : unused) dropCapture(name);
  }

  // What the decoders finished since the last frame goes into the caches; a finished mask's GPU
  // texture goes up a few rows a frame (one mask at a time, and not in a frame that uploads newly
  // decoded pictures) ahead of the composition that needs it.
  void adoptDecoded() {
    pictures_.startQueued();
    bool uploading = false;
    for (const auto& [key, job] : pictures_.decoding) {
      if (!job->asMask && job->ready()) uploading = true;
    }
    for (auto it = pictures_.decoding.begin(); it != pictures_.decoding.end();) {
      Decoding& job = *it->second;
      if (!job.ready()) {
        ++it;
        continue;
      }
      job.wait();
      const std::string name = it->first.substr(it->first.find(':') + 1);
      if (job.asMask) {
        if (compositor_.onGpu() && !pictures_.lumas.count(name) && job.luminance.width > 0) {
          if (uploading) {
            ++it;
            continue;
          }
          uploading = true;
          if (!uploadRows(job, std::max(1, kUploadBytesPerFrame / (job.luminance.width * 4)))) {
            ++it;
            continue;
          }
        }
        completeMask(name, job);
        compositor_.warm(*main_, name, frame_);
      } else if (!pictures_.surfaces.count(name)) {
        pictures_.adoptPicture(name, job, frame_);
      }
      it = pictures_.decoding.erase(it);
    }
  }

  // Uploads up to `rows` more rows of a decoded mask's texture; true once all are up.
  bool uploadRows(Decoding& job, int rows) {
    const int w = job.luminance.width, h = job.luminance.height;
    if (!job.texture) {
      job.texture = SDL_CreateTexture(main_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
      if (!job.texture) return true;  // made the usual way when needed
      SDL_SetTextureScaleMode(job.texture, SDL_ScaleModeLinear);
    }
    rows = std::min(rows, h - job.uploadedRows);
    SDL_Rect strip{0, job.uploadedRows, w, rows};
    SDL_UpdateTexture(job.texture, &strip, job.texels.data() + static_cast<size_t>(job.uploadedRows) * w, w * 4);
    job.uploadedRows += rows;
    return job.uploadedRows >= h;
  }

  // A decoded mask into the caches, with its GPU texture when one was going up.
  const Luminance* completeMask(const std::string& name, Decoding& job) {
    if (job.texture) {
      if (job.uploadedRows < job.luminance.height) uploadRows(job, job.luminance.height);
      if (!main_->maskTextures.emplace(name, HeldTexture(job.texture, frame_)).second) {
        SDL_DestroyTexture(job.texture);
      }
      job.texture = nullptr;
      job.texels.clear();
    }
    return adoptMask(name, job);
  }

  const Luminance* adoptMask(const std::string& name, Decoding& job) {
    if (job.luminance.width == 0) pictures_.recordMissing(name);
    if (compositor_.onGpu() && !job.texels.empty()) compositor_.keepMaskTexels(name, std::move(job.texels));
    auto it = pictures_.lumas.emplace(name, std::move(job.luminance)).first;
    return it->second.width > 0 ? &it->second : nullptr;
  }

  // A picture's texture in `ctx`: made from its decoded pixels on first use; `pending` while a
  // window's decoder still works on it (the frame goes on without it).
  struct PictureTexture {
    SDL_Texture* texture = nullptr;
    bool pending = false;
  };
  PictureTexture textureFor(const Frame& f, Context& ctx, const std::string& file) {
    auto it = ctx.textures.find(file);
    if (it != ctx.textures.end()) {
      it->second.lastUsed = frame_;
      if (auto c = pictures_.captures.find(file); c != pictures_.captures.end()) c->second.lastUsed = frame_;
      return {it->second.texture, false};
    }
    const PictureSurface s = pictures_.surfaceFor(f, file);
    if (s.pending) return {nullptr, true};
    SDL_Texture* t = s.surface ? textureFromSurface(ctx.renderer, s.surface) : nullptr;
    ctx.textures.emplace(file, HeldTexture(t, frame_));
    return {t, false};
  }

  PictureTexture imageTexture(const Frame& f, Context& ctx, const std::string& name) {
    auto it = ctx.images.find(name);
    if (it == ctx.images.end()) it = ctx.images.emplace(name, ImageSlot{}).first;
    ImageSlot& slot = it->second;
    if (slot.scale != contentScale_) {
      slot.file = isCapture(name) ? name : pictures_.variantFile(name, contentScale_);
      slot.scale = contentScale_;
    }
    return textureFor(f, ctx, slot.file);
  }

  // Starts decoding the pictures inside a masked object whose mask is not decoded yet, so that
  // its composition does not then wait for them in turn.
  void requestPictures(const Frame& f, const DisplayObject& o) {
    if (o.kind == Kind::Image && !o.image.empty() && !isCapture(o.image)) {
      const std::string file = pictures_.variantFile(o.image, contentScale_);
      if (!pictures_.surfaces.count(file)) pictures_.finishedDecoding(f, file, false);
    }
    if (o.mask && !o.mask->image.empty() && !isCapture(o.mask->image) && !pictures_.lumas.count(o.mask->image) &&
        !pictures_.surfaces.count(o.mask->image)) {
      pictures_.finishedDecoding(f, o.mask->image, true);
    }
    for (const auto& child : o.children()) requestPictures(f, *child);
  }

  MaskLuminance maskLuminance(const Frame& f, const std::string& name) {
    auto it = pictures_.lumas.find(name);
    if (it != pictures_.lumas.end()) return {it->second.width > 0 ? &it->second : nullptr};
    if (isCapture(name) || pictures_.surfaces.count(name)) {
      // Already decoded as a picture: made from that.
    } else if (const DecodingLookup decoded = pictures_.finishedDecoding(f, name, true); decoded.job) {
      const Luminance* lum = completeMask(name, *decoded.job);
      pictures_.finish(name, true);
      return {lum};
    } else if (decoded.pending) {
      return {nullptr, true};  // its decoder is still at work; the frame is incomplete
    }
    SDL_Surface* s = pictures_.surfaceFor(f, name).surface;
    Luminance lum = s ? luminanceOf(*s) : Luminance{};
    it = pictures_.lumas.emplace(name, std::move(lum)).first;
    return {it->second.width > 0 ? &it->second : nullptr};
  }

  // ---- the tree -------------------------------------------------------------------------------

  // A screen's background is usually the first thing drawn: an opaque rectangle over the whole
  // output. Clearing to its colour gives the same pixels without blending a full screen of them
  // (a software rasteriser's largest single cost on a still screen). Returns that rectangle and
  // sets `clear`, or null when the first drawn object is anything else. `found` tells the callers
  // up the tree that the first drawn object was reached.
  const DisplayObject* findBackdrop(const DisplayObject& o, const Affine& parent, double parentAlpha,
                                    SDL_Color& clear) {
    bool found = false;
    return firstDrawn(o, parent, parentAlpha, clear, found);
  }

  const DisplayObject* firstDrawn(const DisplayObject& o, const Affine& parent, double parentAlpha, SDL_Color& clear,
                                  bool& found) {
    if (!o.isVisible) return nullptr;
    double alpha = parentAlpha * o.alpha;
    if (!(alpha > 0)) return nullptr;
    Affine t = parent * o.localTransform();
    if (o.kind == Kind::Group && !(o.mask && !o.mask->image.empty())) {
      const Affine inner = childSpace(o, t);
      for (const auto& child : o.children()) {
        const DisplayObject* hit = firstDrawn(*child, inner, alpha, clear, found);
        if (found) return hit;
      }
      return nullptr;  // an empty group draws nothing: look further
    }
    found = true;
    if (o.kind != Kind::Rect || o.mask || o.blendMode != BlendMode::Normal) return nullptr;
    SDL_Color fill = paintColor(o.fill, alpha);
    if (fill.a != 255 || (o.strokeWidth > 0 && paintColor(o.stroke, alpha).a > 0)) return nullptr;
    Point off = o.anchorOffset();
    Affine g = t * translation(off.x, off.y);
    if (std::abs(g.b) > 1e-9 || std::abs(g.c) > 1e-9) return nullptr;
    // It must reach the output's edges: the clear colours every pixel up to them.
    Bounds b = transformedRect(0, 0, o.width, o.height, g);
    auto [w, h] = outputSize();
    constexpr double kSlack = 1e-6;
    if (b.xMin > kSlack || b.yMin > kSlack || b.xMax < w - kSlack || b.yMax < h - kSlack) return nullptr;
    clear = fill;
    return &o;
  }

  // The drawing walk. Each step says whether a picture it draws was still decoding (it is drawn
  // without it).
  bool drawNode(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& parent, double parentAlpha) {
    if (&o == f.backdrop && depth == 0) return false;  // the frame was cleared to it
    if (!o.isVisible) return false;
    double alpha = parentAlpha * o.alpha;
    if (!(alpha > 0)) return false;
    Affine t = parent * o.localTransform();
    if (o.mask && !o.mask->image.empty()) return drawMasked(f, ctx, depth, o, t, alpha);
    return drawContent(f, ctx, depth, o, t, alpha, o.blendMode);
  }

  bool drawContent(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t, double alpha,
                   BlendMode blend) {
    switch (o.kind) {
      case Kind::Group: {
        bool pending = false;
        const Affine inner = childSpace(o, t);
        for (const auto& child : o.children()) pending = drawNode(f, ctx, depth, *child, inner, alpha) || pending;
        return pending;
      }
      case Kind::Image: return drawImage(f, ctx, o, t, alpha, blend);
      case Kind::Text: drawText(ctx, o, t, alpha, blend); return false;
      default: drawShape(ctx, o, t, alpha, blend); return false;
    }
  }

  bool drawImage(const Frame& f, Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend) {
    if (o.image.empty() || o.width == 0 || o.height == 0) return false;
    const PictureTexture picture = imageTexture(f, ctx, o.image);
    if (!picture.texture) return picture.pending;
    Point off = o.anchorOffset();
    ctx.pushQuad(picture.texture, sdlBlend(blend), t, off.x, off.y, off.x + o.width, off.y + o.height,
                 paintColor(o.fill, alpha));
    return false;
  }

  void drawText(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend) {
    SDL_Texture* texture = textTexture(ctx, o, t);
    if (!texture) return;
    Point box = measureText(o);
    Point off = o.anchorOffset();
    ctx.pushQuad(texture, sdlBlend(blend), t, off.x, off.y, off.x + box.x, off.y + box.y, paintColor(o.fill, alpha));
  }

  // The text rasterised at the device size it is drawn at under `t`, made on first use and kept
  // while frames draw it. Null when there is nothing to draw.
  SDL_Texture* textTexture(Context& ctx, const DisplayObject& o, const Affine& t) {
    if (o.text.empty() || o.fontSize <= 0) return nullptr;
    double s = deviceScale(t);
    int px = static_cast<int>(std::lround(o.fontSize * s));
    if (px < 1) return nullptr;
    textKey_.clear();
    textKey_ += o.text;
    textKey_ += '\x1f';
    textKey_ += o.font;
    char tail[96];
    std::snprintf(tail, sizeof tail, "\x1f%d\x1f%.4f\x1f%.4f\x1f%d", px, o.fontSize, o.wrapWidth,
                  static_cast<int>(o.align));
    textKey_ += tail;
    auto it = ctx.texts.find(textKey_);
    if (it == ctx.texts.end()) {
      SDL_Texture* made = nullptr;
      bool fellBack = false;
      const std::string& file = fonts_.resolve(o.font, &fellBack);
      if (fellBack) pictures_.recordMissing("fonts/" + o.font + ".ttf");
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
      it = ctx.texts.emplace(textKey_, HeldTexture(made, frame_)).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
  }

  void drawShape(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend) {
    Point off = o.anchorOffset();
    Affine g = t * translation(off.x, off.y);
    double s = deviceScale(g);
    if (!(s > 1e-9)) return;
    int segments = 0;
    if (o.kind == Kind::Circle) segments = circleSegments(o.radius * s);
    if (o.kind == Kind::RoundedRect) segments = circleSegments(o.cornerRadius * s);
    CachedMesh& cm = meshes_[&o];
    cm.lastUsed = frame_;
    if (!cm.key.matches(o, segments)) {
      cm.key.assign(o, segments);
      buildShapeMesh(o, segments, cm.mesh);
      cm.fillIndices = cm.mesh.indices.size();
      for (size_t i = 0; i < cm.mesh.indices.size(); ++i) {
        if (cm.mesh.vertices[cm.mesh.indices[i]].paint == Paint::Stroke) {
          cm.fillIndices = i - i % 3;
          break;
        }
      }
    }
    const Mesh& mesh = cm.mesh;
    if (mesh.indices.empty()) return;

    const float h = static_cast<float>(0.5 / s);  // half a pixel in local units
    const float hs = static_cast<float>(std::min(0.5 / s, o.strokeWidth * 0.5));
    // Strokes thinner than a pixel fade instead of thinning further.
    double strokeCover = std::min(1.0, o.strokeWidth * s);
    SDL_Color fillC = paintColor(o.fill, alpha);
    SDL_Color strokeC = paintColor(o.stroke, alpha * strokeCover);
    bool fillShows = o.kind != Kind::Line && fillC.a > 0;
    bool strokeShows = o.strokeWidth > 0 && strokeC.a > 0;
    if (!fillShows && !strokeShows) return;
    size_t from = fillShows ? 0 : cm.fillIndices;
    size_t to = strokeShows ? mesh.indices.size() : cm.fillIndices;
    if (from >= to) return;

    Batch& b = ctx.use(nullptr, sdlBlend(blend));
    int base = static_cast<int>(b.vertices.size());
    const float a = static_cast<float>(g.a), bb = static_cast<float>(g.b), c = static_cast<float>(g.c);
    const float d = static_cast<float>(g.d), tx = static_cast<float>(g.tx), ty = static_cast<float>(g.ty);
    for (const MeshVertex& v : mesh.vertices) {
      float k = v.strokeInner ? hs : h;
      float lx = v.x + v.dx * k, ly = v.y + v.dy * k;
      SDL_Color col = v.paint == Paint::Fill ? fillC : strokeC;
      if (!v.opaque) col.a = 0;
      b.vertices.push_back({{a * lx + c * ly + tx, bb * lx + d * ly + ty}, col, {0, 0}});
    }
    for (size_t i = from; i < to; ++i) b.indices.push_back(base + mesh.indices[i]);
  }

  // ---- masks ----------------------------------------------------------------------------------

  // A masked object's composite (see Compositor::prepare), once its mask is decoded.
  ShownComposite prepareComposite(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t) {
    const MaskLuminance mask = maskLuminance(f, o.mask->image);
    if (mask.pending) {
      requestPictures(f, o);
      return {nullptr, true};
    }
    if (!mask.luminance) return {};  // a mask that cannot be loaded hides everything, like the outside of one
    return compositor_.prepare(f, ctx, depth, o, t, *mask.luminance);
  }

  bool drawMasked(Frame& f, Context& ctx, int depth, const DisplayObject& o, const Affine& t, double alpha) {
    if (compositor_.isMaskedRect(ctx, o)) {
      const MaskLuminance mask = maskLuminance(f, o.mask->image);
      // Not decoded yet (the frame is incomplete) or unreadable: nothing shows.
      if (mask.luminance) compositor_.drawMaskedRect(f, ctx, o, t, alpha, *mask.luminance);
      return mask.pending;
    }
    const ShownComposite shown = prepareComposite(f, ctx, depth, o, t);
    if (shown.composite) compositor_.drawComposite(ctx, o, t, alpha, *shown.composite);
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
    if (!o.isVisible) return;
    double alpha = parentAlpha * o.alpha;
    if (!(alpha > 0)) return;
    Affine t = parent * o.localTransform();
    if (o.mask && !o.mask->image.empty()) {
      if (!texts && !compositor_.isMaskedRect(*main_, o)) prepareComposite(f, *main_, 0, o, t);
      return;
    }
    if (o.kind == Kind::Text && texts) textTexture(*main_, o, t);
    if (o.kind != Kind::Group) return;
    const Affine inner = childSpace(o, t);
    for (const auto& child : o.children()) prepareAhead(f, *child, inner, alpha, texts);
  }

  // ---- the memory budget ------------------------------------------------------------------

  // One entry under the budget: its size, the frame that last used it, and how it is let go.
  struct Held {
    uint64_t bytes = 0;
    uint64_t lastUsed = 0;
    std::function<void()> release;
  };

  // Everything the renderer holds, by owner; `release` is filled only when `evictable`.
  std::vector<Held> heldEntries(bool evictable) {
    std::vector<Held> all;
    auto add = [&](uint64_t bytes, uint64_t lastUsed, std::function<void()> release) {
      if (bytes == 0) return;
      all.push_back({bytes, lastUsed, evictable ? std::move(release) : nullptr});
    };
    for (Context* ctx : contexts()) {
      for (auto& [k, t] : ctx->textures) {
        add(t.bytes, t.lastUsed, [ctx, key = k] {
          ctx->textures[key].release();
          ctx->textures.erase(key);
          std::erase_if(ctx->images, [&](const auto& slot) { return slot.second.file == key; });
        });
      }
      for (auto& [k, t] : ctx->texts) {
        add(t.bytes, t.lastUsed, [ctx, key = k] {
          ctx->texts[key].release();
          ctx->texts.erase(key);
        });
      }
      for (auto& [k, c] : ctx->composites) {
        add(c.held.bytes, c.held.lastUsed, [ctx, key = k] {
          ctx->composites[key].held.release();
          ctx->composites.erase(key);
        });
      }
      for (auto& [k, t] : ctx->maskTextures) {
        add(t.bytes, t.lastUsed, [ctx, key = k] {
          ctx->maskTextures[key].release();
          ctx->maskTextures.erase(key);
        });
      }
      for (auto& t : ctx->scratch) {
        add(t.bytes, t.lastUsed, [held = &t] { held->release(); });
      }
    }
    for (auto& [k, p] : pictures_.surfaces) {
      if (!p.surface) continue;  // a file that could not be read stays known as missing
      add(static_cast<uint64_t>(p.surface->pitch) * p.surface->h, p.lastUsed, [this, key = k] {
        SDL_FreeSurface(pictures_.surfaces[key].surface);
        pictures_.surfaces.erase(key);
      });
    }
    for (auto& [k, c] : pictures_.captures) {
      if (!c.surface) continue;  // in a window, a texture (above)
      add(static_cast<uint64_t>(c.surface->pitch) * c.surface->h, c.lastUsed, [this, key = k] { dropCapture(key); });
    }
    for (auto& [k, m] : meshes_) {
      add(m.bytes(), m.lastUsed, [this, key = k] { meshes_.erase(key); });
    }
    for (auto& [k, lum] : pictures_.lumas) add(lum.values.size(), frame_, nullptr);  // one per mask picture
    return all;
  }

  // The one rule for everything held: within a few full-screen pictures beyond what the latest
  // frame used, and past that, what was used longest ago goes first. A capture goes when the
  // tree no longer names it, a mask's luminance stays (one per mask picture).
  void keepToBudget() {
    auto [w, h] = outputSize();
    const uint64_t screen = static_cast<uint64_t>(std::max(w, 1)) * static_cast<uint64_t>(std::max(h, 1)) * 4;
    std::vector<Held> held = heldEntries(true);
    uint64_t total = 0, usedNow = 0;
    for (const Held& e : held) {
      total += e.bytes;
      if (!e.release || e.lastUsed >= frame_) usedNow += e.bytes;
    }
    budgetBytes_ = usedNow + kBudgetScreens * screen;
    if (total > budgetBytes_) {
      std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.lastUsed < b.lastUsed; });
      for (Context* ctx : contexts()) ctx->flush();  // nothing queued may point at a texture let go
      for (Held& e : held) {
        if (total <= budgetBytes_) break;
        if (!e.release || e.lastUsed >= frame_) continue;
        e.release();
        total -= e.bytes;
      }
    }
    heldBytes_ = total;
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Context> main_;
  Compositor compositor_;
  PictureStore pictures_;
  int nextCapture_ = 1;
  std::unordered_map<const DisplayObject*, CachedMesh> meshes_;
  std::string textKey_;
  FontLibrary fonts_;
  uint64_t frame_ = 0;
  uint64_t budgetBytes_ = 0;
  uint64_t heldBytes_ = 0;  // as the latest frame left it
  Affine screen_;           // content units to output pixels in the latest frame
  double contentScale_ = 1;
  bool incomplete_ = false;  // the latest frame (or preparation) left a mask for a later one
  bool gpuMasksWanted_ = false;
  bool wholeNext_ = false;   // the next frame waits for what it draws (a new context)
  std::string lastCapture_;  // the capture drawn last, when nothing was drawn after it (a window)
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
