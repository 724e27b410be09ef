/*
 * Keeps timers and tweens in two lists and runs them against a time the caller passes in; no clock
 * is read here. A step fires due timers first, then moves tweens, and drops ended entries last, so
 * callbacks can add entries while it runs. Callers share the handles and may cancel through them
 * between or during steps, which is why the loops check for activity first. Exceptions from
 * listeners and completions pass through one wrapper to the error hook.
 */
#include "engine/anim/scheduler.h"

#include <algorithm>
#include <exception>

namespace engine {

// Frame times are sums of 1000/60; a due time a rounding error away counts as reached.
constexpr double kTimeEpsilon = 1e-6;

double getProp(const DisplayObject& o, Prop prop) {
  switch (prop) {
    case Prop::X: return o.x;
    case Prop::Y: return o.y;
    case Prop::Rotation: return o.rotation;
    case Prop::XScale: return o.xScale;
    case Prop::YScale: return o.yScale;
    case Prop::Alpha: return o.alpha;
    case Prop::Width: return o.width;
    case Prop::Height: return o.height;
    case Prop::Radius: return o.radius;
    case Prop::StrokeWidth: return o.strokeWidth;
    case Prop::FontSize: return o.fontSize;
    // An object without a mask reads as the neutral mask (offset 0, scale 1, rotation 0), and
    // writes to its mask properties are dropped.
    case Prop::MaskX: return o.mask ? o.mask->x : 0;
    case Prop::MaskY: return o.mask ? o.mask->y : 0;
    case Prop::MaskScaleX: return o.mask ? o.mask->xScale : 1;
    case Prop::MaskScaleY: return o.mask ? o.mask->yScale : 1;
    case Prop::MaskRotation: return o.mask ? o.mask->rotation : 0;
    case Prop::FillR: return o.fill.r;
    case Prop::FillG: return o.fill.g;
    case Prop::FillB: return o.fill.b;
    case Prop::FillA: return o.fill.a;
  }
  return 0;
}

void setProp(DisplayObject& o, Prop prop, double v) {
  switch (prop) {
    case Prop::X: o.x = v; break;
    case Prop::Y: o.y = v; break;
    case Prop::Rotation: o.rotation = v; break;
    case Prop::XScale: o.xScale = v; break;
    case Prop::YScale: o.yScale = v; break;
    // An overshooting curve such as outBack can carry a value past its end, so opacity is clamped;
    // the other properties take the value unclamped.
    case Prop::Alpha: o.alpha = std::clamp(v, 0.0, 1.0); break;
    case Prop::Width: o.width = v; break;
    case Prop::Height: o.height = v; break;
    case Prop::Radius: o.radius = v; break;
    case Prop::StrokeWidth: o.strokeWidth = v; break;
    case Prop::FontSize: o.fontSize = v; break;
    case Prop::MaskX:
      if (o.mask) o.mask->x = v;
      break;
    case Prop::MaskY:
      if (o.mask) o.mask->y = v;
      break;
    case Prop::MaskScaleX:
      if (o.mask) o.mask->xScale = v;
      break;
    case Prop::MaskScaleY:
      if (o.mask) o.mask->yScale = v;
      break;
    case Prop::MaskRotation:
      if (o.mask) o.mask->rotation = v;
      break;
    case Prop::FillR: o.fill.r = static_cast<float>(v); break;
    case Prop::FillG: o.fill.g = static_cast<float>(v); break;
    case Prop::FillB: o.fill.b = static_cast<float>(v); break;
    case Prop::FillA: o.fill.a = static_cast<float>(v); break;
  }
}

const char* propName(Prop prop) {
  // Indexed by the enum's value, so the order must match the declaration of Prop.
  static const char* names[] = {"x",     "y",          "rotation",   "xScale",       "yScale", "alpha",
                                "width", "height",     "radius",     "strokeWidth",  "size",   "maskX",
                                "maskY", "maskScaleX", "maskScaleY", "maskRotation", "fillR",  "fillG",
                                "fillB", "fillA"};
  return names[static_cast<int>(prop)];
}

TimerHandle Scheduler::startTimer(double now, double delay, std::function<void()> listener, int iterations) {
  auto t = std::make_shared<TimerState>();
  t->delay = std::max(0.0, delay);
  // Zero counts as one firing; a negative count never meets the finish test in step and repeats
  // until cancelled.
  t->iterations = iterations == 0 ? 1 : iterations;
  t->due = now + t->delay;
  t->listener = std::move(listener);
  timers_.push_back(t);
  return t;
}

TweenHandle Scheduler::startTween(double now, const DisplayObjectPtr& target, TweenParams params) {
  auto t = std::make_shared<TweenState>();
  t->target = target;
  t->params = std::move(params);
  t->startMs = now + std::max(0.0, t->params.delay);
  if (!target) {
    // A null target still yields a usable handle, but one already finished: its completion never
    // runs and the next step removes it.
    t->finished = true;
    t->release();
  }
  tweens_.push_back(t);
  return t;
}

TweenHandle Scheduler::startCustomTween(double now, std::function<void(double)> apply, TweenParams params) {
  auto t = std::make_shared<TweenState>();
  t->custom = std::move(apply);
  t->hasCustom = true;
  t->params = std::move(params);
  t->startMs = now + std::max(0.0, t->params.delay);
  tweens_.push_back(t);
  return t;
}

void Scheduler::advanceTween(TweenState& tw, double now) {
  if (now + kTimeEpsilon < tw.startMs) return;
  DisplayObjectPtr target;
  if (!tw.hasCustom) {
    target = tw.target.lock();
    if (!target) {
      tw.finished = true;
      tw.release();
      return;
    }
  }
  if (!tw.begun) {
    tw.begun = true;
    if (target) {
      tw.from.clear();
      // Start values are read at the first step after the delay, so changes made during the delay
      // count. The list stays parallel to the end values.
      for (const auto& p : tw.params.to) tw.from.push_back(getProp(*target, p.prop));
    }
  }
  // With start 100 and time 400, now = 200 gives t = 0.25; inQuad makes k = 0.0625, and a move
  // from 10 to 90 stands at 15. A time of zero or less completes at once.
  double t = tw.params.time <= 0 ? 1.0 : (now + kTimeEpsilon - tw.startMs) / tw.params.time;
  double k = ease(tw.params.easing, std::min(1.0, t));
  if (t >= 1) k = 1;
  if (target) {
    for (size_t i = 0; i < tw.params.to.size(); ++i) {
      const auto& p = tw.params.to[i];
      setProp(*target, p.prop, tw.from[i] + (p.value - tw.from[i]) * k);
    }
  } else if (tw.custom) {
    tw.custom(k);
  }
  if (t >= 1) {
    // Set before the completion runs, so the callback finds the tween ended and the end values in
    // place.
    tw.finished = true;
    // The callback may start tweens and grow the list; it runs from its own copy.
    auto done = std::move(tw.params.onComplete);
    tw.release();
    if (done) guarded(done);
  }
}

void Scheduler::guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    // With no hook set, the exception leaves step and the rest of that step is skipped.
    if (!onError) throw;
    onError(e.what());
  }
}

