// The SDL_Renderer backend: one drawing path for the window (GPU) and headless (software on a
// surface). The display tree is walked with transforms composed here (the same rules as
// DisplayObject::contentTransform), shapes go out as batched triangle meshes, pictures and texts
// as textured quads, masked objects as cached textures: composed on the GPU in render targets
// where the backend blends as needed (a window), on the CPU otherwise (the software surface).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/fonts.h"
#include "engine/render/geometry.h"
#include "engine/render/masks.h"
#include "engine/render/renderer.h"

namespace engine::render {

namespace {

namespace fs = std::filesystem;
using Kind = DisplayObject::Kind;

constexpr int kMaxMaskDepth = 4;  // masked objects inside masked objects
constexpr int kMaxCompositeSide = 4096;
constexpr size_t kKeptCaptures = 8;  // older screen captures are let go
// A capture is a full-screen picture (8 MB at 1080 × 1920, and as much again as a texture): one
// that no frame has drawn for kCacheFrames is let go too, unless it is the newest.
constexpr uint64_t kCacheFrames = 120;  // frames an unused cache entry survives
// A window's frame composes masks only within this much of its drawing (a new board needs dozens
// at once, after its new texts); the rest follow in the next frames.
constexpr double kCompositionBudgetMs = 4.5;
// A decoded mask goes up to the GPU this much a frame (a large one takes milliseconds at once).
constexpr int kUploadBytesPerFrame = 512 * 1024;
constexpr int kMaxDecoders = 4;  // pictures decoded at once on threads of their own
// A picture (its texture and decoded pixels) no frame has drawn for this long is let go: a session
// goes through a pictograph per level and the splash is never shown again, but a screen's
// pictures come back within seconds and decoding them again costs a frame's time.
constexpr uint64_t kPictureFrames = 600;

const char* const kCapturePrefix = "capture:";

double deviceScale(const Affine& t) { return std::sqrt(std::abs(t.a * t.d - t.b * t.c)); }

Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

Uint8 channel(double v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

SDL_Color paintColor(const Color& c, double alpha) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

SDL_BlendMode sdlBlend(BlendMode mode) { return mode == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// Composition on the GPU. Drawing onto transparent black leaves premultiplied colour; the mask's
// luminance is copied into the composite's alpha, and the drawn object is then multiplied by
// that alpha (colour and alpha alike). The composite is drawn premultiplied.
SDL_BlendMode multiplyByTargetAlpha() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
}
SDL_BlendMode premultipliedBlend(BlendMode mode) {
  if (mode == BlendMode::Add) {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
  }
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

bool isCapture(const std::string& name) { return name.rfind(kCapturePrefix, 0) == 0; }

// 64-bit FNV-1a over the fields that change a composed picture.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void num(double v) { bytes(&v, sizeof v); }
  void str(const std::string& s) {
    num(static_cast<double>(s.size()));
    bytes(s.data(), s.size());
  }
  void color(const Color& c) { bytes(&c, sizeof c); }
};

// Everything of `o` that shows in its own local space (not its own transform, alpha or blend,
// which apply when the composed picture is drawn).
void hashContent(Hasher& h, const DisplayObject& o) {
  h.num(static_cast<double>(o.kind));
  h.num(o.anchorX), h.num(o.anchorY);
  h.color(o.fill), h.color(o.stroke), h.num(o.strokeWidth);
  h.num(o.width), h.num(o.height), h.num(o.cornerRadius), h.num(o.radius);
  h.num(static_cast<double>(o.points.size()));
  for (const Point& p : o.points) h.num(p.x), h.num(p.y);
  switch (o.kind) {
    case Kind::Image: h.str(o.image); break;
    case Kind::Text:
      h.str(o.text), h.str(o.font), h.num(o.fontSize), h.num(o.wrapWidth), h.num(static_cast<double>(o.align));
      break;
    case Kind::Group:
      h.num(o.anchorChildren);
      h.num(static_cast<double>(o.children().size()));
      for (const auto& child : o.children()) {
        const DisplayObject& c = *child;
        h.num(c.x), h.num(c.y), h.num(c.rotation), h.num(c.xScale), h.num(c.yScale), h.num(c.alpha);
        h.num(c.isVisible), h.num(static_cast<double>(c.blendMode));
        h.num(c.mask.has_value());
        if (c.mask) {
          h.str(c.mask->image);
          h.num(c.mask->x), h.num(c.mask->y), h.num(c.mask->xScale), h.num(c.mask->yScale), h.num(c.mask->rotation);
        }
        hashContent(h, c);
      }
      break;
    default: break;
  }
}

double widestStroke(const DisplayObject& o) {
  double w = o.kind == Kind::Group ? 0 : o.strokeWidth;
  for (const auto& child : o.children()) {
    w = std::max(w, widestStroke(*child) * std::max(std::abs(child->xScale), std::abs(child->yScale)));
  }
  return w;
}

Bounds transformedRect(double x0, double y0, double x1, double y1, const Affine& t) {
  Point c[4] = {t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x1, y1}), t.apply({x0, y1})};
  Bounds b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c) {
    b.xMin = std::min(b.xMin, p.x), b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x), b.yMax = std::max(b.yMax, p.y);
  }
  return b;
}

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
};

