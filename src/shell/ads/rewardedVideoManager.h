// Rewarded videos as the game asks for them: preload, show at once, or show behind the loader,
// which tries every 500 ms, 10 times, and gives up 4.5 s after the start with a status message.
// Keeps the requester's callbacks (a new request replaces older ones), counts requests and
// watched videos, and reports every outcome.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/ads/adManager.h"
#include "shell/analytics/analyticsManager.h"
#include "shell/lang.h"
#include "shell/tntManager.h"
#include "shell/userInfo.h"
#include "shell/utils.h"
#include "shell/ux/uxUtils.h"

namespace shell {

class RewardedVideoManager {
 public:
  using Callback =
      std::function<void(const std::string& placement, const std::string& status, const nlohmann::json& rawEvent)>;

  static constexpr double kLoaderBudgetMs = 5000;
  static constexpr double kLoaderStepMs = 500;
  static constexpr int kLoaderTries = static_cast<int>(kLoaderBudgetMs / kLoaderStepMs);

  RewardedVideoManager(Utils& utils, AdManager& ads, AnalyticsManager& analytics, UserInfo& userInfo, UxUtils& uxUtils,
                       TntManager& tnt, Language& lang)
      : utils_(utils),
        ads_(ads),
        analytics_(analytics),
        userInfo_(userInfo),
        uxUtils_(uxUtils),
        tnt_(tnt),
        lang_(lang) {}

  void preload(const std::string& placement);
  bool isLoaded(const std::string& placement);
  void show(const std::string& placement, Callback onComplete = {}, Callback onFailed = {}, Callback onSkipped = {});
  void showRewardedWithLoader(const std::string& placement, Callback onComplete = {}, Callback onFailed = {},
                              Callback onSkipped = {}, bool preloadFirst = false);

  void onComplete(const std::string& provider, const std::string& placement, const std::string& status,
                  const nlohmann::json& rawEvent = nullptr);
  void onFailed(const std::string& provider, const std::string& placement, const std::string& status,
                const nlohmann::json& rawEvent = nullptr);
  void onSkipped(const std::string& provider, const std::string& placement, const std::string& status,
                 const nlohmann::json& rawEvent = nullptr);

  bool hasPendingRequest() const { return onComplete_ || onFailed_ || onSkipped_; }

 private:
  void beginRequest(Callback onComplete, Callback onFailed, Callback onSkipped);
  void clearCallbacks();
  void tryShow(const std::string& placement);

  Utils& utils_;
  AdManager& ads_;
  AnalyticsManager& analytics_;
  UserInfo& userInfo_;
  UxUtils& uxUtils_;
  TntManager& tnt_;
  Language& lang_;
  Callback onComplete_, onFailed_, onSkipped_;
  TimerRecordPtr tryTimer_;
  int tries_ = 0;
};

}  // namespace shell
