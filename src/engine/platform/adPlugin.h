// The advertising plug-in as the ad provider drives it: init with an event listener and
// parameters, then load / isLoaded / show by ad kind. Events carry a type, a phase and whether
// they are an error.
//
// No ad network is reachable from a desktop: the outbox plug-in writes every call to the outbox
// and answers every load with an error event (delivered later through `defer`, as a network's
// answer would be), so nothing ever loads.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/outbox.h"

namespace engine {

struct AdEvent {
  std::string type;   // "rewardedVideo", ...
  std::string phase;  // "loaded", "playbackEnded", "failed", ...
  bool isError = false;
  nlohmann::json raw;  // everything the plug-in sent
};

class AdPlugin {
 public:
  using Listener = std::function<void(const AdEvent&)>;
  virtual ~AdPlugin() = default;
  // `params` may hold secrets (the SDK key): implementations never write or log them.
  virtual void init(Listener listener, const nlohmann::json& params) = 0;
  virtual void load(const std::string& adKind) = 0;
  virtual bool isLoaded(const std::string& adKind) = 0;
  virtual void show(const std::string& adKind) = 0;
};

class OutboxAdPlugin final : public AdPlugin {
 public:
  // `defer` runs a function later on the engine thread (the next frame).
  OutboxAdPlugin(Outbox& outbox, std::string pluginName, std::function<void(std::function<void()>)> defer)
      : outbox_(outbox), name_(std::move(pluginName)), defer_(std::move(defer)) {}

  // Parameter names whose values are secrets and reach the outbox redacted.
  static bool isSecretParam(const std::string& key) { return key == "sdkKey"; }

  void init(Listener listener, const nlohmann::json& params) override;
  void load(const std::string& adKind) override;
  bool isLoaded(const std::string& adKind) override;
  void show(const std::string& adKind) override;

 private:
  Outbox& outbox_;
  std::string name_;
  std::function<void(std::function<void()>)> defer_;
  std::shared_ptr<Listener> listener_ = std::make_shared<Listener>();
};

}  // namespace engine
