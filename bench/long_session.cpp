// A long session of the shipped game as a player meets it: the real start-up, the menu's play
// button, then placement after placement on the game screen, level after level (won levels go
// on to the next, lost ones restart after the game-over countdown), with the app suspended and
// resumed now and then. Reports the process's resident memory (current and peak) after 500,
// 2,000 and the last placement; the growth after the first 500 is what a phone would kill the
// app for. Run once with frames only stepped and once drawn, since the renderer's caches are
// where a session's pictures pile up.
//
// Drawn, the headless renderer draws at drawWidth x (16/9 drawWidth) pixels by a window's rule
// (a frame that shows nothing new is not drawn), but only one stepped frame in `drawEvery`: a
// software frame of the game screen costs about 10 ms and almost every frame of play changes, so
// drawing all 600,000 frames of 10,000 placements would take over an hour and a half. Every
// picture, text and mask that stays on the screen for drawEvery frames is still drawn, and the
// renderer ages its caches in drawn frames, so a sampled run keeps each entry for drawEvery times
// as many stepped frames as a window: its memory is, if anything, above a window's. Both runs
// report the frames stepped and drawn and the run's wall time.
//
//   build/rel/bench/bench_long_session [--benchmark_filter=drawWidth:360]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// `drawWidth` 0: no renderer, frames are only stepped. Otherwise frames are also drawn by the
// headless renderer (see above), so that composed masks, pictures and screen captures are made
// and kept as a window run makes them.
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
    ++stepped;
    auto* r = runtime->renderer();
    if (!r || stepped % drawEvery != 0) return;
    // The window's rule: an unchanged frame is neither drawn nor presented.
    const uint64_t shown = engine::drawnStateHash(*runtime->stage());
    if (everDrawn && shown == lastDrawn && !r->frameIncomplete()) return;
    r->drawFrame(*runtime->stage(), runtime->screen());
    lastDrawn = shown, everDrawn = true;
    ++drawn;
  }
  void frames(int n) { play.frames(n); }
  bool place() {
    if (!play.place()) return false;
    frames(30);
    return true;
  }
  bench_support::ScriptedPlayer play;
  uint64_t stepped = 0, drawn = 0, lastDrawn = 0;
  bool everDrawn = false;
  uint64_t drawEvery = 1;
};

void BM_LongSession(benchmark::State& state) {
  const int placements = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    Player player(static_cast<int>(state.range(1)));
    player.drawEvery = static_cast<uint64_t>(std::max<int64_t>(1, state.range(2)));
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
    state.counters["framesStepped"] = static_cast<double>(player.stepped);
    state.counters["framesDrawn"] = static_cast<double>(player.drawn);
    state.counters["wallMinutes"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 60;
    state.counters["placed"] = events("placePiece");
    state.counters["won"] = events("win");
    state.counters["lost"] = events("die");
    state.counters["rss500MB"] = at500.rss;
    state.counters["peak500MB"] = at500.peak;
    state.counters["rss2000MB"] = at2000.rss;
    state.counters["peak2000MB"] = at2000.peak;
    state.counters["peakEndMB"] = last.peak;
    state.counters["rssEndMB"] = last.rss;
    if (at500.peak > 0) state.counters["growthAfter500pct"] = (last.peak - at500.peak) * 100.0 / at500.peak;
  }
}
BENCHMARK(BM_LongSession)
    ->ArgNames({"placements", "drawWidth", "drawEvery"})
    ->Args({10000, 0, 1})
    ->Args({10000, 360, 8})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
