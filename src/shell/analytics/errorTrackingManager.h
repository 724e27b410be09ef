// Reports errors that escaped a listener (the engine's unhandled-error event) through analytics.
// The engine has already caught them; the application goes on.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace shell {

class Shell;

class ErrorTrackingManager {
 public:
  explicit ErrorTrackingManager(Shell& shell) : shell_(shell) {}
  // Registers the handler once.
  void init();
  // The reported text: message (or "none"), "\n \n", "STACK TRACE", "\n", stack trace (or "none").
  static std::string errorText(const std::optional<std::string>& message, const std::optional<std::string>& stack);

 private:
  Shell& shell_;
  bool registered_ = false;
  // The engine keeps its listeners for its own life; they must not reach a manager that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell
