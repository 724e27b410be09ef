// Resident memory over a session at 1080 × 1920, in a real window and headless, beside a bare SDL
// window of the same size in the same run. The player wins two levels, then loses one (the
// game-over screen, "no thanks…" after 3 s, the level again), and so on: a game-over every few
// levels. Every frame is drawn by the window's rule (a frame that shows nothing new is not drawn;
// headless on the software renderer). Reports the resident set after 200 and after the last
// placement, and the renderer's held bytes; and, apart, ten game-over visits in a row. The heap's
// own figures (in use and free but kept by malloc) tell live memory from freed memory that stays.
// The windowed session runs the virtual clock four frames' worth per frame: every frame the game
// draws is still drawn, animations just take fewer of them, so 1,000 placements finish in minutes.
//
// Run each in a process of its own (the bare window after the game would count what the game
// left):
//
//   xvfb-run -a -s "-screen 0 1200x2000x24" build/release/bench/bench_memory_session --benchmark_filter=NAME
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "benchSupport.h"
#include "engine/app/windowLoop.h"
#include "engine/render/renderer.h"
#include "games/quorrel/classes/sideGridObject.h"
#include "shell/splashScreenManager.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

double residentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The resident set by kind, in MiB: anonymous memory (the heap, the GL driver's buffers, JIT
// code), pages of mapped files (libraries' code), and shared memory (the X server's images).
struct ResidentKinds {
  double anonymous = 0, files = 0, shared = 0;
};
ResidentKinds residentKinds() {
  ResidentKinds out;
  FILE* f = std::fopen("/proc/self/smaps", "r");
  if (!f) return out;
  char line[512];
  bool shared = false, file = false;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long start = 0, end = 0;
    char path[400] = "";
    if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %399s", &start, &end, path) >= 2) {
      const std::string p = path;
      shared = p.rfind("/SYSV", 0) == 0 || p.rfind("/dev/shm", 0) == 0 || p.rfind("/memfd:", 0) == 0;
      file = !shared && !p.empty() && p[0] == '/';
      continue;
    }
    long kb = 0;
    if (std::sscanf(line, "Rss: %ld kB", &kb) == 1) {
      (shared ? out.shared : file ? out.files : out.anonymous) += kb / 1024.0;
    } else if (file && std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) {
      out.files -= kb / 1024.0;  // a library's written data counts as anonymous
      out.anonymous += kb / 1024.0;
    }
  }
  std::fclose(f);
  return out;
}
void countResidentKinds(benchmark::State& state, const std::string& suffix) {
  const ResidentKinds kinds = residentKinds();
  state.counters["rssAnonymous" + suffix + "MiB"] = kinds.anonymous;
  state.counters["rssFiles" + suffix + "MiB"] = kinds.files;
  state.counters["rssShared" + suffix + "MiB"] = kinds.shared;
}

// The heap in use and the free memory malloc keeps (in its arenas, all threads'), in MiB.
struct HeapFigures {
  double inUse = 0, kept = 0;
};
HeapFigures heapFigures() {
#if defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  return {static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20), static_cast<double>(m.fordblks) / (1 << 20)};
#else
  return {};
#endif
}

const engine::DisplayObject* findShown(const engine::DisplayObject& o, const std::string& id) {
  if (!o.isVisible || !(o.alpha > 0)) return nullptr;
  const auto& c = o.children();
  for (auto it = c.rbegin(); it != c.rend(); ++it) {
    if (const auto* f = findShown(**it, id)) return f;
  }
  return o.id == id ? &o : nullptr;
}

