#include "shell/ads/adManager.h"

#include "shell/ads/provider_applovin.h"
#include "shell/ads/provider_testads.h"
#include "shell/ads/rewardedVideoManager.h"
#include "shell/shell.h"

namespace shell {

AdManager::AdManager(Shell& shell) : shell_(shell) {}
AdManager::~AdManager() = default;

std::unique_ptr<AdProvider> AdManager::makeProvider(const std::string& name) {
  if (name == "testads") return std::make_unique<ProviderTestads>(shell_);
  if (name == "applovin") return std::make_unique<ProviderApplovin>(shell_);
  return nullptr;
}

void AdManager::init() {
  shell_.log("ads", "init!");
  std::vector<std::string> names;
  if (shell_.utils->isSimulator()) {
    names.push_back("testads");
  } else {
    for (const auto& [kind, name] : shell_.product.cfg.adProviders) names.push_back(name);
  }
  for (const auto& name : names) {
    if (providers_.count(name)) continue;
    auto provider = makeProvider(name);
    if (!provider) {
      shell_.log("ads", "unknown provider", name);
      continue;
    }
    AdProvider* p = provider.get();
    providers_[name] = std::move(provider);
    p->init();
  }
}

AdProvider* AdManager::providerNamed(const std::string& name) const {
  auto it = providers_.find(name);
  return it == providers_.end() ? nullptr : it->second.get();
}

AdManager::ProviderRef AdManager::getProvider(const std::string& adKind) const {
  if (shell_.utils->isSimulator()) return {providerNamed("testads"), "testads"};
  auto it = shell_.product.cfg.adProviders.find(adKind);
  if (it == shell_.product.cfg.adProviders.end()) return {};
  return {providerNamed(it->second), it->second};
}

void AdManager::loadRewardedVideo(const std::string& placement) {
  if (auto ref = getProvider(kRewardedVideo); ref.provider) ref.provider->load(kRewardedVideo, placement);
}

bool AdManager::isRewardedVideoLoaded(const std::string& placement) {
  auto ref = getProvider(kRewardedVideo);
  return ref.provider && ref.provider->isLoaded(kRewardedVideo, placement);
}

void AdManager::showRewardedVideo(const std::string& placement) {
  if (auto ref = getProvider(kRewardedVideo); ref.provider) ref.provider->show(kRewardedVideo, placement);
}

void AdManager::rewardedEvent(const std::string& provider, const std::string& placement, const std::string& status,
                              const nlohmann::json& rawEvent) {
  shell_.log("ads", "rewarded event", provider, placement, status, rawEvent.is_null() ? "nil" : rawEvent.dump());
  if (!shell_.rewardedVideoManager) return;
  if (status == "watched") {
    shell_.rewardedVideoManager->onComplete(provider, placement, status, rawEvent);
  } else {
    shell_.rewardedVideoManager->onFailed(provider, placement, status, rawEvent);
  }
}

void AdManager::trackAdEvent(const std::optional<std::string>& adType, const std::optional<std::string>& provider,
                             const std::optional<std::string>& placement, const std::optional<std::string>& phase) {
  if (!shell_.analyticsManager) return;
  AnalyticsEvent e;
  e.category = "ads_" + adType.value_or("nil") + "_" + provider.value_or("nil");
  e.name = "placement_" + placement.value_or("nil");
  e.value = Value(phase.value_or("nil"));
  shell_.analyticsManager->trackEvent(e);
}

}  // namespace shell