struct Batch {
  SDL_Texture* texture = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

struct ImageSlot {
  double scale = -1;  // content scale the variant was picked for
  std::string file;   // the variant drawn: a key of Context::textures
  SDL_Texture* texture = nullptr;
  uint64_t lastUsed = 0;
};

struct TextSlot {
  SDL_Texture* texture = nullptr;
  uint64_t lastUsed = 0;
};

struct Composite {
  uint64_t key = 0;
  bool valid = false;
  double scale = 0;           // texels per local unit
  double x0 = 0, y0 = 0;      // local position of the texture's top-left corner
  int width = 0, height = 0;  // texels; 0 when everything is masked away
  SDL_Texture* texture = nullptr;
  bool onGpu = false;    // a render target holding premultiplied colour
  uint64_t checked = 0;  // frame its key was last compared in
  uint64_t lastUsed = 0;
};

// One SDL_Renderer with the textures made for it. The main output is one; masked objects are
// drawn into software contexts (one per nesting level).
struct Context {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;                          // the drawing surface of a software context (owned)
  std::unordered_map<std::string, ImageSlot> images;       // by image name
  std::unordered_map<std::string, SDL_Texture*> textures;  // by resolved file or capture name
  std::unordered_map<std::string, TextSlot> texts;
  std::unordered_map<const DisplayObject*, Composite> composites;
  std::unordered_map<std::string, SDL_Texture*> maskTextures;  // luminance as alpha, by mask picture
  std::vector<SDL_Texture*> scratch;                           // GPU drawing targets, by mask depth
  Batch batch;

  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context() {
    for (auto& [k, t] : textures) {
      if (t) SDL_DestroyTexture(t);
    }
    for (auto& [k, t] : texts) {
      if (t.texture) SDL_DestroyTexture(t.texture);
    }
    for (auto& [k, c] : composites) {
      if (c.texture) SDL_DestroyTexture(c.texture);
    }
    for (auto& [k, t] : maskTextures) {
      if (t) SDL_DestroyTexture(t);
    }
    for (SDL_Texture* t : scratch) {
      if (t) SDL_DestroyTexture(t);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

uint64_t textureBytes(SDL_Texture* t) {
  if (!t) return 0;
  Uint32 format = 0;
  int w = 0, h = 0;
  if (SDL_QueryTexture(t, &format, nullptr, &w, &h) != 0) return 0;
  return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * SDL_BYTESPERPIXEL(format);
}

uint64_t textureBytes(const Context& ctx) {
  uint64_t bytes = 0;
  for (const auto& [k, t] : ctx.textures) bytes += textureBytes(t);
  for (const auto& [k, t] : ctx.texts) bytes += textureBytes(t.texture);
  for (const auto& [k, c] : ctx.composites) bytes += textureBytes(c.texture);
  for (const auto& [k, t] : ctx.maskTextures) bytes += textureBytes(t);
  for (SDL_Texture* t : ctx.scratch) bytes += textureBytes(t);
  return bytes;
}

SDL_Texture* textureFromSurface(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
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

// A picture file decoded into the format every context draws from; null when it cannot be read.
SDL_Surface* decodePicture(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  return argb;
}

// A mask's luminance as the alpha of white texels, what its GPU texture holds.
std::vector<uint32_t> maskTexels(const Luminance& lum) {
  std::vector<uint32_t> pixels(lum.values.size());
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (static_cast<uint32_t>(lum.values[i]) << 24) | 0xFFFFFFu;
  return pixels;
}

// A picture decoded on a thread of its own, so that a window's frame never waits for a decoder;
// for a mask, its luminance and the texels of its mask texture are made there too.
struct Decoding {
  std::string path;
  bool asMask = false;
  SDL_Thread* thread = nullptr;
  std::atomic<bool> done{false};
  SDL_Surface* surface = nullptr;  // a picture's decoded pixels (null when it cannot be read)
  Luminance luminance;             // a mask's
  std::vector<uint32_t> texels;    // a mask's luminance as the alpha of white
  SDL_Texture* texture = nullptr;  // a mask's GPU texture while its rows go up, a few a frame
  int uploadedRows = 0;
  bool started = false;   // false while it waits for a free decoder
  bool threaded = false;  // decoded on a thread of its own (not here, for want of one)
  uint64_t frame = 0;     // the frame it was asked for in

  static int run(void* self) {
    auto* job = static_cast<Decoding*>(self);
    job->surface = decodePicture(job->path);
    if (job->asMask && job->surface) {
      job->luminance = luminanceOf(*job->surface);
      job->texels = maskTexels(job->luminance);
      SDL_FreeSurface(job->surface);
      job->surface = nullptr;
    }
    job->done.store(true, std::memory_order_release);
    return 0;
  }
  bool ready() const { return done.load(std::memory_order_acquire); }
  void start() {
    started = true;
    thread = SDL_CreateThread(&Decoding::run, "decode", this);
    threaded = thread != nullptr;
    if (!thread) run(this);  // no thread to be had: decoded here
  }
  // Finished when this returns: waited for, or decoded here when it had not started.
  void wait() {
    if (!started) {
      started = true;
      run(this);
    }
    if (thread) SDL_WaitThread(thread, nullptr);
    thread = nullptr;
  }
  ~Decoding() {
    if (thread) SDL_WaitThread(thread, nullptr);
    if (surface) SDL_FreeSurface(surface);
  }
};

}  // namespace

// A preload is a decoding like the renderer's own, handed over whole.
struct PicturePreloads::Job {
  Decoding decoding;
  SDL_Surface* wait() {
    decoding.wait();
    SDL_Surface* decoded = decoding.surface;
    decoding.surface = nullptr;
    return decoded;
  }
};

PicturePreloads::PicturePreloads() = default;

PicturePreloads::~PicturePreloads() {
  std::map<std::string, std::unique_ptr<Job>> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left.swap(pending_);
  }
  for (auto& [path, job] : left) {
    if (SDL_Surface* s = job->wait()) SDL_FreeSurface(s);
  }
}

void PicturePreloads::start(const std::string& resourceDir, const std::string& name) {
  // Made ready here, on the calling thread, so that the decoder only finds it ready.
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return;
  const std::string path = resourceDir.empty() ? name : resourceDir + "/" + name;
  std::lock_guard<std::mutex> lock(mutex_);
  if (pending_.count(path)) return;
  auto job = std::make_unique<Job>();
  job->decoding.path = path;
  job->decoding.start();
  pending_.emplace(path, std::move(job));
}

std::optional<SDL_Surface*> PicturePreloads::take(const std::string& path) {
  std::unique_ptr<Job> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(path);
    if (it == pending_.end()) return std::nullopt;
    job = std::move(it->second);
    pending_.erase(it);
  }
  return job->wait();
}

namespace {

// Measures texts by laying them out, and keeps the layouts: the renderer draws a text from the
// layout its measurer made, so a new text is laid out once, not once to measure and once to draw.
class FontMeasurer : public TextMeasurer {
 public:
  explicit FontMeasurer(const std::string& resourceDir) : fonts_(resourceDir) {}
  Point measure(const DisplayObject& text) override {
    const TextLayout& layout = layoutOf(text);
    return {layout.width, layout.height};
  }
  // The text's layout, laid out on first use; kept until the next of a bounded number of new
  // layouts empties the cache.
  const TextLayout& layoutOf(const DisplayObject& text) {
    key_.clear();
    key_ += text.text;
    char tail[96];
    std::snprintf(tail, sizeof tail, "\x1f%.6f\x1f%.6f\x1f", text.fontSize, text.wrapWidth);
    key_ += tail;
    key_ += text.font;
    auto it = layouts_.find(key_);
    if (it != layouts_.end()) return it->second;
    if (layouts_.size() >= kKeptLayouts) layouts_.clear();
    TextLayout layout;
    layoutText(fonts_, text, layout);
    return layouts_.emplace(key_, std::move(layout)).first->second;
  }

