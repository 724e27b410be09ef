// The shipped game in a real window at 1080 × 1920, each figure beside a bare SDL program in the
// same run: the CPU time of every frame over a played level (new board, landings, emptied slots,
// the win overlay with its fireworks), the process's CPU use over 20 s of a still menu and a
// still level board, the start-up to the first presented frame, and each product's first screen
// as the browser build's measurement sees it (bench/web/browser_frames.mjs). Needs a display and a
// screen of at least 1080 × 1920:
//
//   xvfb-run -a -s "-screen 0 1200x2000x24" build/rel/bench/bench_window_session
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "benchSupport.h"
#include "boardScene.h"
#include "engine/app/windowLoop.h"
#include "engine/render/renderer.h"
#include "games/quorrel/classes/sideGridObject.h"
#include "shell/splashScreenManager.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double wallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Render-target switches and screen read-backs, counted where the program calls SDL for them
// (these definitions stand in front of SDL's own, which they call), so that old and new code are
// counted alike whatever the renderer's own figures say.
uint64_t targetSwitches = 0, readBacks = 0;
// Draw calls and the pixels they cover (the area of their triangles, each triangle counted
// whole, so overdraw counts), textured and not, counted the same way.
struct Coverage {
  uint64_t calls = 0, targets = 0, triangles = 0;
  double shapePixels = 0, texturedPixels = 0;
} covered;
uint64_t sampledTargets = 0;
// While set, every draw call is written to it: its texture (size, whether a render target), blend
// mode, triangles and the pixels they cover (ZV_BENCH_CALLS, for one frame of each side).
FILE* callLog = nullptr;

}  // namespace

// Render targets drawn from in each presented frame (a software GL rasteriser finishes all that
// was drawn so far each time a frame samples another one), counted over the frames.
std::vector<SDL_Texture*> frameTargets;
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Real = void (*)(SDL_Renderer*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  sampledTargets += frameTargets.size();
  frameTargets.clear();
  real(renderer);
}
extern "C" int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                  int numVertices, const int* indices, int numIndices) {
  using Real = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_RenderGeometry"));
  ++covered.calls;
  int access = 0;
  if (texture && SDL_QueryTexture(texture, nullptr, &access, nullptr, nullptr) == 0 &&
      access == SDL_TEXTUREACCESS_TARGET &&
      std::find(frameTargets.begin(), frameTargets.end(), texture) == frameTargets.end()) {
    frameTargets.push_back(texture);
  }
  double area = 0;
  const int n = indices ? numIndices : numVertices;
  covered.triangles += static_cast<uint64_t>(n / 3);
  for (int i = 0; i + 2 < n; i += 3) {
    const SDL_FPoint& a = vertices[indices ? indices[i] : i].position;
    const SDL_FPoint& b = vertices[indices ? indices[i + 1] : i + 1].position;
    const SDL_FPoint& c = vertices[indices ? indices[i + 2] : i + 2].position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  (texture ? covered.texturedPixels : covered.shapePixels) += area;
  if (callLog) {
    int w = 0, h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    if (texture) {
      SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
      SDL_GetTextureBlendMode(texture, &blend);
    } else {
      SDL_GetRenderDrawBlendMode(renderer, &blend);
    }
    std::fprintf(callLog, "%p %dx%d%s blend=%x tris=%d px=%.0f\n", static_cast<void*>(texture), w, h,
                 access == SDL_TEXTUREACCESS_TARGET ? " target" : "", static_cast<unsigned>(blend), n / 3, area);
  }
  return real(renderer, texture, vertices, numVertices, indices, numIndices);
}

extern "C" int SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
  using Real = int (*)(SDL_Renderer*, SDL_Texture*);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_SetRenderTarget"));
  ++targetSwitches;
  return real(renderer, texture);
}
extern "C" int SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format, void* pixels,
                                    int pitch) {
  using Real = int (*)(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_RenderReadPixels"));
  ++readBacks;
  return real(renderer, rect, format, pixels, pitch);
}

// What the main thread did in each frame of the played session, counted at the same kind of
// stand-ins: textures made and uploaded to, texts rasterised, pictures decoded on the main thread,
// heap trims, files renamed into place (a save ends in one) and synced. Other threads (the
// decoders, the GL driver's) are not counted.
namespace {
pthread_t mainThread{};
bool onMain() { return pthread_equal(pthread_self(), mainThread) != 0; }
struct MainThreadCalls {
  uint64_t texturesMade = 0, uploads = 0, texts = 0, decodes = 0, trims = 0, renames = 0, syncs = 0;
};
MainThreadCalls calls;
template <typename F>
F realFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
  static auto real = realFunction<SDL_Texture* (*)(SDL_Renderer*, Uint32, int, int, int)>("SDL_CreateTexture");
  if (onMain()) ++calls.texturesMade;
  return real(renderer, format, access, w, h);
}
extern "C" SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
  static auto real = realFunction<SDL_Texture* (*)(SDL_Renderer*, SDL_Surface*)>("SDL_CreateTextureFromSurface");
  if (onMain()) ++calls.texturesMade;
  return real(renderer, surface);
}
extern "C" int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  static auto real = realFunction<int (*)(SDL_Texture*, const SDL_Rect*, const void*, int)>("SDL_UpdateTexture");
  if (onMain()) ++calls.uploads;
  return real(texture, rect, pixels, pitch);
}
extern "C" SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
  static auto real = realFunction<SDL_Surface* (*)(TTF_Font*, const char*, SDL_Color)>("TTF_RenderUTF8_Blended");
  if (onMain()) ++calls.texts;
  return real(font, text, fg);
}
extern "C" SDL_Surface* IMG_Load(const char* file) {
  static auto real = realFunction<SDL_Surface* (*)(const char*)>("IMG_Load");
  if (onMain()) ++calls.decodes;
  return real(file);
}
extern "C" int malloc_trim(size_t pad) noexcept {
  static auto real = realFunction<int (*)(size_t)>("malloc_trim");
  if (onMain()) ++calls.trims;
  return real(pad);
}
extern "C" int rename(const char* from, const char* to) noexcept {
  static auto real = realFunction<int (*)(const char*, const char*)>("rename");
  if (onMain()) ++calls.renames;
  return real(from, to);
}
extern "C" int fsync(int fd) {
  static auto real = realFunction<int (*)(int)>("fsync");
  if (onMain()) ++calls.syncs;
  return real(fd);
}

