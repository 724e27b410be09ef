#include "shell/ads/provider_applovin.h"

#include "shell/ads/adManager.h"
#include "shell/shell.h"

namespace shell {

ProviderApplovin::ProviderApplovin(Shell& shell, std::unique_ptr<engine::AdPlugin> plugin)
    : shell_(shell), plugin_(std::move(plugin)) {
  if (!plugin_) {
    engine::Runtime* rt = &shell_.runtime;
    // The plug-in answers on a later frame, through a plain engine timer: a screen change must
    // not swallow the network's answer.
    plugin_ = std::make_unique<engine::OutboxAdPlugin>(*shell_.outbox, "plugin.applovin",
                                                       [rt](std::function<void()> fn) { rt->timer(0, std::move(fn)); });
  }
}

ProviderApplovin::~ProviderApplovin() = default;

void ProviderApplovin::init() {
  nlohmann::json params = {{"sdkKey", shell_.product.projectInfo.applovinSdkKey}};
  if (!shell_.utils->isRelaseBuild()) {
    params["verboseLogging"] = true;
    params["testMode"] = true;
  }
  std::weak_ptr<bool> alive = alive_;
  plugin_->init(
      [this, alive](const engine::AdEvent& e) {
        if (alive.lock()) onPluginEvent(e);
      },
      params);
}

void ProviderApplovin::load(const std::string& adKind, const std::string&) { plugin_->load(adKind); }

bool ProviderApplovin::isLoaded(const std::string& adKind, const std::string&) { return plugin_->isLoaded(adKind); }

void ProviderApplovin::show(const std::string& adKind, const std::string& placement) {
  placement_ = placement.empty() ? "general" : placement;
  plugin_->show(adKind);
}

void ProviderApplovin::onPluginEvent(const engine::AdEvent& e) {
  shell_.adManager->trackAdEvent(e.type, kName, placement_, e.phase);
  if (e.type != AdManager::kRewardedVideo) return;
  if (e.isError) {
    shell_.adManager->rewardedEvent(kName, placement_, "error", e.raw);
  } else if (e.phase == "playbackEnded") {
    shell_.adManager->rewardedEvent(kName, placement_, "watched", e.raw);
  }
}

}  // namespace shell
