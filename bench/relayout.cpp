// A new screen shape on a phone-sized screen: the window turns between 1080 × 1920 and
// 1920 × 1080 (as a rotated tablet or a full-screen switch would) while the main menu or a
// level is shown. Paired in the same run with the bare change of the screen metrics, which is
// all a size change did before screens were laid out again, so the difference is what laying
// out the current screen again costs.
//
//   bench_relayout --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "benchSupport.h"

namespace {

constexpr int kLong = 1920, kShort = 1080;

void showScreen(bench_support::StartedApp& app, bool level) {
  for (int i = 0; i < 120; ++i) app.runtime->stepFrame();  // the first screen settles
  app.shell->screenManager->show(level ? "gameScreen" : "mainMenu", "bench");
  for (int i = 0; i < 90; ++i) app.runtime->stepFrame();
}

// Turns the screen once per iteration and runs one frame after it (no drawing: the renderer's
// share of a frame is the same with or without laying out again).
void turn(benchmark::State& state, bool level, bool layOutAgain) {
  bench_support::StartedApp app("quorrel", "pies", 7);
  app.runtime->setScreenSize(kShort, kLong);
  showScreen(app, level);
  bool portrait = true;
  double worst = 0;  // the slowest single turn, wall time
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    portrait = !portrait;
    const int w = portrait ? kShort : kLong, h = portrait ? kLong : kShort;
    if (layOutAgain) {
      app.runtime->setScreenSize(w, h);
    } else {
      app.runtime->screen().pixelWidth = w;
      app.runtime->screen().pixelHeight = h;
    }
    app.runtime->stepFrame();
    worst =
        std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["worst_us"] = worst;
}

void BM_TurnMenuLaidOutAgain(benchmark::State& state) { turn(state, false, true); }
void BM_TurnMenuMetricsOnly(benchmark::State& state) { turn(state, false, false); }
void BM_TurnLevelLaidOutAgain(benchmark::State& state) { turn(state, true, true); }
void BM_TurnLevelMetricsOnly(benchmark::State& state) { turn(state, true, false); }

}  // namespace

BENCHMARK(BM_TurnMenuLaidOutAgain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnMenuMetricsOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnLevelLaidOutAgain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnLevelMetricsOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