 private:
  static constexpr size_t kKeptLayouts = 512;
  FontLibrary fonts_;
  std::unordered_map<std::string, TextLayout> layouts_;
  std::string key_;
};

class SdlRenderer final : public Renderer {
 public:
  SdlRenderer(std::unique_ptr<Context> main, SDL_Window* window, std::string resourceDir, bool gpuMasks,
              std::shared_ptr<PicturePreloads> preloads)
      : resourceDir_(std::move(resourceDir)),
        window_(window),
        main_(std::move(main)),
        fonts_(resourceDir_),
        preloads_(std::move(preloads)) {
    imageReady_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    gpuMasks_ = gpuMasks && window_ && canComposeOnGpu(main_->renderer);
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
    for (auto& [key, job] : decoding_) {
      if (job->texture) SDL_DestroyTexture(job->texture);
    }
    decoding_.clear();  // waits for the decoders still running
    offscreen_.clear();
    main_.reset();
    for (auto& [k, s] : surfaces_) {
      if (s) SDL_FreeSurface(s);
    }
    for (auto& [k, s] : captures_) SDL_FreeSurface(s);
  }

  void drawFrame(const DisplayObject& stage, const ScreenMetrics& metrics) override {
    drawBudgeted(stage, metrics, window_ != nullptr);
  }

  static double msSince(Uint64 counter) {
    return static_cast<double>(SDL_GetPerformanceCounter() - counter) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
  }

  bool frameIncomplete() const override { return incomplete_ || !decoding_.empty(); }

  void waitForPictures() override {
    for (auto& [key, job] : decoding_) job->wait();
  }

  void preload(const std::string& name, bool asMask) override {
    if (!window_ || !imageReady_ || isCapture(name)) return;
    const std::string file = asMask ? name : variantFile(name);
    if (asMask ? lumas_.count(file) != 0 : surfaces_.count(file) != 0) return;
    startDecoding(file, asMask);
  }
  void setCompositionBudgetMs(double ms) override { budgetMs_ = ms; }

