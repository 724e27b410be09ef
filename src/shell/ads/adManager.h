// The ad provider core: picks the provider of each ad kind (the test provider in the simulator,
// otherwise the product's adProviders), forwards load / isLoaded / show to it, and routes the
// providers' outcomes to the rewarded video manager.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/clock.h"
#include "engine/anim/scheduler.h"
#include "engine/platform/outbox.h"
#include "engine/platform/random.h"
#include "shell/ads/adProvider.h"
#include "shell/analytics/analyticsManager.h"
#include "shell/productConfig.h"
#include "shell/tntManager.h"
#include "shell/utils.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class RewardedVideoManager;

class AdManager {
 public:
  static constexpr const char* kRewardedVideo = "rewardedVideo";

  // The clock, scheduler and random generator (the runtime's), registry, outbox, touch blocker and
  // layout are what the providers it makes use.
  AdManager(Utils& utils, const ProductConfig& product, engine::Clock& clock, engine::Scheduler& scheduler,
            engine::Random& random, TntManager& tnt, engine::Outbox& outbox, UxUtils& uxUtils,
            const VisualUtils& visualUtils, AnalyticsManager& analytics);
  ~AdManager();

  // Loads every provider that is to be used and initialises it.
  void init();
  // Where rewarded-video outcomes go. The rewarded video manager is made after this core (it
  // loads and shows through it) and is attached then; until it is, outcomes are only logged.
  void routeRewardedOutcomesTo(RewardedVideoManager& rewardedVideos) { rewardedVideos_ = &rewardedVideos; }

  struct ProviderRef {
    AdProvider* provider = nullptr;
    std::string name;
  };
  ProviderRef getProvider(const std::string& adKind) const;
  AdProvider* providerNamed(const std::string& name) const;

  void loadRewardedVideo(const std::string& placement);
  bool isRewardedVideoLoaded(const std::string& placement);
  void showRewardedVideo(const std::string& placement);

  // An outcome from a provider: "watched" completes, every other status fails.
  void rewardedEvent(const std::string& provider, const std::string& placement, const std::string& status,
                     const nlohmann::json& rawEvent = nullptr);
  // Every plug-in event, to analytics. Absent parts are reported as "nil".
  void trackAdEvent(const std::optional<std::string>& adType, const std::optional<std::string>& provider,
                    const std::optional<std::string>& placement, const std::optional<std::string>& phase);

 private:
  std::unique_ptr<AdProvider> makeProvider(const std::string& name);

  Utils& utils_;
  const ProductConfig& product_;
  engine::Clock& clock_;
  engine::Scheduler& scheduler_;
  engine::Random& random_;
  TntManager& tnt_;
  engine::Outbox& outbox_;
  UxUtils& uxUtils_;
  const VisualUtils& visualUtils_;
  AnalyticsManager& analytics_;
  RewardedVideoManager* rewardedVideos_ = nullptr;  // see routeRewardedOutcomesTo
  std::map<std::string, std::unique_ptr<AdProvider>> providers_;
};

}  // namespace shell