// The shipped game on the virtual clock, windowed (a real window and its loop) or headless (the
// software renderer at the same size, drawing by the window's rule), after one earlier start.
struct App {
  // `clockSpeed` frames' worth of virtual time pass in each frame.
  explicit App(bool windowed, int clockSpeed = 1) : windowed(windowed), clockSpeed(clockSpeed) {
    shell::BuildFlags flags{true, "quorrel", "pies", false};
    for (int start = 0; start < 2; ++start) {
      engine::RuntimeOptions o;
      o.headless = !windowed;
      o.pixelWidth = kWidth, o.pixelHeight = kHeight;
      o.documentsDir = folder.path();
      o.resourceDir = ZV_RESOURCE_DIR;
      o.seed = 5;
      close();
      runtime = std::make_unique<engine::Runtime>(o);
      if (windowed) {
        loop = std::make_unique<engine::WindowLoop>();
        engine::WindowOptions w;
        w.width = kWidth, w.height = kHeight;
        w.preloadPicture = shell::SplashScreenManager::imageName(flags);
        std::string error;
        if (!loop->open(*runtime, w, error)) return;
      } else {
        runtime->setRenderer(engine::render::createHeadlessRenderer(kWidth, kHeight, ZV_RESOURCE_DIR));
      }
      shell = std::make_unique<shell::Shell>(*runtime, flags, shell::loadProductConfig(flags, o.resourceDir),
                                             games::linkedGamePackages());
      shell->start();
    }
    opened = true;
  }
  ~App() {
    close();
    if (windowed) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // The renderer goes before the window it draws into: a GL context whose window went first
  // keeps its buffers and the window's shared image (some 40 MiB at this size) to the end of
  // the process, which the earlier start would leave in every figure.
  void close() {
    shell.reset();
    if (runtime) runtime->setRenderer(nullptr);
    loop.reset();
    runtime.reset();
  }
  void frame() {
    if (clockSpeed > 1 && runtime->virtualClock()) {
      runtime->virtualClock()->advance((clockSpeed - 1) * engine::Runtime::kFrameMs);
    }
    if (loop) {
      loop->frame(*runtime);
      return;
    }
    runtime->stepFrame();
    auto* r = runtime->renderer();
    const uint64_t shown = engine::drawnStateHash(*runtime->stage());
    if (everDrawn && shown == lastDrawn && !r->frameIncomplete()) return;
    r->drawFrame(*runtime->stage(), runtime->screen());
    lastDrawn = shown, everDrawn = true;
  }
  bool windowed;
  int clockSpeed;
  bench_support::BenchFolder folder;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::WindowLoop> loop;
  std::unique_ptr<shell::Shell> shell;
  uint64_t lastDrawn = 0;
  bool everDrawn = false;
  bool opened = false;
};

// Places pieces as a player: into the fitting slot holding the most slices while winning, the
// fewest (which soon loses) when `losing`; on the game-over screen "no thanks…" after 3 s.
struct Player {
  App& app;
  bench_support::ScriptedPlayer play{*app.shell, *app.runtime, [this] { app.frame(); }};
  int gameOvers = 0;

  // Waits `frames` frames' worth of virtual time (fewer frames when the clock runs fast).
  void wait(int frames) { play.frames((frames + app.clockSpeed - 1) / app.clockSpeed); }
  bool screenIs(const char* name) const { return app.shell->screenManager->getCurrentScreenName() == name; }
  void press(const char* id) {
    const auto* o = findShown(*app.runtime->stage(), id);
    if (!o) return;
    engine::Bounds b = o->contentBounds();
    play.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
  // Leaves a game-over screen the way a player who gives up does.
  void giveUp() {
    ++gameOvers;
    wait(200);
    press("backToMainMenu");
    wait(30);
  }
  // False also when a game-over screen shows and `giveUpAtGameOver` is not set.
  bool place(bool losing, bool giveUpAtGameOver = true) {
    auto& game = bench_support::gameModule<quorrel::GameMain>(*app.shell);
    auto& input = bench_support::gameModule<quorrel::GridInputManager>(*app.shell);
    auto& slots = bench_support::gameModule<quorrel::SideGridObjectManager>(*app.shell);
    for (int guard = 0; guard < 60 * 60; ++guard) {
      if (play.closePopup()) continue;
      if (screenIs("gameOver")) {
        if (!giveUpAtGameOver) return false;
        giveUp();
        continue;
      }
      const quorrel::BoardPtr& board = game.currentBoard();
      if (screenIs("gameScreen") && board && board->isActive && board->currentMiddleGridObject &&
          !app.shell->uxUtils->isTouchBlocked()) {
        const quorrel::SideGridObject* pick = nullptr;
        int best = -1;
        for (const auto& slot : board->sideGridObjects) {
          if (!input.canPlaceGridObject(*board, *board->currentMiddleGridObject, *slot)) continue;
          auto free = slots.getFreePositionsInSideGridObject(*board, *slot);
          const int filled = static_cast<int>(std::count(free.begin(), free.end(), false));
          const int score = losing ? 100 - filled : filled;
          if (score > best) best = score, pick = slot.get();
        }
        if (!pick) pick = board->sideGridObjects.front().get();
        engine::Bounds b = pick->view->contentBounds();
        play.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        wait(25);
        return true;
      }
      app.frame();
    }
    return false;
  }
  // Two levels won, then one lost, over and over.
  bool placeInSession() {
    const double won = play.events("win"), lost = play.events("die");
    const bool losing = static_cast<int64_t>(won) / 2 > static_cast<int64_t>(lost);
    return place(losing);
  }
};

// Arguments: placements, windowed (1) or headless (0), clock speed (frames' worth of virtual
// time per frame). The resident set is read after 1, 100, 200, 500 and the last placement.
void BM_MemoryOverPlacements(benchmark::State& state) {
  for (auto _ : state) {
    App app(state.range(1) != 0, static_cast<int>(state.range(2)));
    if (!app.opened) {
      state.SkipWithError("no window");
      return;
    }
    Player player{app};
    player.wait(120);
    player.press("play");
    player.wait(60);
    double at200 = 0;
    uint64_t held200 = 0;
    int done = 0;
    for (int i = 1; i <= state.range(0) && player.placeInSession(); ++i) {
      done = i;
      if (i == 1 || i == 100 || i == 500) state.counters["rss" + std::to_string(i) + "MiB"] = residentMiB();
      if (i == 200) at200 = residentMiB(), held200 = app.runtime->renderer()->stats().heldBytes;
    }
    const double end = residentMiB();
    const HeapFigures heap = heapFigures();
    state.counters["placements"] = done;
    state.counters["won"] = player.play.events("win");
    state.counters["lost"] = player.play.events("die");
    state.counters["gameOvers"] = player.gameOvers;
    state.counters["rss200MiB"] = at200;
    state.counters["rssEndMiB"] = end;
    if (at200 > 0) state.counters["growthAfter200pct"] = (end - at200) * 100 / at200;
    state.counters["held200MiB"] = static_cast<double>(held200) / (1 << 20);
    state.counters["heldEndMiB"] = static_cast<double>(app.runtime->renderer()->stats().heldBytes) / (1 << 20);
    state.counters["budgetEndMiB"] = static_cast<double>(app.runtime->renderer()->stats().budgetBytes) / (1 << 20);
    state.counters["textureEndMiB"] = static_cast<double>(app.runtime->renderer()->stats().textureBytes) / (1 << 20);
    state.counters["heapInUseEndMiB"] = heap.inUse;
    state.counters["heapKeptFreeEndMiB"] = heap.kept;
    countResidentKinds(state, "End");
  }
}
BENCHMARK(BM_MemoryOverPlacements)
    ->ArgNames({"placements", "windowed", "clockSpeed"})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 4})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Ten game-over visits in a row in a window: the resident set and the renderer's held bytes one