  void drawBudgeted(const DisplayObject& stage, const ScreenMetrics& metrics, bool budgeted) {
    ++frame_;
    budgeted_ = budgeted;
    incomplete_ = false;
    composedThisFrame_ = 0;
    contentScale_ = metrics.scale();
    SDL_Renderer* r = main_->renderer;
    double s = metrics.scale();
    Affine screen{s, 0, 0, s, metrics.gutterLeft() * s, metrics.gutterTop() * s};
    drawStarted_ = SDL_GetPerformanceCounter();
    if (budgeted_) adoptDecoded();
    backdrop_ = nullptr;  // compositions draw everything they hold
    if (gpuMasks_) {
      // New texts first: the compositions then take what is left of the frame's budget.
      prepareAhead(stage, screen, 1.0, true);
      composeAhead(stage, screen, 1.0);
    }
    SDL_Color clear{0, 0, 0, 255};
    backdrop_ = findBackdrop(stage, screen, 1.0, clear);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(r);
    drawNode(*main_, 0, stage, screen, 1.0);
    flush(*main_);
    // Headless, the frame is finished here; a window finishes it when presenting.
    if (!window_) SDL_RenderFlush(r);
    if (frame_ % 32 == 0) prune();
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

  std::string captureScreen(const DisplayObject& stage, const ScreenMetrics& metrics) override {
    drawBudgeted(stage, metrics, false);  // a capture is kept: it shows everything
    SDL_Surface* shot = readFrame();
    if (!shot) return {};
    if (shot == main_->surface) shot = SDL_DuplicateSurface(shot);
    if (!shot) return {};
    std::string name = kCapturePrefix + std::to_string(nextCapture_++);
    captures_[name] = shot;
    captureOrder_.push_back(name);
    captureUsed_[name] = frame_;
    while (captureOrder_.size() > kKeptCaptures) dropCapture(captureOrder_.front());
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

  const std::vector<std::string>& missingFiles() const override { return missing_; }

  Stats stats() const override {
    uint64_t bytes = main_ ? textureBytes(*main_) : 0;
    for (const auto& ctx : offscreen_) {
      if (ctx) bytes += textureBytes(*ctx);
    }
    uint64_t held = 0;
    for (const auto& [name, surface] : surfaces_) held += surface != nullptr;
    return {frame_, compositions_, bytes, held};
  }

 private:
  std::pair<int, int> outputSize() const {
    if (main_->surface && !window_) return {main_->surface->w, main_->surface->h};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(main_->renderer, &w, &h);
    return {w, h};
  }

  // The drawn frame as a surface: the headless target itself, or a copy read back from the GPU.
  SDL_Surface* readFrame() {
    flush(*main_);
    SDL_RenderFlush(main_->renderer);
    if (!window_ && main_->surface) return main_->surface;
    auto [w, h] = outputSize();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    if (SDL_RenderReadPixels(main_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) != 0) {
      SDL_Log("render: cannot read the frame: %s", SDL_GetError());
      SDL_FreeSurface(out);
      return nullptr;
    }
    return out;
  }

  void dropCapture(const std::string& name) {
    captureOrder_.erase(std::remove(captureOrder_.begin(), captureOrder_.end(), name), captureOrder_.end());
    auto forget = [&](Context& ctx) {
      auto t = ctx.textures.find(name);
      if (t != ctx.textures.end()) {
        if (t->second) SDL_DestroyTexture(t->second);
        ctx.textures.erase(t);
      }
      ctx.images.erase(name);
    };
    forget(*main_);
    for (auto& ctx : offscreen_) {
      if (ctx) forget(*ctx);
    }
    lumas_.erase(name);
    captureUsed_.erase(name);
    auto it = captures_.find(name);
    if (it != captures_.end()) {
      SDL_FreeSurface(it->second);
      captures_.erase(it);
    }
  }

  void recordMissing(const std::string& name) {
    if (!missingSet_.insert(name).second) return;
    missing_.push_back(name);
    std::fprintf(stderr, "render: missing file %s\n", name.c_str());
  }

  std::string fullPath(const std::string& name) const {
    return resourceDir_.empty() ? name : resourceDir_ + "/" + name;
  }

  // ---- pictures decoded off the frame --------------------------------------------------------

  static std::string decodingKey(const std::string& name, bool asMask) {
    return (asMask ? "mask:" : "picture:") + name;
  }

  Decoding* startDecoding(const std::string& name, bool asMask) {
    auto& job = decoding_[decodingKey(name, asMask)];
    if (job) return job.get();
    job = std::make_unique<Decoding>();
    job->path = fullPath(name);
    job->asMask = asMask;
    job->frame = frame_;
    Decoding* made = job.get();
    startQueued();
    return made;
  }

  // Starts waiting decoders while fewer than a few run (a screen of many new pictures would
  // otherwise start a thread for each at once).
  void startQueued() {
    int running = 0;
    for (const auto& [key, job] : decoding_) running += job->started && !job->ready();
    for (auto& [key, job] : decoding_) {
      if (running >= kMaxDecoders) break;
      if (!job->started) {
        job->start();
        ++running;
      }
    }
  }

  // A window's frame takes what its decoders have finished and goes on without the rest (the
  // frame is incomplete, so the loop draws again); a headless frame or a capture waits for them.
  // Null when the picture is not decoded yet and the frame does not wait.
  Decoding* finishedDecoding(const std::string& name, bool asMask) {
    auto it = decoding_.find(decodingKey(name, asMask));
    Decoding* job = it != decoding_.end() ? it->second.get() : nullptr;
    if (!job && budgeted_ && imageReady_) job = startDecoding(name, asMask);
    if (!job) return nullptr;
    // What a decoder thread was given in this frame comes in the next one even when it is quick:
    // a frame shows the same pictures however fast the decoders run.
    if (budgeted_ && (!job->ready() || (job->threaded && job->frame == frame_))) {
      ++pendingPictures_;
      return nullptr;
    }
    job->wait();
    return job;
  }

  void finish(const std::string& name, bool asMask) { decoding_.erase(decodingKey(name, asMask)); }

  // What the decoders finished since the last frame goes into the caches; a finished mask's GPU
  // texture goes up a few rows a frame (one mask at a time, and not in a frame that uploads newly
  // decoded pictures) ahead of the composition that needs it.
  void adoptDecoded() {
    startQueued();
    bool uploading = false;
    for (const auto& [key, job] : decoding_) {
      if (!job->asMask && job->ready()) uploading = true;
    }
    for (auto it = decoding_.begin(); it != decoding_.end();) {
      Decoding& job = *it->second;
      if (!job.ready()) {
        ++it;
        continue;
      }
      job.wait();
      const std::string name = it->first.substr(it->first.find(':') + 1);
      if (job.asMask) {
        if (gpuMasks_ && !lumas_.count(name) && job.luminance.width > 0) {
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
        if (gpuMasks_ && !warmed_) warmComposition(name);
      } else if (!surfaces_.count(name)) {
        adoptPicture(name, job);
      }
      it = decoding_.erase(it);
    }
  }

  // A GPU's first composition pays for setting up its drawing states (a software rasteriser
  // compiles each one): done once, out of sight before a frame's clear, with the first mask that
  // is ready, so that a board's first frame does not pay for it.
  void warmComposition(const std::string& maskName) {
    warmed_ = true;
    Context& ctx = *main_;
    SDL_Renderer* r = ctx.renderer;
    auto mask = ctx.maskTextures.find(maskName);
    SDL_Texture* maskTex = mask != ctx.maskTextures.end() ? mask->second : nullptr;
    SDL_Texture* scratch = scratchTarget(ctx, 1, 256, 256);
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    if (maskTex && scratch && target) {
      const SDL_Color white{255, 255, 255, 255};
      const Affine none{};
      flush(ctx);
      SDL_Texture* previous = SDL_GetRenderTarget(r);
      SDL_SetRenderTarget(r, scratch);  // an object's content: shapes and pictures
      clearTarget(r);
      pushQuad(ctx, nullptr, SDL_BLENDMODE_BLEND, none, 0, 0, 4, 4, white);
      flush(ctx);
      pushQuad(ctx, maskTex, SDL_BLENDMODE_BLEND, none, 0, 0, 4, 4, white);
      flush(ctx);
      SDL_SetRenderTarget(r, target);  // the mask, and the content multiplied by it
      clearTarget(r);
      pushQuad(ctx, maskTex, SDL_BLENDMODE_NONE, none, 0, 0, 4, 4, white);
      flush(ctx);
      pushQuad(ctx, scratch, multiplyByTargetAlpha(), none, 0, 0, 4, 4, white);
      flush(ctx);
      SDL_SetRenderTarget(r, previous);  // the composite on the screen, which the frame then clears
      pushQuad(ctx, target, premultipliedBlend(BlendMode::Normal), none, 0, 0, 4, 4, {0, 0, 0, 0});
      flush(ctx);
    }
    if (target) SDL_DestroyTexture(target);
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
      if (!main_->maskTextures.emplace(name, job.texture).second) SDL_DestroyTexture(job.texture);
      job.texture = nullptr;
      job.texels.clear();
    }
    return adoptMask(name, job);
  }

  // A decoded file joins the cache; the frame it came in counts as its last use until a texture
  // of it is drawn, so that one decoded ahead of need is not let go before it is wanted.
  void keepSurface(const std::string& name, SDL_Surface* s) {
    if (surfaces_.emplace(name, s).second) surfaceSince_[name] = frame_;
  }

  SDL_Surface* adoptPicture(const std::string& name, Decoding& job) {
    SDL_Surface* argb = job.surface;
    job.surface = nullptr;
    if (!argb) recordMissing(name);
    keepSurface(name, argb);
    return argb;
  }

  const Luminance* adoptMask(const std::string& name, Decoding& job) {
    if (job.luminance.width == 0) recordMissing(name);
    if (gpuMasks_ && !job.texels.empty()) maskTexels_[name] = std::move(job.texels);
    auto it = lumas_.emplace(name, std::move(job.luminance)).first;
    return it->second.width > 0 ? &it->second : nullptr;
  }

  // A decoded picture (capture or file under the resource root), kept for every context. Null
  // when it cannot be read, or with `pending` set while a window's decoder still works on it.
  SDL_Surface* surfaceFor(const std::string& name, bool* pending = nullptr) {
    if (isCapture(name)) {
      auto c = captures_.find(name);
      return c == captures_.end() ? nullptr : c->second;
    }
    auto it = surfaces_.find(name);
    if (it != surfaces_.end()) return it->second;
    const std::string path = fullPath(name);
    if (auto preloaded = preloads_ ? preloads_->take(path) : std::nullopt) {
      if (!*preloaded) recordMissing(name);
      keepSurface(name, *preloaded);
      return *preloaded;
    }
    if (Decoding* job = finishedDecoding(name, false)) {
      SDL_Surface* argb = adoptPicture(name, *job);
      finish(name, false);
      return argb;
    }
    if (budgeted_ && imageReady_) {
      if (pending) *pending = true;
      return nullptr;
    }
    SDL_Surface* argb = imageReady_ ? decodePicture(path) : nullptr;
    if (!argb) recordMissing(name);
    keepSurface(name, argb);
    return argb;
  }

  SDL_Texture* textureFor(Context& ctx, const std::string& file, bool* pending = nullptr) {
    auto it = ctx.textures.find(file);
    if (it != ctx.textures.end()) return it->second;
    bool waiting = false;
    SDL_Surface* s = surfaceFor(file, &waiting);
    if (waiting) {
      if (pending) *pending = true;
      return nullptr;
    }
    SDL_Texture* t = s ? textureFromSurface(ctx.renderer, s) : nullptr;
    ctx.textures.emplace(file, t);
    return t;
  }

  SDL_Texture* imageTexture(Context& ctx, const std::string& name) {
    if (isCapture(name)) {
      if (auto used = captureUsed_.find(name); used != captureUsed_.end()) used->second = frame_;
    }
    auto it = ctx.images.find(name);
    if (it == ctx.images.end()) it = ctx.images.emplace(name, ImageSlot{}).first;
    ImageSlot& slot = it->second;
    slot.lastUsed = frame_;
    if (slot.scale != contentScale_) {
      const std::string file = isCapture(name) ? name : variantFile(name);
      bool pending = false;
      slot.texture = textureFor(ctx, file, &pending);
      slot.file = file;
      if (!pending) slot.scale = contentScale_;
    }
    return slot.texture;
  }

  // The file an image name draws from at the current scale.
  std::string variantFile(const std::string& name) {
    return resolveImageVariant(name, contentScale_, [this](const std::string& candidate) {
      auto known = surfaces_.find(candidate);
      if (known != surfaces_.end()) return known->second != nullptr;
      std::error_code ec;
      return fs::is_regular_file(fullPath(candidate), ec);
    });
  }

  // Starts decoding the pictures inside a masked object whose mask is not decoded yet, so that
  // its composition does not then wait for them in turn.
  void requestPictures(const DisplayObject& o) {
    if (o.kind == Kind::Image && !o.image.empty() && !isCapture(o.image)) {
      const std::string file = variantFile(o.image);
      if (!surfaces_.count(file)) finishedDecoding(file, false);
    }
    if (o.mask && !o.mask->image.empty() && !isCapture(o.mask->image) && !lumas_.count(o.mask->image) &&
        !surfaces_.count(o.mask->image)) {
      finishedDecoding(o.mask->image, true);
    }
    for (const auto& child : o.children()) requestPictures(*child);
  }

  const Luminance* maskLuminance(const std::string& name) {
    auto it = lumas_.find(name);
    if (it != lumas_.end()) return it->second.width > 0 ? &it->second : nullptr;
    if (isCapture(name) || surfaces_.count(name)) {
      // Already decoded as a picture: made from that.
    } else if (Decoding* job = finishedDecoding(name, true)) {
      const Luminance* lum = completeMask(name, *job);
      finish(name, true);
      return lum;
    } else if (budgeted_ && imageReady_) {
      return nullptr;  // its decoder is still at work (counted as pending); the frame is incomplete
    }
    SDL_Surface* s = surfaceFor(name);
    Luminance lum = s ? luminanceOf(*s) : Luminance{};
    it = lumas_.emplace(name, std::move(lum)).first;
    return it->second.width > 0 ? &it->second : nullptr;
  }

  // ---- batching -------------------------------------------------------------------------------

  Batch& use(Context& ctx, SDL_Texture* texture, SDL_BlendMode blend) {
    Batch& b = ctx.batch;
    if (!b.indices.empty() && (b.texture != texture || b.blend != blend)) flush(ctx);
    b.texture = texture;
    b.blend = blend;
    return b;
  }

  void flush(Context& ctx) {
    Batch& b = ctx.batch;
    if (!b.indices.empty()) {
      if (b.texture) {
        SDL_SetTextureBlendMode(b.texture, b.blend);
      } else {
        SDL_SetRenderDrawBlendMode(ctx.renderer, b.blend);
      }
      SDL_RenderGeometry(ctx.renderer, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()),
                         b.indices.data(), static_cast<int>(b.indices.size()));
    }
    b.vertices.clear();
    b.indices.clear();
  }

  // A textured quad over the local rectangle (x0, y0)-(x1, y1). Corners go top-left, top-right,
  // bottom-right, bottom-left and the two triangles share the diagonal, which lets the software
  // renderer copy an upright quad as a rectangle.
  void pushQuad(Context& ctx, SDL_Texture* tex, SDL_BlendMode blend, const Affine& t, double x0, double y0, double x1,
                double y1, SDL_Color color, float u1 = 1, float v1 = 1) {
    Batch& b = use(ctx, tex, blend);
    int base = static_cast<int>(b.vertices.size());
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {0, u1, u1, 0}, vs[4] = {0, 0, v1, v1};
    for (int i = 0; i < 4; ++i) {
      Point p = t.apply({xs[i], ys[i]});
      b.vertices.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, color, {us[i], vs[i]}});
    }
    b.indices.insert(b.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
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
      Affine inner = t;
      if (!o.isStageRoot() && o.anchorChildren) {
        Point off = o.anchorOffset();
        inner = t * translation(off.x, off.y);
      }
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

  void drawNode(Context& ctx, int depth, const DisplayObject& o, const Affine& parent, double parentAlpha) {
    if (&o == backdrop_ && depth == 0) return;  // the frame was cleared to it
    if (!o.isVisible) return;
    double alpha = parentAlpha * o.alpha;
    if (!(alpha > 0)) return;
    Affine t = parent * o.localTransform();
    if (o.mask && !o.mask->image.empty()) {
      drawMasked(ctx, depth, o, t, alpha);
      return;
    }
    drawContent(ctx, depth, o, t, alpha, o.blendMode);
  }

  void drawContent(Context& ctx, int depth, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend) {
    switch (o.kind) {
      case Kind::Group: {
        Affine inner = t;
        if (!o.isStageRoot() && o.anchorChildren) {
          Point off = o.anchorOffset();
          inner = t * translation(off.x, off.y);
        }
        for (const auto& child : o.children()) drawNode(ctx, depth, *child, inner, alpha);
        return;
      }
      case Kind::Image: drawImage(ctx, o, t, alpha, blend); return;
      case Kind::Text: drawText(ctx, o, t, alpha, blend); return;
      default: drawShape(ctx, o, t, alpha, blend); return;
    }
  }

  void drawImage(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend) {
    if (o.image.empty() || o.width == 0 || o.height == 0) return;
    SDL_Texture* tex = imageTexture(ctx, o.image);
    if (!tex) return;
    Point off = o.anchorOffset();
    pushQuad(ctx, tex, sdlBlend(blend), t, off.x, off.y, off.x + o.width, off.y + o.height, paintColor(o.fill, alpha));
  }

  void drawText(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend) {
    SDL_Texture* texture = textTexture(ctx, o, t);
    if (!texture) return;
    Point box = measureText(o);
    Point off = o.anchorOffset();
    pushQuad(ctx, texture, sdlBlend(blend), t, off.x, off.y, off.x + box.x, off.y + box.y, paintColor(o.fill, alpha));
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
      TextSlot slot;
      bool fellBack = false;
      const std::string& file = fonts_.resolve(o.font, &fellBack);
      if (fellBack) recordMissing("fonts/" + o.font + ".ttf");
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
            slot.texture = textureFromSurface(ctx.renderer, glyphs);
            SDL_FreeSurface(glyphs);
          }
        }
      }
      it = ctx.texts.emplace(textKey_, slot).first;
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