namespace {

// The topmost shown object of a button id (or a debug name) in the tree, or null.
const engine::DisplayObject* findShown(const engine::DisplayObject& o, const std::string& id) {
  if (!o.isVisible || !(o.alpha > 0)) return nullptr;
  const auto& c = o.children();
  for (auto it = c.rbegin(); it != c.rend(); ++it) {
    if (const auto* f = findShown(**it, id)) return f;
  }
  return o.id == id || o.name == id ? &o : nullptr;
}
// A tap at the centre of the shown object `id`, as a finger's: false when there is none.
bool press(engine::Runtime& runtime, const std::string& id, const std::function<void()>& frame) {
  const auto* o = findShown(*runtime.stage(), id);
  if (!o) return false;
  engine::Bounds b = o->contentBounds();
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
  runtime.touch(engine::TouchEvent::Phase::Began, x, y);
  frame();
  runtime.touch(engine::TouchEvent::Phase::Ended, x, y);
  return true;
}

struct Distribution {
  std::vector<double> values;
  double at(double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(q * (values.size() - 1) + 0.5))];
  }
};

void report(benchmark::State& state, const std::string& prefix, Distribution& d) {
  state.counters[prefix + "Over8ms"] =
      static_cast<double>(std::count_if(d.values.begin(), d.values.end(), [](double v) { return v > 8; }));
  state.counters[prefix + "P50ms"] = d.at(0.5);
  state.counters[prefix + "P99ms"] = d.at(0.99);
  state.counters[prefix + "Maxms"] = d.at(1.0);
}

// ---- bare SDL: a comparable scene of 200 shapes and 40 pictures, moving every frame ---------

