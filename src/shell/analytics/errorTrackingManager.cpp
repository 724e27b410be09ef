#include "shell/analytics/errorTrackingManager.h"

#include "shell/analytics/analyticsManager.h"
#include "shell/shell.h"

namespace shell {

std::string ErrorTrackingManager::errorText(const std::optional<std::string>& message,
                                            const std::optional<std::string>& stack) {
  std::string m = message && !message->empty() ? *message : "none";
  std::string s = stack && !stack->empty() ? *stack : "none";
  return m + "\n \nSTACK TRACE\n" + s;
}

void ErrorTrackingManager::init() {
  if (registered_) return;
  registered_ = true;
  std::weak_ptr<bool> alive = alive_;
  Shell* shell = &shell_;
  shell_.runtime.systemEvents().onUnhandledError([alive, shell](const std::string& message) {
    if (!alive.lock()) return;
    // C++ exceptions carry no stack trace.
    if (shell->analyticsManager) shell->analyticsManager->trackError(errorText(message, std::nullopt));
  });
}

}  // namespace shell