    Batch& b = use(ctx, nullptr, sdlBlend(blend));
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

  Context* offscreen(int depth, int w, int h) {
    if (static_cast<int>(offscreen_.size()) < depth + 1) offscreen_.resize(depth + 1);
    auto& ctx = offscreen_[depth];
    if (!ctx || ctx->surface->w < w || ctx->surface->h < h) {
      int cw = std::max(w, ctx ? ctx->surface->w : 0), ch = std::max(h, ctx ? ctx->surface->h : 0);
      cw = (cw + 255) / 256 * 256, ch = (ch + 255) / 256 * 256;
      ctx = softwareContext(cw, ch);
    }
    return ctx.get();
  }

  // The composite of a masked object, rebuilt first when the content or the mask changed, or
  // when the picture would be visibly too coarse (or wastefully fine) for the current scale.
  // Null when nothing of it shows.
  Composite* prepareComposite(Context& ctx, int depth, const DisplayObject& o, const Affine& t) {
    const uint64_t pendingBefore = pendingPictures_;
    const Luminance* lum = maskLuminance(o.mask->image);
    if (!lum && pendingPictures_ != pendingBefore) {
      requestPictures(o);
      return nullptr;
    }
    if (!lum) return nullptr;  // a mask that cannot be loaded hides everything, like the outside of one
    double s = deviceScale(t);
    if (!(s > 1e-9)) return nullptr;
    Composite& c = ctx.composites[&o];
    if (c.checked != frame_) {
      Hasher hash;
      hashContent(hash, o);
      const Mask& m = *o.mask;
      hash.str(m.image), hash.num(m.x), hash.num(m.y), hash.num(m.xScale), hash.num(m.yScale), hash.num(m.rotation);
      if (!c.valid || c.key != hash.h || s > c.scale * 1.02 || s < c.scale * 0.8) {
        // Over the frame's budget (only the screen's own masks count; one inside a composition
        // is part of it): left for the next frame, showing what it showed so far.
        // One that would likely end past the budget waits too (a composition on the CPU takes
        // milliseconds).
        if (budgeted_ && &ctx == main_.get() && composedThisFrame_ > 0 &&
            msSince(drawStarted_) + compositionMs_ >= budgetMs_) {
          incomplete_ = true;
          c.lastUsed = frame_;
          return c.valid && c.texture && c.width > 0 ? &c : nullptr;
        }
        const uint64_t composingBefore = pendingPictures_;
        const Uint64 started = SDL_GetPerformanceCounter();
        if (gpuMasks_ && &ctx == main_.get()) composeOnGpu(ctx, depth, o, s, *lum, c);
        else compose(ctx, depth, o, s, *lum, c);
        if (&ctx == main_.get()) {
          ++composedThisFrame_;
          compositionMs_ = 0.8 * compositionMs_ + 0.2 * msSince(started);
        }
        c.key = hash.h;
        // Composed without a picture still being decoded: composed again once it is there.
        c.valid = pendingPictures_ == composingBefore;
        ++compositions_;
      }
      c.checked = frame_;
    }
    c.lastUsed = frame_;
    return c.texture && c.width > 0 ? &c : nullptr;
  }

