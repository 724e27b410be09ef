/*
 * Carries a rewarded-video request to the ad manager and brings the outcome back to the
 * requester's callbacks. Both ways of showing go through beginRequest, which stores the callbacks
 * and counts the start. The outcome methods take their callback, clear all three, run it and then
 * report to analytics. With the loader, tryShow polls until an ad can be shown, or calls onFailed
 * itself when the tries run out. Only one set of callbacks is held, so an outcome goes to the
 * newest request, whatever its placement.
 */
#include "shell/ads/rewardedVideoManager.h"

namespace shell {

namespace {
constexpr const char* kChannel = "rewardedVideo";
constexpr const char* kLoaderName = "showRewardedWithLoader";
std::string rawText(const nlohmann::json& raw) { return raw.is_null() ? "nil" : raw.dump(); }
}  // namespace

void RewardedVideoManager::preload(const std::string& placement) { ads_.loadRewardedVideo(placement); }

bool RewardedVideoManager::isLoaded(const std::string& placement) { return ads_.isRewardedVideoLoaded(placement); }

// Runs before the ad is asked for, so that even an immediate outcome finds its callbacks. Those of
// an unanswered older request are overwritten without being called.
void RewardedVideoManager::beginRequest(Callback onComplete, Callback onFailed, Callback onSkipped) {
  onComplete_ = std::move(onComplete);
  onFailed_ = std::move(onFailed);
  onSkipped_ = std::move(onSkipped);
  userInfo_.increment("rewardedStarted");
  AnalyticsEvent e;
  e.category = "ads_af";
  e.name = "rewardedvideo_started";
  e.token = "rewardedvideo_started";
  analytics_.trackEvent(e);
}

// One outcome settles the whole request, so the two callbacks that were not chosen go as well.
void RewardedVideoManager::clearCallbacks() {
  onComplete_ = nullptr;
  onFailed_ = nullptr;
  onSkipped_ = nullptr;
}

void RewardedVideoManager::show(const std::string& placement, Callback onComplete, Callback onFailed,
                                Callback onSkipped) {
  beginRequest(std::move(onComplete), std::move(onFailed), std::move(onSkipped));
  ads_.showRewardedVideo(placement);
}

void RewardedVideoManager::showRewardedWithLoader(const std::string& placement, Callback onComplete, Callback onFailed,
                                                  Callback onSkipped, bool preloadFirst) {
  uxUtils_.showLoader(kLoaderName);
  beginRequest(std::move(onComplete), std::move(onFailed), std::move(onSkipped));
  if (preloadFirst) preload(placement);
  // A loader still trying for an older request stops: only the newest request is answered.
  tnt_.cancelTimer(tryTimer_);
  tries_ = 0;
  tryTimer_ = tnt_.newTimer(
      "tryTimer", kLoaderStepMs, [this, placement] { tryShow(placement); }, kLoaderTries, true);
  // The first try runs at once, and the timer's runs 1 to 9 are tries 2 to 10. The last try
  // therefore comes at 9 × 500 = 4500 ms and cancels the timer's tenth run. The timer is stored
  // before this call because tryShow may cancel it right away.
  tryShow(placement);
}

void RewardedVideoManager::tryShow(const std::string& placement) {
  ++tries_;
  if (isLoaded(placement)) {
    // Cancelled before showing, so that no later run shows a second ad for the same request.
    tnt_.cancelTimer(tryTimer_);
    uxUtils_.hideLoader(kLoaderName);
    ads_.showRewardedVideo(placement);
  } else if (tries_ >= kLoaderTries) {
    tnt_.cancelTimer(tryTimer_);
    uxUtils_.hideLoader(kLoaderName);
    uxUtils_.showStatus(lang_.get("ads_rewardedVideoErrorText"));
    // No ad was shown, so no provider will report an outcome. The failure is made here, with a
    // null raw event, to answer the requester.
    onFailed("customLoader", placement, "customLoaderFoundNoAd");
  }
}

void RewardedVideoManager::onComplete(const std::string& provider, const std::string& placement,
                                      const std::string& status, const nlohmann::json& rawEvent) {
  (void)provider;
  utils_.log(kChannel, "onComplete!", placement, status, rawText(rawEvent));
  // The callback is copied and the members are cleared before it runs, because it may start a new
  // request. Clearing afterwards would wipe the callbacks of that request.
  Callback cb = onComplete_;
  clearCallbacks();
  if (cb) cb(placement, status, rawEvent);
  userInfo_.increment("rewardedWatched");
  // Read after the increment, so the total includes this video. A missing count is taken as 0, and
  // the result stays between 0 and kMaxStoredCount.
  double total = Data::clampNumber(userInfo_.getNumber("rewardedWatched").value_or(0), 0, Data::kMaxStoredCount);
  auto& analytics = analytics_;
  analytics.trackEvent({.category = "rewardedVideo", .name = "onComplete", .value = Value(placement)});
  analytics.trackEvent({.category = "rewardedVideo", .name = "onComplete_total", .value = Value(total)});
  analytics.trackEvent({.category = "ads_af", .name = "rewardedvideo_watched", .token = "rewardedvideo_watched"});
  analytics.trackEvent({.category = "ads_af", .name = "ad_viewed", .token = "ad_viewed"});
}

void RewardedVideoManager::onFailed(const std::string& provider, const std::string& placement,
                                    const std::string& status, const nlohmann::json& rawEvent) {
  (void)provider;
  utils_.log(kChannel, "onFailed!", placement, status, rawText(rawEvent));
  Callback cb = onFailed_;
  clearCallbacks();
  if (cb) cb(placement, status, rawEvent);
  auto& analytics = analytics_;
  // Two events, since each carries a single value: the first holds the placement, the second the
  // status that tells why it failed.
  analytics.trackEvent({.category = "rewardedVideo", .name = "onFailed", .value = Value(placement)});
  analytics.trackEvent({.category = "rewardedVideo", .name = "onFailedEvent", .value = Value(status)});
}

void RewardedVideoManager::onSkipped(const std::string& provider, const std::string& placement,
                                     const std::string& status, const nlohmann::json& rawEvent) {
  (void)provider;
  utils_.log(kChannel, "onSkipped!", placement, status, rawText(rawEvent));
  Callback cb = onSkipped_;
  clearCallbacks();
  if (cb) cb(placement, status, rawEvent);
  analytics_.trackEvent({.category = "rewardedVideo", .name = "onSkipped", .value = Value(placement)});
}

}  // namespace shell