// second into each game-over screen.
void BM_TenGameOvers(benchmark::State& state) {
  for (auto _ : state) {
    App app(true);
    if (!app.opened) {
      state.SkipWithError("no window");
      return;
    }
    Player player{app};
    player.play.frames(120);
    player.press("play");
    player.play.frames(60);
    for (int visit = 1; visit <= 10; ++visit) {
      for (int i = 0; i < 300 && !player.screenIs("gameOver"); ++i) {
        if (!player.place(true, false)) break;
      }
      for (int i = 0; i < 300 && !player.screenIs("gameOver"); ++i) app.frame();
      player.play.frames(60);
      state.counters["rss" + std::to_string(visit) + "MiB"] = residentMiB();
      state.counters["held" + std::to_string(visit) + "MiB"] =
          static_cast<double>(app.runtime->renderer()->stats().heldBytes) / (1 << 20);
      const HeapFigures heap = heapFigures();
      state.counters["heapInUse" + std::to_string(visit) + "MiB"] = heap.inUse;
      state.counters["heapKeptFree" + std::to_string(visit) + "MiB"] = heap.kept;
      if (visit == 1 || visit == 10) countResidentKinds(state, std::to_string(visit));
      player.giveUp();
    }
  }
}
BENCHMARK(BM_TenGameOvers)->Iterations(1)->Unit(benchmark::kSecond);

// A bare SDL window of the same size with an accelerated renderer, 120 frames presented.
void BM_BareSdlWindowRss(benchmark::State& state) {
  for (auto _ : state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      state.SkipWithError("no video");
      return;
    }
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!renderer) {
      state.SkipWithError("no window");
      return;
    }
    for (int i = 0; i < 120; ++i) {
      SDL_SetRenderDrawColor(renderer, 0x1a, 0x1a, static_cast<Uint8>(i), 255);
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
    }
    state.counters["rssMiB"] = residentMiB();
    const HeapFigures heap = heapFigures();
    state.counters["heapInUseMiB"] = heap.inUse;
    state.counters["heapKeptFreeMiB"] = heap.kept;
    countResidentKinds(state, "");
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}
BENCHMARK(BM_BareSdlWindowRss)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