  void drawMasked(Context& ctx, int depth, const DisplayObject& o, const Affine& t, double alpha) {
    Composite* c = prepareComposite(ctx, depth, o, t);
    if (!c) return;
    const double x1 = c->x0 + c->width / c->scale, y1 = c->y0 + c->height / c->scale;
    if (c->onGpu) {
      const Uint8 a = channel(alpha);  // premultiplied: the opacity scales colour too
      pushQuad(ctx, c->texture, premultipliedBlend(o.blendMode), t, c->x0, c->y0, x1, y1, {a, a, a, a});
    } else {
      pushQuad(ctx, c->texture, sdlBlend(o.blendMode), t, c->x0, c->y0, x1, y1, {255, 255, 255, channel(alpha)});
    }
  }

  // Before the frame itself, every composite it needs is brought up to date: a GPU switches
  // drawing targets between frames, not in the middle of one (which costs a tiled or software
  // rasteriser a flush of everything drawn so far).
  void composeAhead(const DisplayObject& o, const Affine& parent, double parentAlpha) {
    prepareAhead(o, parent, parentAlpha, false);
  }

  // Walks what the frame will draw on the screen itself: rasterising its new texts (`texts`),
  // or bringing its composites up to date.
  void prepareAhead(const DisplayObject& o, const Affine& parent, double parentAlpha, bool texts) {
    if (!o.isVisible) return;
    double alpha = parentAlpha * o.alpha;
    if (!(alpha > 0)) return;
    Affine t = parent * o.localTransform();
    if (o.mask && !o.mask->image.empty()) {
      if (!texts) prepareComposite(*main_, 0, o, t);
      return;
    }
    if (o.kind == Kind::Text && texts) textTexture(*main_, o, t);
    if (o.kind != Kind::Group) return;
    Affine inner = t;
    if (!o.isStageRoot() && o.anchorChildren) {
      Point off = o.anchorOffset();
      inner = t * translation(off.x, off.y);
    }
    for (const auto& child : o.children()) prepareAhead(*child, inner, alpha, texts);
  }

