#include "shell/tntManager.h"

#include <string>

#include "shell/utils.h"

namespace shell {

namespace {
// "<kind>: <n>": the record's number, never its address (logs show it and must be the same in
// every run).
std::string numberedText(const char* kind, uint64_t n) { return std::string(kind) + ": " + std::to_string(n); }
}  // namespace

TimerRecordPtr TntManager::newTimer(std::string name, double delay, std::function<void()> listener, int iterations,
                                    bool exempt) {
  auto record = std::make_shared<TimerRecord>();
  if (name.empty()) {
    name = std::to_string(clock_.wallSecondsWhole()) + "_" + numberedText("function", ++unnamed_);
  }
  record->id = std::move(name);
  record->timer = scheduler_.startTimer(clock_.ms(), delay, std::move(listener), iterations);
  if (!exempt) timers_.push_back(record);
  return record;
}

TransitionRecordPtr TntManager::newTransition(std::string name, const engine::DisplayObjectPtr& target,
                                              engine::TweenParams params, bool exempt) {
  auto record = std::make_shared<TransitionRecord>();
  if (name.empty()) {
    name = std::to_string(clock_.wallSecondsWhole()) + "_" + numberedText("table", ++unnamed_);
  }
  record->id = std::move(name);
  record->target = target;
  bool hasCompletion = static_cast<bool>(params.onComplete);
  record->transition = scheduler_.startTween(clock_.ms(), target, std::move(params));
  if (hasCompletion && !exempt) transitions_.push_back(record);
  return record;
}

void TntManager::cancelTimer(const TimerRecordPtr& record) {
  if (record && record->timer) record->timer->cancel();
}

void TntManager::cancelTransition(const TransitionRecordPtr& record) {
  if (record && record->transition) record->transition->cancel();
}

void TntManager::cancelAllTimers() {
  for (const auto& r : timers_) cancelTimer(r);
  utils_.log("tntManager", "cancelled timers!", timers_.size());
}

void TntManager::cancelAllTransitions() {
  for (const auto& r : transitions_) cancelTransition(r);
  utils_.log("tntManager", "cancelled transitions!", transitions_.size());
}

void TntManager::clearAllTimers() {
  cancelAllTimers();
  timers_.clear();
}

void TntManager::clearAllTransitions() {
  cancelAllTransitions();
  transitions_.clear();
}

void TntManager::clearAllTimersAndTransitions() {
  utils_.log("tntManager", "clear all timers and transitions!");
  clearAllTransitions();
  clearAllTimers();
}

}  // namespace shell
