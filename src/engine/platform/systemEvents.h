// Application suspend and resume, and unhandled errors (an exception that escaped a listener and
// was caught at the dispatch boundary). Listeners are called in the order they were added.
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

  bool hasErrorListeners() const { return !error_.empty(); }

  void suspend() { for (auto fn : suspend_) fn(); }
  void resume() { for (auto fn : resume_) fn(); }
  void unhandledError(const std::string& message) { for (auto fn : error_) fn(message); }

 private:
  std::vector<Listener> suspend_, resume_;
  std::vector<ErrorListener> error_;
};

}  // namespace engine