  // The part of the object's local space a composite covers, and its size in texels at scale
  // `s` (lowered for a picture that would be too large). False when nothing would show.
  bool compositeArea(const DisplayObject& o, double& s, const Luminance& lum, const Affine& maskToLocal, Bounds& area,
                     int& w, int& h) {
    Bounds maskArea = transformedRect(0, 0, lum.width, lum.height, maskToLocal);
    area = o.localBounds();
    if (area.empty()) return false;
    double margin = widestStroke(o) + 2.0 / s;
    area = {std::max(area.xMin - margin, maskArea.xMin), std::max(area.yMin - margin, maskArea.yMin),
            std::min(area.xMax + margin, maskArea.xMax), std::min(area.yMax + margin, maskArea.yMax)};
    if (!(area.xMax > area.xMin && area.yMax > area.yMin)) return false;
    double longest = std::max(area.width(), area.height()) * s;
    if (longest > kMaxCompositeSide) s *= kMaxCompositeSide / longest;
    w = std::max(1, static_cast<int>(std::ceil(area.width() * s)));
    h = std::max(1, static_cast<int>(std::ceil(area.height() * s)));
    return true;
  }

  // The mask picture's luminance as the alpha of a white texture.
  SDL_Texture* maskTexture(Context& ctx, const std::string& name, const Luminance& lum) {
    auto it = ctx.maskTextures.find(name);
    if (it != ctx.maskTextures.end()) return it->second;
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
    ctx.maskTextures.emplace(name, t);
    return t;
  }

  // A drawing target of at least w × h texels for one mask depth (grown, never shrunk).
  SDL_Texture* scratchTarget(Context& ctx, int depth, int w, int h) {
    if (static_cast<int>(ctx.scratch.size()) < depth + 1) ctx.scratch.resize(depth + 1, nullptr);
    SDL_Texture*& t = ctx.scratch[depth];
    int tw = 0, th = 0;
    if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if (!t || tw < w || th < h) {
      if (t) SDL_DestroyTexture(t);
      tw = (std::max(w, tw) + 255) / 256 * 256, th = (std::max(h, th) + 255) / 256 * 256;
      t = SDL_CreateTexture(ctx.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
      if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    }
    return t;
  }

  static void clearTarget(SDL_Renderer* r) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
  }

  // What both compositions start from: the mask's placement in the object's space and the
  // texel area of the composite. False when there is nothing to compose (nested too deep, or an
  // empty area).
  bool startComposite(int depth, const DisplayObject& o, double s, const Luminance& lum, Affine& maskToLocal,
                      Bounds& area, int& w, int& h) {
    if (depth + 1 >= kMaxMaskDepth) return false;
    maskToLocal = maskTransform(*o.mask, lum.width, lum.height);
    return compositeArea(o, s, lum, maskToLocal, area, w, h);
  }

  // The same picture as compose(), drawn by the GPU: the object into a scratch target, the mask's
  // luminance into the composite, then the object multiplied by it. The CPU only submits.
  void composeOnGpu(Context& ctx, int depth, const DisplayObject& o, double s, const Luminance& lum, Composite& c) {
    c.width = c.height = 0;
    c.scale = s;
    Affine maskToLocal;
    Bounds area;
    int w = 0, h = 0;
    if (!startComposite(depth, o, s, lum, maskToLocal, area, w, h)) return;
    SDL_Texture* maskTex = maskTexture(ctx, o.mask->image, lum);
    SDL_Texture* scratch = scratchTarget(ctx, depth + 1, w, h);
    if (!maskTex || !scratch) return;
    if (c.texture) {
      int tw = 0, th = 0, access = 0;
      SDL_QueryTexture(c.texture, nullptr, &access, &tw, &th);
      if (tw != w || th != h || access != SDL_TEXTUREACCESS_TARGET) {
        flush(ctx);  // it may be queued in the batch
        SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
      }
    }
    if (!c.texture) {
      c.texture = SDL_CreateTexture(ctx.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!c.texture) return;
      SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
    }
    SDL_Renderer* r = ctx.renderer;
    flush(ctx);  // what is queued belongs to the target in use
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    Affine toTexels{s, 0, 0, s, -area.xMin * s, -area.yMin * s};

    SDL_SetRenderTarget(r, scratch);
    clearTarget(r);
    drawContent(ctx, depth + 1, o, toTexels, 1.0, BlendMode::Normal);
    flush(ctx);

    SDL_SetRenderTarget(r, c.texture);
    clearTarget(r);
    pushQuad(ctx, maskTex, SDL_BLENDMODE_NONE, toTexels * maskToLocal, 0, 0, lum.width, lum.height,
             {255, 255, 255, 255});
    flush(ctx);
    int sw = 1, sh = 1;
    SDL_QueryTexture(scratch, nullptr, nullptr, &sw, &sh);
    pushQuad(ctx, scratch, multiplyByTargetAlpha(), Affine{}, 0, 0, w, h, {255, 255, 255, 255},
             static_cast<float>(w) / sw, static_cast<float>(h) / sh);
    flush(ctx);
    SDL_SetRenderTarget(r, previous);

    c.onGpu = true;
    c.scale = s;
    c.x0 = area.xMin;
    c.y0 = area.yMin;
    c.width = w;
    c.height = h;
  }

