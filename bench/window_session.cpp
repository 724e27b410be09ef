// The shipped game in a real window at 1080 × 1920, each figure beside a bare SDL program in the
// same run: the CPU time of every frame over a played level (new board, landings, emptied slots,
// the win overlay with its fireworks), the process's CPU use over 20 s of a still menu and a
// still level board, the start-up to the first presented frame, and each product's first screen
// as the browser build's measurement sees it (bench/web/browser_frames.mjs). Needs a display and a
// screen of at least 1080 × 1920:
//
//   xvfb-run -a -s "-screen 0 1200x2000x24" build/rel/bench/bench_window_session
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "benchSupport.h"
#include "engine/app/windowLoop.h"
#include "engine/render/renderer.h"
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
  void add(double workMs, double processMs, double wallMs, double presentMs) {
    work.values.push_back(workMs);
    process.values.push_back(processMs);
    wall.values.push_back(wallMs);
    present.values.push_back(presentMs);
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
    Distribution w = tail(work), p = tail(process);
    ::report(state, prefix + "Work", w);
    ::report(state, prefix + "Proc", p);
  }
};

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
      costs.add(work, process, wallMs() - w0, presentEnd > 0 ? presentEnd - workEnd : 0);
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
    for (int i = 0; i < 120 && play.events("win") < 1 && play.place(); ++i) play.frames(20);
    play.frames(60);
    shot("win");
    play.frames(180);  // the rest of the win overlay and its fireworks, and the next level's board
    // ZV_BENCH_FRAMES=FILE keeps every frame's costs, in order, for a closer look: frame, work,
    // process, wall and present, in ms.
    if (const char* keep = std::getenv("ZV_BENCH_FRAMES")) {
      if (FILE* f = std::fopen((std::string(keep) + (state.range(0) ? ".gpu" : ".cpu")).c_str(), "w")) {
        for (size_t i = 0; i < costs.work.values.size(); ++i) {
          std::fprintf(f, "%zu %.3f %.3f %.3f %.3f\n", i, costs.work.values[i], costs.process.values[i],
                       costs.wall.values[i], costs.present.values[i]);
        }
        std::fclose(f);
      }
    }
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
Uint32 tapPlay(Uint32, void*) {
  // The menu's play button (160, 254 in content units) at 1080 × 1920.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = 540, ev.button.y = 859;
    SDL_PushEvent(&ev);
  }
  return 0;
}

constexpr double kStillSeconds = 20;

// The process's CPU use (all threads, the GL rasteriser's included) over 20 s of the real frame
// loop on the real clock, after 3 s to settle. Argument: 0 the menu, 1 a level board.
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
    if (state.range(0) == 1) SDL_AddTimer(1000, tapPlay, nullptr);
    // Settle: the splash, the menu's entrance (and the board's) run on their own.
    static double settledCpu = 0, settledWall = 0;
    SDL_AddTimer(
        3000,
        [](Uint32, void*) -> Uint32 {
          settledCpu = processCpuSeconds();
          settledWall = wallMs();
          return 0;
        },
        nullptr);
    SDL_AddTimer(static_cast<Uint32>(3000 + kStillSeconds * 1000), pushQuit, nullptr);
    uint64_t presentedBefore = 0;
    app.loop.run(*app.runtime);
    double cores = (processCpuSeconds() - settledCpu) / ((wallMs() - settledWall) / 1000);
    state.counters["cores"] = cores;
    state.counters["presented"] = static_cast<double>(app.loop.framesPresented() - presentedBefore);
    state.counters["skipped"] = static_cast<double>(app.loop.framesSkipped());
  }
}
BENCHMARK(BM_StillScreenCpu)->ArgName("levelBoard")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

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