struct BareScene {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  std::vector<SDL_Vertex> shapes, quads;
  std::vector<int> shapeIndices, quadIndices;

  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, 0);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF40C040u);
    picture = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    return picture != nullptr;
  }
  ~BareScene() {
    if (picture) SDL_DestroyTexture(picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // One frame at time t: 200 discs of 24 triangles and 40 pictures, moved.
  void draw(int t) {
    submit(t);
    SDL_RenderPresent(renderer);
  }
  // The frame's draw calls, without the present.
  void submit(int t) {
    shapes.clear(), shapeIndices.clear(), quads.clear(), quadIndices.clear();
    for (int i = 0; i < 200; ++i) {
      float cx = static_cast<float>((i * 97 + t * 3) % kWidth), cy = static_cast<float>((i * 53) % kHeight);
      int base = static_cast<int>(shapes.size());
      SDL_Color c{static_cast<Uint8>(i * 7), 120, 200, 255};
      shapes.push_back({{cx, cy}, c, {0, 0}});
      for (int k = 0; k <= 24; ++k) {
        double a = k * 2 * 3.14159265 / 24;
        shapes.push_back(
            {{cx + 30 * static_cast<float>(std::cos(a)), cy + 30 * static_cast<float>(std::sin(a))}, c, {0, 0}});
        if (k > 0) shapeIndices.insert(shapeIndices.end(), {base, base + k, base + k + 1});
      }
    }
    for (int i = 0; i < 40; ++i) {
      float x = static_cast<float>((i * 211 + t * 2) % kWidth), y = static_cast<float>((i * 149) % kHeight);
      int base = static_cast<int>(quads.size());
      SDL_Color w{255, 255, 255, 255};
      quads.push_back({{x, y}, w, {0, 0}});
      quads.push_back({{x + 120, y}, w, {1, 0}});
      quads.push_back({{x + 120, y + 120}, w, {1, 1}});
      quads.push_back({{x, y + 120}, w, {0, 1}});
      quadIndices.insert(quadIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    SDL_SetRenderDrawColor(renderer, 30, 30, 40, 255);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, nullptr, shapes.data(), static_cast<int>(shapes.size()), shapeIndices.data(),
                       static_cast<int>(shapeIndices.size()));
    SDL_RenderGeometry(renderer, picture, quads.data(), static_cast<int>(quads.size()), quadIndices.data(),
                       static_cast<int>(quadIndices.size()));
  }
};

// ---- bare SDL: the menu's scene, drawn as one would by hand --------------------------------------

// What the still menu shows at 1080 × 1920, in pixels: the background (the clear colour), 60
// twinkling white dots of radius 101 in a 6 × 10 grid at a group opacity of 0.05, the button
// faces (three layered circles or rounded rectangles each), their icons and labels, the badge,
// the logo and the level line. Pictures are the game's own files; a label is a texture of the
// label's size with half its texels covered, as glyphs are.
struct BareMenuScene {
  struct Shape {
    bool round;
    int x, y, w, h;
    SDL_Color color;
  };
  struct Picture {
    const char* file;  // null: a label
    int x, y, w, h;
    SDL_Texture* texture = nullptr;
  };
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::vector<Shape> shapes = {
      {true, 317, 663, 446, 446, {0, 0, 0, 51}},
      {true, 317, 622, 446, 446, {255, 214, 192, 255}},
      {true, 317, 636, 446, 446, {255, 143, 81, 255}},
      {true, 456, 1436, 169, 169, {0, 0, 0, 51}},
      {true, 456, 1409, 169, 169, {255, 255, 255, 64}},
      {true, 456, 1416, 169, 169, {74, 67, 54, 255}},
      {false, 169, 1179, 742, 169, {0, 0, 0, 51}},
      {false, 169, 1152, 742, 169, {178, 255, 201, 255}},
      {false, 169, 1159, 742, 169, {82, 205, 118, 255}},
      {true, 852, 1144, 81, 81, {240, 100, 110, 255}},
      {true, 918, 93, 94, 94, {0, 0, 0, 38}},
      {true, 918, 66, 94, 94, {255, 255, 255, 48}},
      {true, 918, 72, 94, 94, {74, 67, 54, 191}},
  };
  std::vector<Picture> pictures = {
      {"images/large/icons/icon_play.png", 406, 725, 267, 267},
      {nullptr, 486, 960, 109, 68},
      {"images/large/icons/icon_toggleSound_on.png", 489, 1449, 101, 101},
      {nullptr, 454, 1605, 171, 61},
      {"images/large/icons/icon_dailyPuzzle.png", 230, 1203, 81, 81},
      {nullptr, 362, 1195, 356, 96},
      {nullptr, 882, 1156, 22, 58},
      {"images/large/icons/icon_dailyArchive.png", 937, 91, 57, 57},
      {"images/large/logo_quorrel_pies.png", 280, 194, 520, 344},
      {nullptr, 381, 493, 317, 68},
  };
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    window = SDL_CreateWindow("bare menu", 0, 0, kWidth, kHeight, 0);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) return false;
    for (Picture& p : pictures) {
      SDL_Surface* s = nullptr;
      if (p.file) {
        s = IMG_Load((std::string(ZV_RESOURCE_DIR) + "/" + p.file).c_str());
      } else {
        s = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
          auto* px = static_cast<Uint32*>(s->pixels);
          for (int i = 0; i < p.w * p.h; ++i) px[i] = (i / 3) % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
      }
      if (!s) return false;
      p.texture = SDL_CreateTextureFromSurface(renderer, s);
      SDL_FreeSurface(s);
      if (!p.texture) return false;
      SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    }
    return true;
  }
  ~BareMenuScene() {
    for (Picture& p : pictures) {
      if (p.texture) SDL_DestroyTexture(p.texture);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // A filled disc (48 segments, as fine as the game's at this size) or rectangle.
  void shape(bool round, float x, float y, float w, float h, SDL_Color c) {
    int base = static_cast<int>(vertices.size());
    if (round) {
      const float cx = x + w / 2, cy = y + h / 2;
      vertices.push_back({{cx, cy}, c, {0, 0}});
      for (int k = 0; k <= 48; ++k) {
        double a = k * 2 * 3.14159265 / 48;
        vertices.push_back(
            {{cx + w / 2 * static_cast<float>(std::cos(a)), cy + h / 2 * static_cast<float>(std::sin(a))}, c, {0, 0}});
        if (k > 0) indices.insert(indices.end(), {base, base + k, base + k + 1});
      }
    } else {
      vertices.push_back({{x, y}, c, {0, 0}});
      vertices.push_back({{x + w, y}, c, {0, 0}});
      vertices.push_back({{x + w, y + h}, c, {0, 0}});
      vertices.push_back({{x, y + h}, c, {0, 0}});
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  // One frame at time t (frames): every dot's opacity follows a wave of its own.
  void draw(int t) {
    vertices.clear(), indices.clear();
    const float cell = 62 * 3.375f, radius = 30 * 3.375f;
    for (int i = 0; i < 60; ++i) {
      double level = 0.55 + 0.45 * std::sin(t * (0.05 + 0.003 * i) + i);
      SDL_Color c{255, 255, 255, static_cast<Uint8>(std::lround(255 * 0.05 * level))};
      float cx = (i % 6) * cell + cell / 2 - 88, cy = (i / 6) * cell + cell / 2 - 86;
      shape(true, cx - radius, cy - radius, 2 * radius, 2 * radius, c);
    }
    for (const Shape& s : shapes) {
      shape(s.round, static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.w), static_cast<float>(s.h),
            s.color);
    }
    SDL_SetRenderDrawColor(renderer, 0x1a, 0x1a, 0x1a, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    for (const Picture& p : pictures) {
      SDL_Rect to{p.x, p.y, p.w, p.h};
      SDL_RenderCopy(renderer, p.texture, nullptr, &to);
    }
    SDL_RenderPresent(renderer);
  }
};

// ---- the game in a window ----------------------------------------------------------------------

// The application on a window of its own. A documents folder that has seen one start makes the
// next start open the menu (the first opens the tutorial).
struct WindowApp {
  WindowApp(bool virtualTime, bool gpuMasks, const std::string& documents = {},
            shell::BuildFlags flags = {true, "quorrel", "pies", false}) {
    engine::RuntimeOptions o;
    o.headless = false;
    o.virtualTime = virtualTime;
    o.pixelWidth = kWidth, o.pixelHeight = kHeight;
    o.documentsDir = documents.empty() ? folder.path() : documents;
    o.resourceDir = ZV_RESOURCE_DIR;
    o.seed = 7;
    runtime = std::make_unique<engine::Runtime>(o);
    engine::WindowOptions w;
    w.width = kWidth, w.height = kHeight, w.gpuMasks = gpuMasks;
    // As the application does: the splash decodes while the window opens.
    w.preloadPicture = shell::SplashScreenManager::imageName(flags);
    std::string error;
    opened = loop.open(*runtime, w, error);
    if (!opened) return;
    shell = std::make_unique<shell::Shell>(*runtime, flags, shell::loadProductConfig(flags, o.resourceDir),
                                           games::linkedGamePackages());
  }
  ~WindowApp() {
    shell.reset();
    runtime.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  bench_support::BenchFolder folder;
  std::unique_ptr<engine::Runtime> runtime;
  engine::WindowLoop loop;
  std::unique_ptr<shell::Shell> shell;
  bool opened = false;
};

// A second start's documents folder.
std::string startedOnce(bench_support::BenchFolder& folder) {
  WindowApp first(true, true, folder.path());
  if (first.opened) first.shell->start();
  return folder.path();
}

// What one frame cost, two ways (over every frame, and "play*" from the menu's play button on): the main thread's CPU
// from the frame's start to the end of its draw submission (the events, the step and the draw calls; the present, where
// the thread waits on the GL driver, left out), and the process's CPU over the whole frame (every thread, the GL
// rasteriser's included). Wall time and the present's own CPU beside them.
struct FrameCosts {
  Distribution work, process, wall, present;
  std::vector<bool> drawn;         // the frame was drawn and presented (a frame that shows no change is not)
  std::vector<Coverage> coverage;  // what each frame's draw calls covered
  Coverage last = covered;
  void add(double workMs, double processMs, double wallMs, double presentMs, bool wasDrawn = true) {
    work.values.push_back(workMs);
    process.values.push_back(processMs);
    wall.values.push_back(wallMs);
    present.values.push_back(presentMs);
    drawn.push_back(wasDrawn);
    coverage.push_back({covered.calls - last.calls, 0, covered.triangles - last.triangles,
                        covered.shapePixels - last.shapePixels, covered.texturedPixels - last.texturedPixels});
    last = covered;
  }
  // ZV_BENCH_FRAMES: every frame's costs, in order, for a closer look: frame, work, process, wall
  // and present (ms), draw calls, their triangles, and the pixels their shapes and pictures covered
  // (thousands).
  void keep(const std::string& file) const {
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return;
    for (size_t i = 0; i < work.values.size(); ++i) {
      std::fprintf(f, "%zu %.3f %.3f %.3f %.3f %llu %llu %.1f %.1f\n", i, work.values[i], process.values[i],
                   wall.values[i], present.values[i], static_cast<unsigned long long>(coverage[i].calls),
                   static_cast<unsigned long long>(coverage[i].triangles), coverage[i].shapePixels / 1000,
                   coverage[i].texturedPixels / 1000);
    }
    std::fclose(f);
  }
  void report(benchmark::State& state) {
    ::report(state, "work", work);
    ::report(state, "proc", process);
    ::report(state, "wall", wall);
    state.counters["presentP50ms"] = present.at(0.5);
    state.counters["presentMaxms"] = present.at(1.0);
  }
  // The same from frame `first` on (play, after the menu's start-up frames).
  void reportFrom(benchmark::State& state, size_t first, const std::string& prefix) {
    auto tail = [&](const Distribution& d) {
      Distribution t;
      if (first < d.values.size())
        t.values.assign(d.values.begin() + static_cast<std::ptrdiff_t>(first), d.values.end());
      return t;
    };
    Distribution w = tail(work), p = tail(process), drawnProcess;
    for (size_t i = first; i < process.values.size(); ++i) {
      if (drawn[i]) drawnProcess.values.push_back(process.values[i]);
    }
    ::report(state, prefix + "Work", w);
    ::report(state, prefix + "Proc", p);
    // Process CPU per drawn frame: what BM_BareSdlBoardFrameTimes measures of the same frames.
    ::report(state, prefix + "DrawnProc", drawnProcess);
    state.counters[prefix + "Drawn"] = static_cast<double>(drawnProcess.values.size());
  }
};

Coverage currentCoverage() {
  Coverage now = covered;
  now.targets = sampledTargets;
  return now;
}

// Draw calls and pixels covered per drawn frame since `before` (see Coverage), in thousands of
// pixels; the screen itself is 2,074 thousand.
void reportCoverage(benchmark::State& state, const std::string& prefix, const Coverage& before, double frames) {
  if (!(frames > 0)) return;
  state.counters[prefix + "CallsPerFrame"] = static_cast<double>(covered.calls - before.calls) / frames;
  state.counters[prefix + "TrianglesDrawnPerFrame"] =
      static_cast<double>(covered.triangles - before.triangles) / frames;
  state.counters[prefix + "ShapeKpx"] = (covered.shapePixels - before.shapePixels) / frames / 1000;
  state.counters[prefix + "TexturedKpx"] = (covered.texturedPixels - before.texturedPixels) / frames / 1000;
  state.counters[prefix + "TargetsSampledPerFrame"] = static_cast<double>(sampledTargets - before.targets) / frames;
}

// Argument: masks on the GPU (1) or on the CPU as before (0).
void BM_LevelFrameTimes(benchmark::State& state) {
  for (auto _ : state) {
    bench_support::BenchFolder docs;
    std::string folder = startedOnce(docs);
    WindowApp app(true, state.range(0) != 0, folder);
    if (!app.opened) {
      state.SkipWithError("no window");
      return;
    }
    app.shell->start();
    FrameCosts costs;
    double workEnd = 0, presentEnd = 0;
    app.loop.onPhase = [&](engine::WindowLoop::Phase phase) {
      if (phase == engine::WindowLoop::Phase::Presented) presentEnd = threadCpuMs();
      else workEnd = threadCpuMs();
    };
    auto& game = bench_support::gameModule<quorrel::GameMain>(*app.shell);
    const quorrel::Board* lastBoard = nullptr;
    // Each new board's first frame (the one whose step made it) and the worst of its first ten.
    Distribution boardFirst, boardFirstProcess, boardFirstTen;
    int sinceBoard = -1;
    auto frame = [&] {
      double c0 = threadCpuMs(), p0 = processCpuMs(), w0 = wallMs();
      workEnd = presentEnd = 0;
      app.loop.frame(*app.runtime);
      double work = workEnd - c0, process = processCpuMs() - p0;
      costs.add(work, process, wallMs() - w0, presentEnd > 0 ? presentEnd - workEnd : 0, presentEnd > 0);
      const quorrel::Board* board = game.currentBoard().get();
      if (board && board != lastBoard) {
        boardFirst.values.push_back(work);
        boardFirstProcess.values.push_back(process);
        boardFirstTen.values.push_back(work);
        sinceBoard = 0;
      } else if (sinceBoard >= 0 && ++sinceBoard < 10) {
        boardFirstTen.values.back() = std::max(boardFirstTen.values.back(), work);
      }
      lastBoard = board;
    };
    bench_support::ScriptedPlayer play{*app.shell, *app.runtime, frame};
    play.frames(120);
    const size_t playFrom = costs.work.values.size();
    const Coverage coveredBefore = currentCoverage();
    play.pressPlay();
    play.frames(60);
    // ZV_BENCH_SCREENSHOT=DIR keeps the new board and the win overlay as pictures for a look.
    const char* shots = std::getenv("ZV_BENCH_SCREENSHOT");
    auto shot = [&](const char* name) {
      if (!shots) return;
      app.runtime->renderer()->drawFrame(*app.runtime->stage(), app.runtime->screen());
      app.runtime->renderer()->savePng(std::string(shots) + "/" + name + (state.range(0) ? "_gpu.png" : "_cpu.png"));
    };
    shot("board");
    // ZV_BENCH_CALLS=FILE keeps the draw calls of the new board drawn once more (FILE.game).
    if (const char* keep = std::getenv("ZV_BENCH_CALLS")) {
      callLog = std::fopen((std::string(keep) + ".game").c_str(), "w");
      app.runtime->renderer()->drawFrame(*app.runtime->stage(), app.runtime->screen());
      if (callLog) std::fclose(callLog);
      callLog = nullptr;
      app.runtime->renderer()->present();
    }
    for (int i = 0; i < 120 && play.events("win") < 1 && play.place(); ++i) play.frames(20);
    play.frames(60);
    shot("win");
    play.frames(180);  // the rest of the win overlay and its fireworks, and the next level's board
    // ZV_BENCH_FRAMES=FILE keeps every frame's costs (FILE.gpu or FILE.cpu).
    if (const char* keep = std::getenv("ZV_BENCH_FRAMES"))
      costs.keep(std::string(keep) + (state.range(0) ? ".gpu" : ".cpu"));
    reportCoverage(state, "play", coveredBefore,
                   static_cast<double>(std::count(costs.drawn.begin() + static_cast<std::ptrdiff_t>(playFrom),
                                                  costs.drawn.end(), true)));
    costs.reportFrom(state, playFrom, "play");  // before report(), which sorts the values
    costs.report(state);
    state.counters["boards"] = static_cast<double>(boardFirst.values.size());
    state.counters["boardFirstWorkMaxms"] = boardFirst.at(1.0);
    state.counters["boardFirstProcMaxms"] = boardFirstProcess.at(1.0);
    state.counters["boardTenWorkMaxms"] = boardFirstTen.at(1.0);
    state.counters["frames"] = static_cast<double>(costs.work.values.size());
    state.counters["presented"] = static_cast<double>(app.loop.framesPresented());
    state.counters["placed"] = play.events("placePiece");
    state.counters["won"] = play.events("win");
    state.counters["maskCompositions"] = static_cast<double>(app.runtime->renderer()->stats().maskCompositions);
  }
}
BENCHMARK(BM_LevelFrameTimes)->ArgName("gpuMasks")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

double residentMiB();

// A session as a player plays it, in a window at 1080 × 1920 on the game's clock: two levels
// won, a level lost twice (the game-over countdown run out the first time, "no thanks…" the
// second), back to the menu through the pause menu, today's daily puzzle, and the archive opened
// and closed. Every frame's main-thread work (events, step, draw calls; the present left out) and
// wall time; the game-over screen's first frame (its step takes the screen capture); each new
// board's first frame; and the render-target switches and screen read-backs per frame in steady
// play (a level board in play with no cover, overlay or overlay effect over it).
void BM_PlayedSession(benchmark::State& state) {
  for (auto _ : state) {
    bench_support::BenchFolder docs;
    std::string folder = startedOnce(docs);
    WindowApp app(true, true, folder);
    if (!app.opened) {
      state.SkipWithError("no window");
      return;
    }
    app.shell->start();
    engine::Runtime& rt = *app.runtime;
    double workEnd = 0, stepEnd = 0;
    app.loop.onPhase = [&](engine::WindowLoop::Phase phase) {
      if (phase == engine::WindowLoop::Phase::Stepped) stepEnd = threadCpuMs();
      if (phase != engine::WindowLoop::Phase::Presented) workEnd = threadCpuMs();
    };
    mainThread = pthread_self();
    // Each frame's costs and what the main thread did in it, for ZV_BENCH_FRAMES below.
    struct FrameRecord {
      double work, step, total, wall;
      std::string screen;
      uint64_t compositions, switches;
      MainThreadCalls calls;
    };
    std::vector<FrameRecord> records;
    auto& game = bench_support::gameModule<quorrel::GameMain>(*app.shell);
    auto& input = bench_support::gameModule<quorrel::GridInputManager>(*app.shell);
    auto& slotsOf = bench_support::gameModule<quorrel::SideGridObjectManager>(*app.shell);
    Distribution work, wall, total, gameOverWork, gameOverTotal, gameOverWall, boardFirstWork;
    uint64_t steadyFrames = 0, steadySwitches = 0, steadyReadBacks = 0, worstSteady = 0;
    std::string lastScreen;
    const quorrel::Board* lastBoard = nullptr;
    // What each frame was, for ZV_BENCH_FRAMES (board: a new board's first frame; steady; gameOver:
    // the game-over screen's first frame; other).
    std::vector<std::string> kinds;
    std::function<void()> frame = [&] {
      const uint64_t switches0 = targetSwitches, readBacks0 = readBacks;
      const uint64_t compositions0 = rt.renderer()->stats().maskCompositions;
      const MainThreadCalls calls0 = calls;
      const double c0 = threadCpuMs(), w0 = wallMs();
      workEnd = stepEnd = 0;
      app.loop.frame(rt);
      const double frameWork = (workEnd > 0 ? workEnd : threadCpuMs()) - c0, frameWall = wallMs() - w0;
      const double frameTotal = threadCpuMs() - c0;
      work.values.push_back(frameWork);
      wall.values.push_back(frameWall);
      total.values.push_back(frameTotal);
      const std::string screen = app.shell->screenManager->getCurrentScreenName();
      const MainThreadCalls d{calls.texturesMade - calls0.texturesMade,
                              calls.uploads - calls0.uploads,
                              calls.texts - calls0.texts,
                              calls.decodes - calls0.decodes,
                              calls.trims - calls0.trims,
                              calls.renames - calls0.renames,
                              calls.syncs - calls0.syncs};
      records.push_back({frameWork, (stepEnd > 0 ? stepEnd : threadCpuMs()) - c0, frameTotal, frameWall,
                         screen + "/" + app.shell->screenManager->getCurrentOverlayName(),
                         rt.renderer()->stats().maskCompositions - compositions0, targetSwitches - switches0, d});
      if (screen == "gameOver" && lastScreen != "gameOver") {
        gameOverWork.values.push_back(frameWork);
        gameOverTotal.values.push_back(frameTotal);
        gameOverWall.values.push_back(frameWall);
      }
      const quorrel::Board* board = game.currentBoard().get();
      std::string kind = screen == "gameOver" && lastScreen != "gameOver" ? "gameOver" : "other";
      if (board && board != lastBoard) boardFirstWork.values.push_back(frameWork), kind = "board";
      const bool covered =
          findShown(*app.shell->layers.top, "screenTransitionCover") || app.shell->screenManager->getCurrentOverlay();
      if (screen == "gameScreen" && board && board->isActive && !covered) {
        if (kind == "other") kind = "steady";
        const uint64_t n = targetSwitches - switches0;
        ++steadyFrames;
        steadySwitches += n;
        steadyReadBacks += readBacks - readBacks0;
        worstSteady = std::max(worstSteady, n);
      }
      lastScreen = screen;
      lastBoard = board;
      kinds.push_back(kind);
    };
    bench_support::ScriptedPlayer play{*app.shell, rt, frame};
    auto screenIs = [&](const char* name) { return app.shell->screenManager->getCurrentScreenName() == name; };
    auto waitFor = [&](const std::function<bool()>& done, int most) {
      for (int i = 0; i < most && !done(); ++i) frame();
    };
    // One placement into the slot that takes the piece and holds the most slices (`spread`: the
    // fewest, which loses soon). False when no board took touches for a minute.
    auto place = [&](bool spread) {
      for (int guard = 0; guard < 60 * 60; ++guard) {
        if (play.closePopup()) continue;
        const quorrel::BoardPtr& board = game.currentBoard();
        if (screenIs("gameScreen") && board && board->isActive && board->currentMiddleGridObject &&
            !app.shell->uxUtils->isTouchBlocked()) {
          const quorrel::SideGridObject* pick = nullptr;
          int best = -1;
          for (const auto& slot : board->sideGridObjects) {
            if (!input.canPlaceGridObject(*board, *board->currentMiddleGridObject, *slot)) continue;
            auto free = slotsOf.getFreePositionsInSideGridObject(*board, *slot);
            int filled = static_cast<int>(std::count(free.begin(), free.end(), false));
            int score = spread ? 100 - filled : filled;
            if (score > best) best = score, pick = slot.get();
          }
          if (!pick) pick = board->sideGridObjects.front().get();
          engine::Bounds b = pick->view->contentBounds();
          play.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
          play.frames(25);
          return true;
        }
        frame();
      }
      return false;
    };
    play.frames(120);
    press(rt, "play", frame);
    for (int i = 0; i < 400 && play.events("win") < 2 && place(false); ++i) {
    }
    for (int loss = 1; loss <= 2; ++loss) {
      for (int i = 0; i < 200 && play.events("die") < loss && place(true); ++i) {
      }
      waitFor([&] { return screenIs("gameOver"); }, 300);
      if (loss == 1) {
        waitFor([&] { return screenIs("gameScreen"); }, 13 * 60);  // the countdown runs out
      } else {
        play.frames(200);
        press(rt, "backToMainMenu", frame);
      }
      waitFor(
          [&] {
            auto b = game.currentBoard();
            return screenIs("gameScreen") && b && b->isActive && !app.shell->uxUtils->isTouchBlocked();
          },
          600);
    }
    play.frames(30);
    press(rt, "pause", frame);
    play.frames(40);
    press(rt, "home", frame);
    waitFor([&] { return screenIs("mainMenu"); }, 120);
    play.frames(120);
    press(rt, "dailyPuzzle", frame);
    play.frames(40);
    for (int i = 0; i < 200 && screenIs("gameScreen") && place(false); ++i) {
    }
    if (screenIs("gameOver")) {
      play.frames(200);
      press(rt, "backToMainMenu", frame);
    }
    waitFor([&] { return screenIs("mainMenu"); }, 600);
    play.frames(120);
    press(rt, "dailyArchive", frame);
    play.frames(300);
    press(rt, "closeDailyArchive", frame);
    play.frames(60);
    // ZV_BENCH_FRAMES=FILE keeps every frame, in order: its main-thread work and the step's part
    // of it, the main thread's CPU over the whole frame (the present's included), its wall time (ms), the screen (and
    // overlay) after it, what kind of frame it was, and what it did.
    if (const char* keep = std::getenv("ZV_BENCH_FRAMES")) {
      if (FILE* f = std::fopen(keep, "w")) {
        std::fprintf(
            f,
            "frame work step total wall screen kind compositions switches texturesMade uploads texts decodes trims "
            "renames syncs\n");
        for (size_t i = 0; i < records.size(); ++i) {
          const FrameRecord& r = records[i];
          const MainThreadCalls& c = r.calls;
          std::fprintf(f, "%zu %.3f %.3f %.3f %.3f %s %s %llu %llu %llu %llu %llu %llu %llu %llu %llu\n", i, r.work,
                       r.step, r.total, r.wall, r.screen.c_str(), kinds[i].c_str(),
                       static_cast<unsigned long long>(r.compositions), static_cast<unsigned long long>(r.switches),
                       static_cast<unsigned long long>(c.texturesMade), static_cast<unsigned long long>(c.uploads),
                       static_cast<unsigned long long>(c.texts), static_cast<unsigned long long>(c.decodes),
                       static_cast<unsigned long long>(c.trims), static_cast<unsigned long long>(c.renames),
                       static_cast<unsigned long long>(c.syncs));
        }
        std::fclose(f);
      }
    }
    state.counters["frames"] = static_cast<double>(work.values.size());
    state.counters["presented"] = static_cast<double>(app.loop.framesPresented());
    report(state, "work", work);
    report(state, "wall", wall);
    report(state, "total", total);
    state.counters["gameOvers"] = static_cast<double>(gameOverWork.values.size());
    state.counters["gameOverWorkMaxms"] = gameOverWork.at(1.0);
    state.counters["gameOverWallMaxms"] = gameOverWall.at(1.0);
    state.counters["gameOverTotalMaxms"] = gameOverTotal.at(1.0);
    state.counters["boards"] = static_cast<double>(boardFirstWork.values.size());
    state.counters["boardFirstWorkMaxms"] = boardFirstWork.at(1.0);
    state.counters["steadyFrames"] = static_cast<double>(steadyFrames);
    state.counters["steadySwitchesPerFrame"] = steadyFrames ? static_cast<double>(steadySwitches) / steadyFrames : 0;
    state.counters["steadySwitchesWorstFrame"] = static_cast<double>(worstSteady);
    state.counters["steadyReadBacks"] = static_cast<double>(steadyReadBacks);
    state.counters["readBacks"] = static_cast<double>(readBacks);
    state.counters["rendererTargetSwitches"] = static_cast<double>(rt.renderer()->stats().targetSwitches);
    state.counters["placed"] = play.events("placePiece");
    state.counters["won"] = play.events("win");
    state.counters["lost"] = play.events("die");
    state.counters["dailyPlayed"] = play.events("playDailyPuzzleFromMainMenu");
    state.counters["rssMiB"] = residentMiB();
    // 1 when the window drew through OpenGL (Mesa's here), 0 on SDL's software fallback.
    state.counters["gl"] = SDL_GL_GetCurrentContext() ? 1 : 0;
  }
}
BENCHMARK(BM_PlayedSession)->Iterations(1)->Unit(benchmark::kSecond);

void BM_BareSdlFrameTimes(benchmark::State& state) {
  for (auto _ : state) {
    BareScene bare;
    if (!bare.open()) {
      state.SkipWithError("no window");
      return;
    }
    FrameCosts costs;
    for (int t = 0; t < 1200; ++t) {
      double c0 = threadCpuMs(), p0 = processCpuMs(), w0 = wallMs();
      bare.submit(t);
      double submitted = threadCpuMs();
      SDL_RenderPresent(bare.renderer);
      double presented = threadCpuMs();
      costs.add(submitted - c0, processCpuMs() - p0, wallMs() - w0, presented - submitted);
    }
    costs.report(state);
  }
}
BENCHMARK(BM_BareSdlFrameTimes)->Iterations(1)->Unit(benchmark::kSecond);

// The level board's own scene (bench_support::BareBoardScene), drawn by a bare SDL program: the
// frames BM_LevelFrameTimes draws from the menu's play button on (the new board, the landings,
// the emptied slots, the win overlay and the next board), taken from the same session played
// headless on the same clock, each drawn once, as the game draws only a frame that changed. The
// counterpart of BM_LevelFrameTimes' playDrawnProc figures (BM_BareSdlFrameTimes draws a scene of
// as many pixels but not the board's own pictures).
void BM_BareSdlBoardFrameTimes(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<bench_support::SceneFrame> scenes;
    size_t boardShown = 0;
    {
      bench_support::BenchFolder docs;
      std::string folder = startedOnce(docs);
      engine::RuntimeOptions o;
      o.pixelWidth = kWidth, o.pixelHeight = kHeight;
      o.documentsDir = folder;
      o.resourceDir = ZV_RESOURCE_DIR;
      o.seed = 7;
      engine::Runtime rt(o);
      shell::BuildFlags flags{true, "quorrel", "pies", false};
      shell::Shell sh(rt, flags, shell::loadProductConfig(flags, o.resourceDir), games::linkedGamePackages());
      sh.start();
      bench_support::SceneRecorder recorder(ZV_RESOURCE_DIR);
      bool recording = false;
      uint64_t lastShown = 0;
      auto frame = [&] {
        rt.stepFrame();
        const uint64_t shown = engine::drawnStateHash(*rt.stage());
        if (recording && shown != lastShown) scenes.push_back(recorder.record(*rt.stage(), rt.screen()));
        lastShown = shown;
      };
      bench_support::ScriptedPlayer play{sh, rt, frame};
      play.frames(120);
      recording = true;
      play.pressPlay();
      play.frames(60);
      boardShown = scenes.size();  // where BM_LevelFrameTimes keeps its "board" picture
      for (int i = 0; i < 120 && play.events("win") < 1 && play.place(); ++i) play.frames(20);
      play.frames(240);
    }
    bench_support::BareBoardScene bare;
    if (scenes.empty() || !bare.open(kWidth, kHeight, ZV_RESOURCE_DIR)) {
      state.SkipWithError("no window");
      return;
    }
    bare.load(scenes);
    // ZV_BENCH_SCREENSHOT=DIR keeps the new board as a picture for a look.
    if (const char* shots = std::getenv("ZV_BENCH_SCREENSHOT")) {
      bare.submit(scenes[std::min(boardShown, scenes.size() - 1)]);
      if (SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_RenderReadPixels(bare.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
        IMG_SavePNG(shot, (std::string(shots) + "/board_bare.png").c_str());
        SDL_FreeSurface(shot);
      }
      SDL_RenderPresent(bare.renderer);
    }
    // ZV_BENCH_CALLS=FILE keeps the new board's draw calls (FILE.bare).
    if (const char* keep = std::getenv("ZV_BENCH_CALLS")) {
      callLog = std::fopen((std::string(keep) + ".bare").c_str(), "w");
      bare.submit(scenes[std::min(boardShown, scenes.size() - 1)]);
      SDL_RenderFlush(bare.renderer);
      if (callLog) std::fclose(callLog);
      callLog = nullptr;
      SDL_RenderPresent(bare.renderer);
    }
    FrameCosts costs;
    size_t triangles = 0;
    const Coverage coveredBefore = currentCoverage();
    for (const bench_support::SceneFrame& scene : scenes) {
      double c0 = threadCpuMs(), p0 = processCpuMs(), w0 = wallMs();
      bare.submit(scene);
      double submitted = threadCpuMs();
      SDL_RenderPresent(bare.renderer);
      double presented = threadCpuMs();
      costs.add(submitted - c0, processCpuMs() - p0, wallMs() - w0, presented - submitted);
      for (const auto& d : scene.draws) triangles += d.indices.size() / 3;
    }
    // ZV_BENCH_FRAMES=FILE keeps every frame's costs (FILE.bare).
    if (const char* keep = std::getenv("ZV_BENCH_FRAMES")) costs.keep(std::string(keep) + ".bare");
    reportCoverage(state, "", coveredBefore, static_cast<double>(scenes.size()));
    costs.report(state);
    state.counters["drawn"] = static_cast<double>(scenes.size());
    state.counters["trianglesPerFrame"] = static_cast<double>(triangles) / static_cast<double>(scenes.size());
  }
}
BENCHMARK(BM_BareSdlBoardFrameTimes)->Iterations(1)->Unit(benchmark::kSecond);

// Memory in use: the process's resident set (the GL driver's included) and the heap the
// program allocated (what the browser build's WebAssembly memory holds), in MiB.
double residentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}
double heapMiB() {
  struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20);
}

// Each product's first start (the tutorial on the puzzle products, the menu on the flying game)
// for 20 s of frames after 3 s past the splash, at 1080 × 1920: what bench/web/browser_frames.mjs
// measures in the browser. Argument: 0 zolvane, 1 trevicle, 2 skarrow.
void BM_FirstScreenFrames(benchmark::State& state) {
  const shell::BuildFlags products[] = {
      {true, "quorrel", "pies", false}, {true, "quorrel", "dotGrid", false}, {true, "skarrow", "regular", false}};
  for (auto _ : state) {
    WindowApp app(true, true, {}, products[state.range(0)]);
    if (!app.opened) {
      state.SkipWithError("no window");
      return;
    }
    app.shell->start();
    for (int i = 0; i < 180; ++i) app.loop.frame(*app.runtime);
    uint64_t presentedBefore = app.loop.framesPresented();
    Distribution cpu, wall;
    for (int i = 0; i < 1200; ++i) {
      double c0 = threadCpuMs(), w0 = wallMs();
      app.loop.frame(*app.runtime);
      cpu.values.push_back(threadCpuMs() - c0);
      wall.values.push_back(wallMs() - w0);
    }
    report(state, "cpu", cpu);
    report(state, "wall", wall);
    state.counters["drawn"] = static_cast<double>(app.loop.framesPresented() - presentedBefore);
    state.counters["rssMiB"] = residentMiB();
    state.counters["heapMiB"] = heapMiB();
  }
}
BENCHMARK(BM_FirstScreenFrames)->ArgName("product")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

Uint32 pushQuit(Uint32, void*) {
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
  return 0;
}
constexpr double kStillSeconds = 20;

// The process's CPU use (all threads, the GL rasteriser's included) over 20 s of the real frame
// loop on the real clock, after 5 s to settle. Argument: 0 the menu, 1 a level board waiting for
// its first placement, 2 the daily archive over the menu (its cells popped in), 3 the pause menu
// over a level board. Buttons are pressed as a finger does, from timers of the game's own clock.
void BM_StillScreenCpu(benchmark::State& state) {
  for (auto _ : state) {
    bench_support::BenchFolder docs;
    std::string folder = startedOnce(docs);
    WindowApp app(false, true, folder);
    if (!app.opened) {
      state.SkipWithError("no window");
      return;
    }
    app.shell->start();
    engine::Runtime& rt = *app.runtime;
    // A finger's tap: down now, up 20 ms later.
    auto pressLater = [&](double ms, const char* id) {
      rt.timer(ms, [&rt, id] {
        const auto* o = findShown(*rt.stage(), id);
        if (!o) return;
        engine::Bounds b = o->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        rt.touch(engine::TouchEvent::Phase::Began, x, y);
        rt.timer(20, [&rt, x, y] { rt.touch(engine::TouchEvent::Phase::Ended, x, y); });
      });
    };
    const int64_t scene = state.range(0);
    if (scene == 1 || scene == 3) pressLater(1000, "play");
    if (scene == 2) pressLater(1000, "dailyArchive");
    if (scene == 3) pressLater(2500, "pause");
    // Settle: the splash, the menu's entrance (and the board's, the overlay's) run on their own.
    static double settledCpu = 0, settledWall = 0;
    static uint64_t presentedAtSettle = 0;
    static engine::WindowLoop* loop = nullptr;
    loop = &app.loop;
    SDL_AddTimer(
        5000,
        [](Uint32, void*) -> Uint32 {
          settledCpu = processCpuSeconds();
          settledWall = wallMs();
          presentedAtSettle = loop->framesPresented();
          return 0;
        },
        nullptr);
    SDL_AddTimer(static_cast<Uint32>(5000 + kStillSeconds * 1000), pushQuit, nullptr);
    app.loop.run(*app.runtime);
    double seconds = (wallMs() - settledWall) / 1000;
    state.counters["cores"] = (processCpuSeconds() - settledCpu) / seconds;
    state.counters["presentedPerS"] = static_cast<double>(app.loop.framesPresented() - presentedAtSettle) / seconds;
    state.counters["overlay"] = app.shell->screenManager->getCurrentOverlay() ? 1 : 0;
    state.counters["gl"] = SDL_GL_GetCurrentContext() ? 1 : 0;
  }
}
BENCHMARK(BM_StillScreenCpu)->ArgName("scene")->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond);

// A bare SDL program drawing `Scene` at 60 frames per second for 20 s: the process's CPU over
// that time, in cores, and the frames per second it kept.
template <typename Scene>
void drawBareAt60(benchmark::State& state) {
  for (auto _ : state) {
    Scene bare;
    if (!bare.open()) {
      state.SkipWithError("no window");
      return;
    }
    double c0 = processCpuSeconds(), w0 = wallMs();
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 next = SDL_GetPerformanceCounter();
    int frames = 0;
    for (; frames < static_cast<int>(kStillSeconds * 60); ++frames) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
      }
      bare.draw(frames);
      next += freq / 60;
      Uint64 now = SDL_GetPerformanceCounter();
      if (now < next) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
    }
    double seconds = (wallMs() - w0) / 1000;
    state.counters["cores"] = (processCpuSeconds() - c0) / seconds;
    state.counters["fps"] = frames / seconds;
  }
}

// The comparable animation of the level board's case.
void BM_BareSdlAnimationCpu(benchmark::State& state) { drawBareAt60<BareScene>(state); }
BENCHMARK(BM_BareSdlAnimationCpu)->Iterations(1)->Unit(benchmark::kSecond);

// The menu's own scene (BareMenuScene): the still menu's counterpart.
void BM_BareSdlMenuCpu(benchmark::State& state) { drawBareAt60<BareMenuScene>(state); }
BENCHMARK(BM_BareSdlMenuCpu)->Iterations(1)->Unit(benchmark::kSecond);

// From nothing (no video subsystem) to the first presented frame (the splash, while the rest of
// start-up loads behind it) of a second start, beside a bare SDL window with one present. The
// first frame of the menu itself is a counter.
void BM_StartupToFirstPresent(benchmark::State& state) {
  bench_support::BenchFolder docs;
  std::string folder = startedOnce(docs);
  Distribution menu;
  for (auto _ : state) {
    double w0 = wallMs(), first = 0;
    WindowApp app(false, true, folder);
    if (!app.opened) {
      state.SkipWithError("no window");
      return;
    }
    app.runtime->onPresentedNow = [&] {
      if (first == 0) first = wallMs();
    };
    app.shell->start();
    app.loop.frame(*app.runtime);
    double end = wallMs();
    state.SetIterationTime(((first > 0 ? first : end) - w0) / 1000);
    menu.values.push_back(end - w0);
  }
  state.counters["firstMenuFrameP50ms"] = menu.at(0.5);
}
BENCHMARK(BM_StartupToFirstPresent)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BareSdlFirstPresent(benchmark::State& state) {
  for (auto _ : state) {
    double w0 = wallMs();
    {
      BareScene bare;
      if (!bare.open()) {
        state.SkipWithError("no window");
        return;
      }
      SDL_RenderClear(bare.renderer);
      SDL_RenderPresent(bare.renderer);
      state.SetIterationTime((wallMs() - w0) / 1000);
    }
  }
}
BENCHMARK(BM_BareSdlFirstPresent)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