  void compose(Context& ctx, int depth, const DisplayObject& o, double s, const Luminance& lum, Composite& c) {
    c.width = c.height = 0;
    c.scale = s;
    Affine maskToLocal;
    Bounds area;
    int w = 0, h = 0;
    if (!startComposite(depth, o, s, lum, maskToLocal, area, w, h)) return;
    Context* off = offscreen(depth + 1, w, h);
    if (!off) return;

    // Draw the object in its local space, premultiplied onto transparent black.
    SDL_Rect all{0, 0, w, h};
    SDL_SetRenderDrawBlendMode(off->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(off->renderer, 0, 0, 0, 0);
    SDL_RenderFillRect(off->renderer, &all);
    Affine toTexels{s, 0, 0, s, -area.xMin * s, -area.yMin * s};
    drawContent(*off, depth + 1, o, toTexels, 1.0, BlendMode::Normal);
    flush(*off);
    SDL_RenderFlush(off->renderer);

    scratch_.resize(static_cast<size_t>(w) * h);
    applyMask(static_cast<const uint32_t*>(off->surface->pixels), off->surface->pitch, w, h, toTexels.inverse(), lum,
              maskToLocal, scratch_.data());

    if (c.texture) {
      int tw = 0, th = 0, access = 0;
      SDL_QueryTexture(c.texture, nullptr, &access, &tw, &th);
      if (tw != w || th != h || access != SDL_TEXTUREACCESS_STATIC) {
        if (ctx.batch.texture == c.texture) flush(ctx);
        SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
      }
    }
    if (!c.texture) {
      c.texture = SDL_CreateTexture(ctx.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
      if (!c.texture) return;
      SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
    }
    // A texture still queued in the batch must not change under it.
    if (ctx.batch.texture == c.texture) flush(ctx);
    SDL_UpdateTexture(c.texture, nullptr, scratch_.data(), w * 4);
    c.onGpu = false;
    c.scale = s;
    c.x0 = area.xMin;
    c.y0 = area.yMin;
    c.width = w;
    c.height = h;
  }

  // ---- cache upkeep ---------------------------------------------------------------------------

  void prune() {
    uint64_t cutoff = frame_ > kCacheFrames ? frame_ - kCacheFrames : 0;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      it = it->second.lastUsed < cutoff ? meshes_.erase(it) : std::next(it);
    }
    auto pruneContext = [&](Context& ctx) {
      for (auto it = ctx.texts.begin(); it != ctx.texts.end();) {
        if (it->second.lastUsed < cutoff) {
          if (it->second.texture) SDL_DestroyTexture(it->second.texture);
          it = ctx.texts.erase(it);
        } else {
          ++it;
        }
      }
      for (auto it = ctx.composites.begin(); it != ctx.composites.end();) {
        if (it->second.lastUsed < cutoff) {
          if (it->second.texture) SDL_DestroyTexture(it->second.texture);
          it = ctx.composites.erase(it);
        } else {
          ++it;
        }
      }
    };
    pruneContext(*main_);
    for (auto& ctx : offscreen_) {
      if (ctx) pruneContext(*ctx);
    }
    prunePictures();
    std::vector<std::string> unused;
    for (size_t i = 0; i + 1 < captureOrder_.size(); ++i) {
      if (captureUsed_[captureOrder_[i]] < cutoff) unused.push_back(captureOrder_[i]);
    }
    for (const auto& name : unused) dropCapture(name);
  }

  // Pictures no context has drawn for kPictureFrames: their slots, their textures and, once no
  // context holds a texture of it, the decoded file. Captures have their own upkeep; a file that
  // could not be read stays known as missing; mask luminances are kept (one per mask picture).
  void prunePictures() {
    const uint64_t cutoff = frame_ > kPictureFrames ? frame_ - kPictureFrames : 0;
    std::unordered_set<std::string> held;
    auto pruneContext = [&](Context& ctx) {
      std::unordered_set<std::string> drawn;
      for (auto it = ctx.images.begin(); it != ctx.images.end();) {
        if (!isCapture(it->first) && it->second.lastUsed < cutoff) {
          it = ctx.images.erase(it);
        } else {
          drawn.insert(it->second.file);
          ++it;
        }
      }
      for (auto it = ctx.textures.begin(); it != ctx.textures.end();) {
        if (isCapture(it->first) || drawn.count(it->first)) {
          held.insert(it->first);
          ++it;
          continue;
        }
        if (it->second) SDL_DestroyTexture(it->second);
        it = ctx.textures.erase(it);
      }
    };
    flush(*main_);  // nothing queued may point at a texture let go
    pruneContext(*main_);
    for (auto& ctx : offscreen_) {
      if (ctx) pruneContext(*ctx);
    }
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
      if (it->second && !held.count(it->first) && surfaceSince_[it->first] < cutoff) {
        SDL_FreeSurface(it->second);
        surfaceSince_.erase(it->first);
        it = surfaces_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::string resourceDir_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Context> main_;
  std::vector<std::unique_ptr<Context>> offscreen_;         // by mask nesting depth
  std::unordered_map<std::string, SDL_Surface*> surfaces_;  // decoded files, null when missing
  std::unordered_map<std::string, uint64_t> surfaceSince_;  // frame each decoded file came in
  std::unordered_map<std::string, Luminance> lumas_;
  // Decoders at work or finished and not yet taken, by kind and picture name.
  std::map<std::string, std::unique_ptr<Decoding>> decoding_;
  // A decoded mask's texels until its texture is made from them.
  std::unordered_map<std::string, std::vector<uint32_t>> maskTexels_;
  uint64_t pendingPictures_ = 0;  // pictures a frame went on without (still decoding)
  std::map<std::string, SDL_Surface*> captures_;
  std::deque<std::string> captureOrder_;
  std::unordered_map<std::string, uint64_t> captureUsed_;  // frame a capture was last drawn in
  int nextCapture_ = 1;
  std::unordered_map<const DisplayObject*, CachedMesh> meshes_;
  std::vector<std::string> missing_;
  std::unordered_set<std::string> missingSet_;
  std::vector<uint32_t> scratch_;
  std::string textKey_;
  FontLibrary fonts_;
  uint64_t frame_ = 0;
  uint64_t compositions_ = 0;
  const DisplayObject* backdrop_ = nullptr;  // the frame's background, drawn as its clear colour
  double contentScale_ = 1;
  bool imageReady_ = false;
  std::shared_ptr<PicturePreloads> preloads_;  // pictures decoded ahead of need, or none
  bool gpuMasks_ = false;  // compose masks in render targets (a window whose backend blends as needed)
  // This frame's mask composition against its budget.
  double budgetMs_ = kCompositionBudgetMs;
  bool budgeted_ = false;
  bool incomplete_ = false;
  int composedThisFrame_ = 0;
  Uint64 drawStarted_ = 0;      // when this frame's drawing began
  double compositionMs_ = 0.5;  // what a composition on the screen took lately
  bool warmed_ = false;         // the GPU's composition states were set up ahead
};

}  // namespace

std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window, const std::string& resourceDir, bool gpuMasks,
                                               std::shared_ptr<PicturePreloads> preloads) {
  if (!window) return nullptr;
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) {
    SDL_Log("render: no accelerated renderer (%s), drawing in software", SDL_GetError());
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) {
    SDL_Log("render: no renderer: %s", SDL_GetError());
    return nullptr;
  }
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
