// The AppLovin network through the engine's advertising plug-in. Every plug-in event is reported
// to analytics; for rewarded videos an error fails the request and "playbackEnded" completes it.
// The SDK key comes from the product settings and is never logged.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/clock.h"
#include "engine/anim/scheduler.h"
#include "engine/platform/adPlugin.h"
#include "engine/platform/outbox.h"
#include "shell/ads/adProvider.h"
#include "shell/productConfig.h"
#include "shell/utils.h"

namespace shell {

class AdManager;

class ProviderApplovin final : public AdProvider {
 public:
  static constexpr const char* kName = "applovin";

  // Without a plug-in the outbox plug-in is used; it writes to `outbox` and answers through a
  // timer of `scheduler` on `clock` (the runtime's). `ads` receives the plug-in's events.
  ProviderApplovin(const Utils& utils, const ProjectInfo& projectInfo, engine::Clock& clock,
                   engine::Scheduler& scheduler, engine::Outbox& outbox, AdManager& ads,
                   std::unique_ptr<engine::AdPlugin> plugin = nullptr);
  ~ProviderApplovin() override;

  void init() override;
  void load(const std::string& adKind, const std::string& placement) override;
  bool isLoaded(const std::string& adKind, const std::string& placement) override;
  void show(const std::string& adKind, const std::string& placement) override;

  const std::string& currentPlacement() const { return placement_; }
  // The plug-in's event listener.
  void onPluginEvent(const engine::AdEvent& event);

 private:
  const Utils& utils_;
  const ProjectInfo& projectInfo_;
  AdManager& ads_;
  std::unique_ptr<engine::AdPlugin> plugin_;
  std::string placement_ = "general";
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell
