/*
 * Records each plug-in call in the outbox and reports loads as failed to the listener given to
 * init.
 */
#include "engine/platform/adPlugin.h"

namespace engine {

void OutboxAdPlugin::init(Listener listener, const nlohmann::json& params) {
  *listener_ = std::move(listener);
  // Parameters that are not an object are recorded as an empty one. Secret string values pass
  // through Outbox::redact first.
  nlohmann::json shown = nlohmann::json::object();
  if (params.is_object()) {
    for (const auto& [key, value] : params.items()) {
      shown[key] =
          (isSecretParam(key) && value.is_string()) ? nlohmann::json(Outbox::redact(value.get<std::string>())) : value;
    }
  }
  outbox_.append(name_, "init", nlohmann::json::array({shown}));
}

void OutboxAdPlugin::load(const std::string& adKind) {
  outbox_.append(name_, "load", nlohmann::json::array({adKind}));
  // No network: the load fails. The answer comes later, never inside the caller's call.
  std::weak_ptr<Listener> weak = listener_;
  // The answer holds the listener weakly: if the plug-in is gone by then, nothing happens. It
  // reads the listener on delivery, so one set by a later init gets the event.
  auto answer = [weak, adKind] {
    auto listener = weak.lock();
    if (!listener || !*listener) return;
    AdEvent ev{
        adKind, "failed", true, {{"type", adKind}, {"phase", "failed"}, {"isError", true}, {"response", "no network"}}};
    (*listener)(ev);
  };
  if (defer_) {
    defer_(answer);
  } else {
    answer();
  }
}

bool OutboxAdPlugin::isLoaded(const std::string& adKind) {
  outbox_.append(name_, "isLoaded", nlohmann::json::array({adKind}));
  return false;
}

void OutboxAdPlugin::show(const std::string& adKind) { outbox_.append(name_, "show", nlohmann::json::array({adKind})); }

}  // namespace engine
