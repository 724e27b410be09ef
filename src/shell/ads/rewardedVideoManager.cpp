#include "shell/ads/rewardedVideoManager.h"

#include "shell/ads/adManager.h"
#include "shell/shell.h"

namespace shell {

namespace {
constexpr const char* kChannel = "rewardedVideo";
constexpr const char* kLoaderName = "showRewardedWithLoader";
std::string rawText(const nlohmann::json& raw) { return raw.is_null() ? "nil" : raw.dump(); }
}  // namespace

void RewardedVideoManager::preload(const std::string& placement) { shell_.adManager->loadRewardedVideo(placement); }

bool RewardedVideoManager::isLoaded(const std::string& placement) {
  return shell_.adManager->isRewardedVideoLoaded(placement);
}

void RewardedVideoManager::beginRequest(Callback onComplete, Callback onFailed, Callback onSkipped) {
  onComplete_ = std::move(onComplete);
  onFailed_ = std::move(onFailed);
  onSkipped_ = std::move(onSkipped);
  shell_.userInfo->increment("rewardedStarted");
  AnalyticsEvent e;
  e.category = "ads_af";
  e.name = "rewardedvideo_started";
  e.token = "rewardedvideo_started";
  shell_.analyticsManager->trackEvent(e);
}

void RewardedVideoManager::clearCallbacks() {
  onComplete_ = nullptr;
  onFailed_ = nullptr;
  onSkipped_ = nullptr;
}

void RewardedVideoManager::show(const std::string& placement, Callback onComplete, Callback onFailed,
                                Callback onSkipped) {
  beginRequest(std::move(onComplete), std::move(onFailed), std::move(onSkipped));
  shell_.adManager->showRewardedVideo(placement);
}

void RewardedVideoManager::showRewardedWithLoader(const std::string& placement, Callback onComplete, Callback onFailed,
                                                  Callback onSkipped, bool preloadFirst) {
  shell_.uxUtils->showLoader(kLoaderName);
  beginRequest(std::move(onComplete), std::move(onFailed), std::move(onSkipped));
  if (preloadFirst) preload(placement);
  // A loader still trying for an older request stops: only the newest request is answered.
  shell_.tntManager->cancelTimer(tryTimer_);
  tries_ = 0;
  tryTimer_ = shell_.tntManager->newTimer("tryTimer", kLoaderStepMs, [this, placement] { tryShow(placement); },
                                          kLoaderTries, true);
  tryShow(placement);
}

void RewardedVideoManager::tryShow(const std::string& placement) {
  ++tries_;
  if (isLoaded(placement)) {
    shell_.tntManager->cancelTimer(tryTimer_);
    shell_.uxUtils->hideLoader(kLoaderName);
    shell_.adManager->showRewardedVideo(placement);
  } else if (tries_ >= kLoaderTries) {
    shell_.tntManager->cancelTimer(tryTimer_);
    shell_.uxUtils->hideLoader(kLoaderName);
    shell_.uxUtils->showStatus(shell_.lang->get("ads_rewardedVideoErrorText"));
    onFailed("customLoader", placement, "customLoaderFoundNoAd");
  }
}

void RewardedVideoManager::onComplete(const std::string& provider, const std::string& placement,
                                      const std::string& status, const nlohmann::json& rawEvent) {
  (void)provider;
  shell_.log(kChannel, "onComplete!", placement, status, rawText(rawEvent));
  Callback cb = onComplete_;
  clearCallbacks();
  if (cb) cb(placement, status, rawEvent);
  shell_.userInfo->increment("rewardedWatched");
  double total = Data::clampNumber(shell_.userInfo->getNumber("rewardedWatched").value_or(0), 0, Data::kMaxStoredCount);
  auto& analytics = *shell_.analyticsManager;
  analytics.trackEvent({.category = "rewardedVideo", .name = "onComplete", .value = Value(placement)});
  analytics.trackEvent({.category = "rewardedVideo", .name = "onComplete_total", .value = Value(total)});
  analytics.trackEvent({.category = "ads_af", .name = "rewardedvideo_watched", .token = "rewardedvideo_watched"});
  analytics.trackEvent({.category = "ads_af", .name = "ad_viewed", .token = "ad_viewed"});
}

void RewardedVideoManager::onFailed(const std::string& provider, const std::string& placement,
                                    const std::string& status, const nlohmann::json& rawEvent) {
  (void)provider;
  shell_.log(kChannel, "onFailed!", placement, status, rawText(rawEvent));
  Callback cb = onFailed_;
  clearCallbacks();
  if (cb) cb(placement, status, rawEvent);
  auto& analytics = *shell_.analyticsManager;
  analytics.trackEvent({.category = "rewardedVideo", .name = "onFailed", .value = Value(placement)});
  analytics.trackEvent({.category = "rewardedVideo", .name = "onFailedEvent", .value = Value(status)});
}

void RewardedVideoManager::onSkipped(const std::string& provider, const std::string& placement,
                                     const std::string& status, const nlohmann::json& rawEvent) {
  (void)provider;
  shell_.log(kChannel, "onSkipped!", placement, status, rawText(rawEvent));
  Callback cb = onSkipped_;
  clearCallbacks();
  if (cb) cb(placement, status, rawEvent);
  shell_.analyticsManager->trackEvent({.category = "rewardedVideo", .name = "onSkipped", .value = Value(placement)});
}

}  // namespace shell
