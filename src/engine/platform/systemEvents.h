// Application suspend and resume, unhandled errors (an exception that escaped a listener and
// was caught at the dispatch boundary), the back key (a phone's back button, Escape on the
// desktop) and a change of the screen's size. Listeners are called in the order they were added.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class SystemEvents {
 public:
  using Listener = std::function<void()>;
  using ErrorListener = std::function<void(const std::string& message)>;

  void onSuspend(Listener fn) { suspend_.push_back(std::move(fn)); }
  void onResume(Listener fn) { resume_.push_back(std::move(fn)); }
  void onUnhandledError(ErrorListener fn) { error_.push_back(std::move(fn)); }
  // A back listener returns true when it acted; later listeners are then not asked.
  void onBack(std::function<bool()> fn) { back_.push_back(std::move(fn)); }
  void onResize(Listener fn) { resize_.push_back(std::move(fn)); }

  bool hasErrorListeners() const { return !error_.empty(); }

  void suspend() {
    for (auto fn : suspend_) fn();
  }
  void resume() {
    for (auto fn : resume_) fn();
  }
  void unhandledError(const std::string& message) {
    for (auto fn : error_) fn(message);
  }
  // True when a listener acted on the back key.
  bool back() {
    for (auto fn : back_) {
      if (fn()) return true;
    }
    return false;
  }
  void resize() {
    for (auto fn : resize_) fn();
  }

 private:
  std::vector<Listener> suspend_, resume_;
  std::vector<ErrorListener> error_;
  std::vector<std::function<bool()>> back_;
  std::vector<Listener> resize_;
};

}  // namespace engine
