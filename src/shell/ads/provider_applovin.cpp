/*
 * Hands load, isLoaded and show to an advertising plug-in by ad kind alone, and turns the
 * plug-in's events into analytics reports and rewarded-video outcomes. The plug-in is not told the
 * placement: show keeps it in placement_, and onPluginEvent attaches the kept value to whatever it
 * reports. The listener is handed over in init, so init has to run before events can arrive here.
 */
#include "shell/ads/provider_applovin.h"

#include "shell/ads/adManager.h"

namespace shell {

ProviderApplovin::ProviderApplovin(const Utils& utils, const ProjectInfo& projectInfo, engine::Clock& clock,
                                   engine::Scheduler& scheduler, engine::Outbox& outbox, AdManager& ads,
                                   std::unique_ptr<engine::AdPlugin> plugin)
    : utils_(utils), projectInfo_(projectInfo), ads_(ads), plugin_(std::move(plugin)) {
  if (!plugin_) {
    engine::Clock* c = &clock;
    engine::Scheduler* s = &scheduler;
    // The plug-in answers on a later frame, through a plain engine timer: a screen change must
    // not swallow the network's answer.
    plugin_ = std::make_unique<engine::OutboxAdPlugin>(
        outbox, "plugin.applovin", [c, s](std::function<void()> fn) { s->startTimer(c->ms(), 0, std::move(fn)); });
  }
}

ProviderApplovin::~ProviderApplovin() = default;

void ProviderApplovin::init() {
  nlohmann::json params = {{"sdkKey", projectInfo_.applovinSdkKey}};
  if (!utils_.isRelaseBuild()) {
    params["verboseLogging"] = true;
    params["testMode"] = true;
  }
  // The listener may outlive this provider. The weak pointer expires with alive_, so a late event
  // is dropped before any member is touched.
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
  ads_.trackAdEvent(e.type, kName, placement_, e.phase);
  if (e.type != AdManager::kRewardedVideo) return;
  // An error fails the request whatever its phase. Phases other than "playbackEnded" go no further
  // than analytics.
  if (e.isError) {
    ads_.rewardedEvent(kName, placement_, "error", e.raw);
  } else if (e.phase == "playbackEnded") {
    ads_.rewardedEvent(kName, placement_, "watched", e.raw);
  }
}

}  // namespace shell
