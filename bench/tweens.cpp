// 10,000 running tweens stepped once a frame through engine::Scheduler.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/scheduler.h"

using namespace engine;

namespace {

constexpr int kTweens = 10000;
// About 16.67 ms, one frame at 60 per second; both benchmarks advance their clock by this, so
// results don't depend on real time.
constexpr double kFrameMs = 1000.0 / 60.0;

// Tweens long enough to keep running for the whole measurement: only stepping is measured.
void BM_StepRunningTweens(benchmark::State& state) {
  Scheduler scheduler;
  std::vector<DisplayObjectPtr> objects;
  objects.reserve(kTweens);
  const Easing curves[] = {Easing::Linear, Easing::InOutQuad, Easing::OutBack, Easing::OutElastic};
  for (int i = 0; i < kTweens; ++i) {
    objects.push_back(newRect(nullptr, 0, 0, 10, 10));
    TweenParams p;
    // At 16.67 ms a step, 1e12 takes about 6e10 steps to reach, so no tween ends mid-run.
    p.time = 1e12;
    // 2,500 tweens per curve, so the figure mixes cheap and costly easings.
    p.easing = curves[i % 4];
    p.to = {{Prop::X, 100.0 + i}, {Prop::Alpha, 0.5}};
    p.onComplete = [] {};
    scheduler.startTween(0, objects.back(), std::move(p));
  }
  double now = 0;
  for (auto _ : state) {
    now += kFrameMs;
    scheduler.step(now);
  }
  // The item count below assumes a full load on each step, so a shrunken set fails the run.
  if (scheduler.runningTweens() != static_cast<size_t>(kTweens)) state.SkipWithError("tweens ended early");
  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters["tweens"] = double(scheduler.runningTweens());
}
BENCHMARK(BM_StepRunningTweens)->Unit(benchmark::kMicrosecond);

// The same load with churn: half-second tweens that end and are replaced as they complete.
void BM_StepTweensWithTurnover(benchmark::State& state) {
  Scheduler scheduler;
  std::vector<DisplayObjectPtr> objects;
  double now = 0;
  // A std::function so that the lambda can name itself: onComplete keeps a reference to it, so it
  // must outlive the stepping.
  std::function<void(size_t)> start = [&](size_t i) {
    TweenParams p;
    // Seven lengths, 500 to 800 ms (30 to 48 frames), keep completions from all landing on one
    // frame.
    p.time = 500 + (i % 7) * 50;
    p.easing = Easing::OutQuad;
    // Reverses direction each time: y 0 heads for 100, and y 100 heads back to 0.
    p.to = {{Prop::Y, objects[i]->y > 0 ? 0.0 : 100.0}};
    p.onComplete = [&start, i] { start(i); };
    scheduler.startTween(now, objects[i], std::move(p));
  };
  for (int i = 0; i < kTweens; ++i) {
    // Must precede start, which reads objects[i].
    objects.push_back(newRect(nullptr, 0, 0, 10, 10));
    start(objects.size() - 1);
  }
  for (auto _ : state) {
    now += kFrameMs;
    scheduler.step(now);
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
  state.counters["tweens"] = double(scheduler.runningTweens());
}
BENCHMARK(BM_StepTweensWithTurnover)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
