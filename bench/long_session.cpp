// A long session of the shipped game as a player meets it: the real start-up, the menu's play
// button, then placement after placement on the game screen, level after level (won levels go
// on to the next, lost ones restart after the game-over countdown), with the app suspended and
// resumed now and then. Reports the process's resident memory (current and peak) after 500,
// 2,000 and the last placement; the growth after the first 500 is what a phone would kill the
// app for. Run once with frames only stepped and once with every frame drawn (small, so that
// 10,000 placements stay a matter of minutes), since the renderer's caches are where a session's
// pictures pile up.
//
//   build/rel/bench/bench_long_session [--benchmark_filter=drawWidth:360]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "benchSupport.h"
#include "engine/render/renderer.h"

namespace {

// Resident and peak resident memory of this process in MB (Linux /proc).
struct Memory {
  double rss = 0, peak = 0;
};
Memory memoryNow() {
  Memory m;
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    long kb = 0;
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) m.rss = kb / 1024.0;
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) m.peak = kb / 1024.0;
  }
  std::fclose(f);
  return m;
}

// `drawWidth` 0: no renderer, frames are only stepped. Otherwise every frame is also drawn by the
// headless renderer at drawWidth x (16/9 drawWidth) pixels, so that composed masks, pictures
// and screen captures are made and kept as a window run makes them.
engine::RuntimeOptions unstarted() { return {}; }
struct Player : bench_support::StartedApp {
  explicit Player(int drawWidth)
      : StartedApp("quorrel", "pies", 11, unstarted(), false), play{*shell, *runtime, [this] { frame(); }} {
    if (drawWidth > 0) {
      const int drawHeight = drawWidth * 16 / 9;
      runtime->setScreenSize(drawWidth, drawHeight);
      runtime->setRenderer(engine::render::createHeadlessRenderer(drawWidth, drawHeight, ZV_RESOURCE_DIR));
    }
    shell->start();
    frames(180);
    play.pressPlay();
    frames(120);
  }
  void frame() {
    runtime->stepFrame();
    if (auto* r = runtime->renderer()) r->drawFrame(*runtime->stage(), runtime->screen());
  }
  void frames(int n) { play.frames(n); }
  bool place() {
    if (!play.place()) return false;
    frames(30);
    return true;
  }
  bench_support::ScriptedPlayer play;
};

void BM_LongSession(benchmark::State& state) {
  const int placements = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Player player(static_cast<int>(state.range(1)));
    Memory at500, at2000;
    int done = 0;
    for (int i = 1; i <= placements; ++i) {
      if (!player.place()) break;
      done = i;
      if (i % 250 == 0) {
        player.runtime->systemEvents().suspend();
        player.frames(2);
        player.runtime->systemEvents().resume();
      }
      if (i == 500) at500 = memoryNow();
      if (i == 2000) at2000 = memoryNow();
    }
    Memory last = memoryNow();
    auto events = [&](const char* name) { return player.play.events(name); };
    state.counters["placements"] = done;
    state.counters["placed"] = events("placePiece");
    state.counters["won"] = events("win");
    state.counters["lost"] = events("die");
    state.counters["rss500MB"] = at500.rss;
    state.counters["peak500MB"] = at500.peak;
    state.counters["peak2000MB"] = at2000.peak;
    state.counters["peakEndMB"] = last.peak;
    state.counters["rssEndMB"] = last.rss;
    if (at500.peak > 0) state.counters["growthAfter500pct"] = (last.peak - at500.peak) * 100.0 / at500.peak;
  }
}
BENCHMARK(BM_LongSession)
    ->ArgNames({"placements", "drawWidth"})
    ->Args({10000, 0})
    ->Args({10000, 360})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
