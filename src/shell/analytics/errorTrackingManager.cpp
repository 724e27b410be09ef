#include "shell/analytics/errorTrackingManager.h"

#include "shell/analytics/analyticsManager.h"

namespace shell {

std::string ErrorTrackingManager::errorText(const std::optional<std::string>& message,
                                            const std::optional<std::string>& stack) {
  std::string m = message && !message->empty() ? *message : "none";
  std::string s = stack && !stack->empty() ? *stack : "none";
  return m + "\n \nSTACK TRACE\n" + s;
}

void ErrorTrackingManager::init(AnalyticsManager& analytics) {
  if (registered_) return;
  registered_ = true;
  std::weak_ptr<bool> alive = alive_;
  // The fan-out lives as long as this manager (the shell made both and drops this one last).
  AnalyticsManager* fanOut = &analytics;
  events_.onUnhandledError([alive, fanOut](const std::string& message) {
    if (!alive.lock()) return;
    // C++ exceptions carry no stack trace.
    fanOut->trackError(errorText(message, std::nullopt));
  });
}

}  // namespace shell
