// A long session of the shipped game as a player meets it: the real start-up, the menu's play
// button, then placement after placement on the game screen, level after level (won levels go
// on to the next, lost ones restart after the game-over countdown), with the app suspended and
// resumed now and then. Reports the process's resident memory (current and peak) after 500,
// 2,000 and the last placement; the growth after the first 500 is what a phone would kill the
// app for.
//
//   build-release/bench/bench_long_session [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "benchSupport.h"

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

struct Player : bench_support::StartedApp {
  Player() : StartedApp("quorrel", "pies", 11), play{*shell, *runtime, [this] { runtime->stepFrame(); }} {
    frames(180);
    play.pressPlay();
    frames(120);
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
    Player player;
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
BENCHMARK(BM_LongSession)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
