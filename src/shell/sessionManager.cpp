#include "shell/sessionManager.h"

#include <cmath>

#include "shell/userInfo.h"
#include "shell/utils.h"

namespace shell {

namespace {
constexpr const char* kChannel = "sessionManager";
}

SessionManager::SessionManager(engine::Clock& clock, engine::SystemEvents& systemEvents, Utils& utils,
                               UserInfo& userInfo)
    : clock_(clock),
      systemEvents_(systemEvents),
      utils_(utils),
      userInfo_(userInfo),
      lastSuspend_(clock.wallSeconds()) {}

SessionManager::~SessionManager() { *alive_ = false; }

double SessionManager::threshold() const { return utils_.isSimulator() ? 0.001 : 300.0; }

void SessionManager::init() {
  beginSession();
  if (listening_) return;
  listening_ = true;
  std::weak_ptr<bool> alive = alive_;
  systemEvents_.onSuspend([this, alive] {
    if (auto a = alive.lock(); a && *a) onSuspend();
  });
  systemEvents_.onResume([this, alive] {
    if (auto a = alive.lock(); a && *a) onResume();
  });
}

void SessionManager::beginSession() {
  ++sessionNumber_;
  utils_.log(kChannel, "newSession", sessionNumber_);
  session_ = Session{};
  session_.sessionStarted = clock_.wallSecondsWhole();
  session_.sessionsAmount = sessionNumber_;
  userInfo_.increment("sessions");
}

void SessionManager::addResumeFunction(const std::string& name, std::function<void()> fn) {
  resumeFunctions_[name] = std::move(fn);
}

std::string SessionManager::sessionDataKey(const std::optional<DataKey>& category,
                                           const std::optional<DataKey>& field) {
  return (category ? category->text : std::string("general")) + "_" + (field ? field->text : std::string("genral"));
}

std::optional<double> SessionManager::getSessionData(const std::optional<DataKey>& category,
                                                     const std::optional<DataKey>& field) const {
  auto it = session_.sessionEvents.find(sessionDataKey(category, field));
  if (it == session_.sessionEvents.end()) return std::nullopt;
  return it->second;
}

void SessionManager::setSessionData(const std::optional<DataKey>& category, const std::optional<DataKey>& field,
                                    double value) {
  session_.sessionEvents[sessionDataKey(category, field)] = value;
}

void SessionManager::incrementSessionData(const std::optional<DataKey>& category, const std::optional<DataKey>& field,
                                          std::optional<double> amount) {
  double by = amount && std::isfinite(*amount) ? *amount : 1;
  session_.sessionEvents[sessionDataKey(category, field)] += by;  // 0 when absent
}

void SessionManager::trackSessionData() {
  for (const auto& [key, count] : session_.sessionEvents) {
    if (trackEvent) trackEvent("sessionData", key, count, true);
    else utils_.log(kChannel, "sessionData", key, count);
  }
}

int64_t SessionManager::getCurrentSessionLength() const {
  return static_cast<int64_t>(std::floor(clock_.wallSeconds() - static_cast<double>(session_.sessionStarted)));
}

void SessionManager::onSuspend() {
  lastSuspend_ = clock_.wallSeconds();
  utils_.log(kChannel, "onSuspend");
  trackSessionData();
}

void SessionManager::onResume() {
  // A clock set back gives a negative difference: the session goes on.
  if (clock_.wallSeconds() - lastSuspend_ <= threshold()) return;
  utils_.log(kChannel, "onResume");
  beginSession();
  // A resume function may register another; run the ones registered now.
  auto functions = resumeFunctions_;
  for (auto& [name, fn] : functions) {
    if (fn) fn();
  }
}

}  // namespace shell
