// Reports errors that escaped a listener (the engine's unhandled-error event) through analytics.
// The engine has already caught them; the application goes on.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/systemEvents.h"

namespace shell {

class AnalyticsManager;

class ErrorTrackingManager {
 public:
  explicit ErrorTrackingManager(engine::SystemEvents& events) : events_(events) {}
  // Registers the handler once. The analytics fan-out is made after this manager and starts it
  // from its own init, handing itself over as the channel the errors are reported through.
  void init(AnalyticsManager& analytics);
  // The reported text: message (or "none"), "\n \n", "STACK TRACE", "\n", stack trace (or "none").
  static std::string errorText(const std::optional<std::string>& message, const std::optional<std::string>& stack);

 private:
  engine::SystemEvents& events_;
  bool registered_ = false;
  // The engine keeps its listeners for its own life; they must not reach a manager that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell
