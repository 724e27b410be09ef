// The registry through which every timer and tween is started under a name, so that a screen
// change can cancel whatever the old screen left running. Exempt ones are not recorded. A tween
// is recorded only when it has a completion callback. Records stay until the list is cleared,
// also after their timer fired or their tween ended; names are labels, not keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/clock.h"
#include "engine/anim/scheduler.h"
#include "shell/gameApi/registryRecords.h"

namespace shell {

class Utils;

class TntManager {
 public:
  TntManager(engine::Clock& clock, engine::Scheduler& scheduler, Utils& utils)
      : clock_(clock), scheduler_(scheduler), utils_(utils) {}

  // iterations: 1 = once, n = n times, −1 = until cancelled. An empty name gets the default
  // name: the current time in whole seconds, "_" and the listener's text form.
  TimerRecordPtr newTimer(std::string name, double delay, std::function<void()> listener, int iterations = 1,
                          bool exempt = false);
  TransitionRecordPtr newTransition(std::string name, const engine::DisplayObjectPtr& target,
                                    engine::TweenParams params, bool exempt = false);

  // Holds every tween under `root` still where it stands (registered or not) until it is resumed;
  // tweens started meanwhile run.
  void pauseTransitionsUnder(const engine::DisplayObject& root) { scheduler_.pauseTweensUnder(root, clock_.ms()); }
  void resumeTransitionsUnder(const engine::DisplayObject& root) { scheduler_.resumeTweensUnder(root, clock_.ms()); }

  void cancelTimer(const TimerRecordPtr& record);
  void cancelTransition(const TransitionRecordPtr& record);
  void cancelAllTimers();
  void cancelAllTransitions();
  void clearAllTimers();
  void clearAllTransitions();
  void clearAllTimersAndTransitions();

  const std::vector<TimerRecordPtr>& timers() const { return timers_; }
  const std::vector<TransitionRecordPtr>& transitions() const { return transitions_; }

 private:
  engine::Clock& clock_;
  engine::Scheduler& scheduler_;
  Utils& utils_;
  std::vector<TimerRecordPtr> timers_;
  std::vector<TransitionRecordPtr> transitions_;
  // Numbers the records made without a name, so that their default names differ and are the
  // same in every run.
  uint64_t unnamed_ = 0;
};

}  // namespace shell
