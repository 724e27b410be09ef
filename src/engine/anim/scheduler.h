// Timers and tweens, stepped once per frame by the application's frame loop.
//
// A timer calls its listener after `delay` ms, `iterations` times (−1 = until cancelled). A tween
// moves numeric properties of a display object (or anything reachable through a setter) from
// their values when it begins to the given end values over `time` ms after `delay` ms. A
// cancelled tween leaves the values where they are and never runs its completion; a tween whose
// target has gone away ends quietly.
//
// A handle outlives its timer or tween (the registry keeps handles until its lists are cleared),
// so a finished or cancelled one lets go of its listener, completion and custom setter: whatever
// they captured is freed with the timer or tween, not with the last handle.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/easing.h"
#include "engine/display/displayObject.h"

namespace engine {

enum class Prop {
  X,
  Y,
  Rotation,
  XScale,
  YScale,
  Alpha,
  Width,
  Height,
  Radius,
  StrokeWidth,
  FontSize,
  MaskX,
  MaskY,
  MaskScaleX,
  MaskScaleY,
  MaskRotation,
  FillR,
  FillG,
  FillB,
  FillA,
};

double getProp(const DisplayObject& obj, Prop prop);
void setProp(DisplayObject& obj, Prop prop, double value);
const char* propName(Prop prop);

struct PropTarget {
  Prop prop;
  double value;
};

struct TweenParams {
  double time = 500;
  double delay = 0;
  Easing easing = Easing::Linear;
  std::vector<PropTarget> to;
  std::function<void()> onComplete;
};

struct TimerState {
  double delay = 0;
  int iterations = 1;  // −1: until cancelled
  int count = 0;       // times fired so far
  double due = 0;
  bool cancelled = false;
  bool finished = false;
  std::function<void()> listener;  // empty once finished or cancelled
  bool active() const { return !cancelled && !finished; }
  void cancel() {
    cancelled = true;
    listener = nullptr;
  }
};
using TimerHandle = std::shared_ptr<TimerState>;

struct TweenState {
  std::weak_ptr<DisplayObject> target;
  // A tween on something other than a display object: called with the eased progress 0..1.
  std::function<void(double)> custom;
  bool hasCustom = false;
  TweenParams params;
  double startMs = 0;
  bool begun = false;
  std::vector<double> from;
  bool cancelled = false;
  bool finished = false;
  bool paused = false;  // standing still since `pausedAt` (Scheduler::pauseTweensUnder)
  double pausedAt = 0;
  bool active() const { return !cancelled && !finished; }
  void cancel() {
    cancelled = true;
    release();
  }
  // Drops the callbacks (the end values and the easing stay for anyone who reads them).
  void release() {
    custom = nullptr;
    params.onComplete = nullptr;
  }
};
using TweenHandle = std::shared_ptr<TweenState>;

class Scheduler {
 public:
  // `now` is the clock's current ms; timers are due relative to it.
  TimerHandle startTimer(double now, double delay, std::function<void()> listener, int iterations = 1);
  TweenHandle startTween(double now, const DisplayObjectPtr& target, TweenParams params);
  TweenHandle startCustomTween(double now, std::function<void(double)> apply, TweenParams params);

  // Runs due timers (each at most once per step) and advances every tween to `now`.
  void step(double now);

  // Cancels everything (application shutdown, tests).
  void cancelAll();

  // The tweens of the objects in the subtree under `root` (itself included) stand still from
  // `now` on: their time does not run, so they neither move nor end, and they keep no frame loop
  // awake. Resuming lets them run on from where they stood; tweens started meanwhile were never
  // paused.
  void pauseTweensUnder(const DisplayObject& root, double now);
  void resumeTweensUnder(const DisplayObject& root, double now);

  // An exception escaping a listener or completion is handed here and the step goes on.
  std::function<void(const std::string& what)> onError;

  size_t runningTimers() const;
  size_t runningTweens() const;  // paused ones left out
  // The earliest due time of a running timer; nullopt when none runs.
  std::optional<double> nextTimerDue() const;

 private:
  void advanceTween(TweenState& tween, double now);
  void guarded(const std::function<void()>& fn);

  std::vector<TimerHandle> timers_;
  std::vector<TweenHandle> tweens_;
};

}  // namespace engine
