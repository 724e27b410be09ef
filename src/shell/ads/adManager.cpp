/*
 * Chooses which ad provider serves a kind of ad and passes rewarded video calls on to it. init
 * creates the providers and must run first, since until then lookups find none and loads and shows
 * do nothing. Results come back through rewardedEvent, which hands them to the rewarded video
 * manager, if one is set.
 */
#include "shell/ads/adManager.h"

#include "shell/ads/provider_applovin.h"
#include "shell/ads/provider_testads.h"
#include "shell/ads/rewardedVideoManager.h"

namespace shell {

AdManager::AdManager(Utils& utils, const ProductConfig& product, engine::Clock& clock, engine::Scheduler& scheduler,
                     engine::Random& random, TntManager& tnt, engine::Outbox& outbox, UxUtils& uxUtils,
                     const VisualUtils& visualUtils, AnalyticsManager& analytics)
    : utils_(utils),
      product_(product),
      clock_(clock),
      scheduler_(scheduler),
      random_(random),
      tnt_(tnt),
      outbox_(outbox),
      uxUtils_(uxUtils),
      visualUtils_(visualUtils),
      analytics_(analytics) {}
AdManager::~AdManager() = default;

// Returns null for an unknown name, which init logs and skips. Each provider gets a reference to
// this manager, so it must not outlive it.
std::unique_ptr<AdProvider> AdManager::makeProvider(const std::string& name) {
  if (name == "testads")
    return std::make_unique<ProviderTestads>(utils_, clock_, scheduler_, random_, tnt_, uxUtils_, visualUtils_, *this);
  if (name == "applovin")
    return std::make_unique<ProviderApplovin>(utils_, product_.projectInfo, clock_, scheduler_, outbox_, *this);
  return nullptr;
}

void AdManager::init() {
  utils_.log("ads", "init!");
  std::vector<std::string> names;
  // The simulator uses the test provider alone, whatever the product configures; getProvider makes
  // the same choice, and the two must stay in step.
  if (utils_.isSimulator()) {
    names.push_back("testads");
  } else {
    for (const auto& [kind, name] : product_.cfg.adProviders) names.push_back(name);
  }
  for (const auto& name : names) {
    // Several ad kinds may name the same provider; it is created and initialised once.
    if (providers_.count(name)) continue;
    auto provider = makeProvider(name);
    if (!provider) {
      utils_.log("ads", "unknown provider", name);
      continue;
    }
    // The raw pointer is taken first because the move empties the unique_ptr. The provider is
    // already in the map when its init runs, so a lookup made from there finds it.
    AdProvider* p = provider.get();
    providers_[name] = std::move(provider);
    p->init();
  }
}

AdProvider* AdManager::providerNamed(const std::string& name) const {
  auto it = providers_.find(name);
  return it == providers_.end() ? nullptr : it->second.get();
}

// An ad kind without configuration gives an empty ref. A configured name whose provider couldn't
// be made gives a null provider with the name still filled in, so callers test the provider.
AdManager::ProviderRef AdManager::getProvider(const std::string& adKind) const {
  if (utils_.isSimulator()) return {providerNamed("testads"), "testads"};
  auto it = product_.cfg.adProviders.find(adKind);
  if (it == product_.cfg.adProviders.end()) return {};
  return {providerNamed(it->second), it->second};
}

void AdManager::loadRewardedVideo(const std::string& placement) {
  if (auto ref = getProvider(kRewardedVideo); ref.provider) ref.provider->load(kRewardedVideo, placement);
}

// False also when no provider serves rewarded videos, so the caller can't tell that from a video
// not loaded yet.
bool AdManager::isRewardedVideoLoaded(const std::string& placement) {
  auto ref = getProvider(kRewardedVideo);
  return ref.provider && ref.provider->isLoaded(kRewardedVideo, placement);
}

void AdManager::showRewardedVideo(const std::string& placement) {
  if (auto ref = getProvider(kRewardedVideo); ref.provider) ref.provider->show(kRewardedVideo, placement);
}

void AdManager::rewardedEvent(const std::string& provider, const std::string& placement, const std::string& status,
                              const nlohmann::json& rawEvent) {
  utils_.log("ads", "rewarded event", provider, placement, status, rawEvent.is_null() ? "nil" : rawEvent.dump());
  if (!rewardedVideos_) return;
  // Only "watched" counts as completed; every other status, even one not known here, is reported
  // as a failure.
  if (status == "watched") {
    rewardedVideos_->onComplete(provider, placement, status, rawEvent);
  } else {
    rewardedVideos_->onFailed(provider, placement, status, rawEvent);
  }
}

void AdManager::trackAdEvent(const std::optional<std::string>& adType, const std::optional<std::string>& provider,
                             const std::optional<std::string>& placement, const std::optional<std::string>& phase) {
  // Missing parts are written as "nil", so an event is still sent: a rewarded ad without a
  // provider falls under "ads_rewarded_nil" if its type is "rewarded".
  AnalyticsEvent e;
  e.category = "ads_" + adType.value_or("nil") + "_" + provider.value_or("nil");
  e.name = "placement_" + placement.value_or("nil");
  e.value = Value(phase.value_or("nil"));
  analytics_.trackEvent(e);
}

}  // namespace shell
