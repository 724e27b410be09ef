// Play sessions: one begins at start-up and again whenever the application comes back after
// more than the threshold (300 s; 0.001 s in the simulator) in the background. Each session
// counts events by key; the counts are reported at every suspend, and the registered resume
// functions run at every new session after a resume. Kept in memory only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/clock.h"
#include "engine/platform/systemEvents.h"
#include "shell/data.h"

namespace shell {

class UserInfo;
class Utils;

class SessionManager {
 public:
  struct Session {
    int64_t sessionStarted = 0;  // whole seconds since the epoch
    int sessionsAmount = 0;      // the session number at its beginning
    std::map<std::string, double> sessionEvents;
  };

  SessionManager(engine::Clock& clock, engine::SystemEvents& systemEvents, Utils& utils, UserInfo& userInfo);
  ~SessionManager();

  // Begins the first session and listens to the application's suspend and resume.
  void init();

  // Registers a function for every new session after a resume; the same name replaces.
  void addResumeFunction(const std::string& name, std::function<void()> fn);

  // Session data is keyed by category ("general" when absent) + "_" + field ("genral" when absent).
  static std::string sessionDataKey(const std::optional<DataKey>& category, const std::optional<DataKey>& field);
  std::optional<double> getSessionData(const std::optional<DataKey>& category,
                                       const std::optional<DataKey>& field) const;
  void setSessionData(const std::optional<DataKey>& category, const std::optional<DataKey>& field, double value);
  void incrementSessionData(const std::optional<DataKey>& category, const std::optional<DataKey>& field,
                            std::optional<double> amount = std::nullopt);
  // Reports every session event as ("sessionData", key, count, detailed). Counts are kept.
  void trackSessionData();
  // Whole seconds since the current session began.
  int64_t getCurrentSessionLength() const;

  // The application events.
  void onSuspend();
  void onResume();

  double threshold() const;
  int sessionNumber() const { return sessionNumber_; }
  const Session& currentSession() const { return session_; }

  // Session reports go to the analytics manager's trackEvent (category, name, value, detailed).
  // The Shell wires this once the analytics manager exists; until then reports are only logged.
  std::function<void(const std::string& category, const std::string& name, double value, bool detailed)> trackEvent;

 private:
  void beginSession();

  engine::Clock& clock_;
  engine::SystemEvents& systemEvents_;
  Utils& utils_;
  UserInfo& userInfo_;
  int sessionNumber_ = 0;
  Session session_;
  double lastSuspend_;
  std::map<std::string, std::function<void()>> resumeFunctions_;
  bool listening_ = false;
  // The system-event listeners outlive nothing: they check this before touching the manager.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell
