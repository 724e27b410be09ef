// The one-time rating prompt: after enough level starts (counted across runs) a popup asks for
// one to five stars. Four or five open the store's rating dialog; every answer is reported. The
// prompt is marked shown before any answer, so it never comes back, also when closed unanswered.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/displayObject.h"
#include "engine/platform/outbox.h"
#include "engine/platform/outsideServices.h"
#include "shell/analytics/analyticsManager.h"
#include "shell/lang.h"
#include "shell/productConfig.h"
#include "shell/tntManager.h"
#include "shell/userInfo.h"
#include "shell/utils.h"
#include "shell/ux/popupManager.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class RatePopupManager {
 public:
  static constexpr int kDefaultThreshold = 7;
  static constexpr int kStars = 5;

  // Without a dialog the outbox dialog is used, writing to `outbox`.
  RatePopupManager(Utils& utils, const ProductConfig& product, engine::Outbox& outbox, UserInfo& userInfo,
                   const VisualUtils& visualUtils, Language& lang, TntManager& tnt, PopupManager& popups,
                   AnalyticsManager& analytics, std::unique_ptr<engine::RatingDialog> dialog = nullptr);

  void tryRatingPopup(const std::optional<std::string>& source = std::nullopt);
  void showRatePopup(const std::optional<std::string>& source = std::nullopt);

  int threshold() const;
  const PopupPtr& popup() const { return popup_; }
  // The star of number n (1 to 5) of the shown prompt, or null.
  engine::DisplayObjectPtr star(int n) const;

 private:
  void onStar(int n, const std::string& source);

  Utils& utils_;
  const ProductConfig& product_;
  UserInfo& userInfo_;
  const VisualUtils& visualUtils_;
  Language& lang_;
  TntManager& tnt_;
  PopupManager& popups_;
  AnalyticsManager& analytics_;
  std::unique_ptr<engine::RatingDialog> dialog_;
  std::optional<bool> shown_;  // read from the data on the first request of the run
  PopupPtr popup_;
  std::weak_ptr<engine::DisplayObject> stars_[kStars];
  bool answered_ = false;
};

}  // namespace shell