void Scheduler::step(double now) {
  // Only what existed when the step began runs in it; anything started by a listener waits.
  size_t timerCount = timers_.size();
  for (size_t i = 0; i < timerCount; ++i) {
    // A copy of the handle, because a listener that starts a timer can make the vector reallocate.
    TimerHandle t = timers_[i];
    if (!t->active() || now + kTimeEpsilon < t->due) continue;
    ++t->count;
    // The next due time builds on the last one, so late frames cause no drift: delay 100, due at
    // 100 and fired at 116, is due next at 200.
    if (t->iterations > 0 && t->count >= t->iterations) t->finished = true;
    else t->due = t->delay > 0 ? t->due + t->delay : now + 1e-6;  // a zero delay fires once a frame
    if (t->listener) {
      // From a copy: the listener may cancel its own timer, which lets go of the original.
      auto fn = t->finished ? std::move(t->listener) : t->listener;
      // A moved-from std::function has an unspecified value, so it is emptied explicitly.
      if (t->finished) t->listener = nullptr;
      guarded(fn);
    }
  }
  size_t tweenCount = tweens_.size();
  for (size_t i = 0; i < tweenCount; ++i) {
    TweenHandle tw = tweens_[i];
    if (!tw->active()) continue;
    // Paused tweens skip advanceTween, where a lost target is normally noticed, so that check is
    // repeated for them here.
    if (!tw->paused) advanceTween(*tw, now);
    else if (!tw->hasCustom && tw->target.expired()) tw->finished = true, tw->release();
  }
  // Erasing waits until both loops are done, so their indexes stay valid.
  std::erase_if(timers_, [](const TimerHandle& t) { return !t->active(); });
  std::erase_if(tweens_, [](const TweenHandle& t) { return !t->active(); });
}

void Scheduler::cancelAll() {
  // Cancelled before clearing, so handles held elsewhere read as inactive and free their
  // callbacks.
  for (auto& t : timers_) t->cancel();
  for (auto& t : tweens_) t->cancel();
  timers_.clear();
  tweens_.clear();
}

namespace {
bool isUnder(const DisplayObject* object, const DisplayObject& root) {
  for (; object; object = object->parent()) {
    if (object == &root) return true;
  }
  return false;
}
}  // namespace

void Scheduler::pauseTweensUnder(const DisplayObject& root, double now) {
  for (auto& tw : tweens_) {
    // An already paused tween keeps its first pause time; a custom one has no object to look up in
    // the tree.
    if (!tw->active() || tw->paused || tw->hasCustom) continue;
    auto target = tw->target.lock();
    if (!target || !isUnder(target.get(), root)) continue;
    tw->paused = true;
    tw->pausedAt = now;
  }
}

void Scheduler::resumeTweensUnder(const DisplayObject& root, double now) {
  for (auto& tw : tweens_) {
    if (!tw->paused) continue;
    auto target = tw->target.lock();
    // A tween whose target is gone is resumed too, and the next step ends it.
    if (target && !isUnder(target.get(), root)) continue;
    tw->paused = false;
    // Started at 100, paused at 300 and resumed at 1000, the start becomes 800, so 200 ms have
    // still elapsed. A remaining delay is preserved the same way.
    tw->startMs += std::max(0.0, now - tw->pausedAt);
  }
}

size_t Scheduler::runningTimers() const {
  // Cancelled entries stay listed until the next step, so the list's size would count too many.
  return std::count_if(timers_.begin(), timers_.end(), [](const TimerHandle& t) { return t->active(); });
}

size_t Scheduler::runningTweens() const {
  return std::count_if(tweens_.begin(), tweens_.end(), [](const TweenHandle& t) { return t->active() && !t->paused; });
}

}  // namespace engine

namespace engine {

// Scans the whole list, since timers are kept in order of creation, not of due time.
std::optional<double> Scheduler::nextTimerDue() const {
  std::optional<double> next;
  for (const auto& t : timers_) {
    if (t->active() && (!next || t->due < *next)) next = t->due;
  }
  return next;
}

}  // namespace engine
