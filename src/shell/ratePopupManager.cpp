#include "shell/ratePopupManager.h"

#include "shell/shell.h"

namespace shell {

namespace {
constexpr const char* kChannel = "ratePopup";
}

RatePopupManager::RatePopupManager(Shell& shell, std::unique_ptr<engine::RatingDialog> dialog)
    : shell_(shell), dialog_(std::move(dialog)) {
  if (!dialog_) dialog_ = std::make_unique<engine::OutboxRatingDialog>(*shell_.outbox);
}

int RatePopupManager::threshold() const {
  return shell_.product.cfg.showRatingAfterTries.value_or(kDefaultThreshold);
}

void RatePopupManager::tryRatingPopup(const std::optional<std::string>& source) {
  std::string src = source.value_or("general");
  if (!shown_) shown_ = shell_.userInfo->getBool("rateShown");
  if (*shown_) {
    shell_.log(kChannel, "failedShowing", src, "hasAlreadyShown");
    return;
  }
  shell_.userInfo->increment("rateShowTries");
  double tries = Data::clampNumber(shell_.userInfo->getNumber("rateShowTries").value_or(0), 0, Data::kMaxStoredCount);
  shell_.log(kChannel, "shouldShowAfterTries", tries, threshold());
  if (tries < threshold()) {
    shell_.log(kChannel, "failedShowing", src, "notEnoughTries");
    return;
  }
  showRatePopup(src);
}

void RatePopupManager::showRatePopup(const std::optional<std::string>& source) {
  std::string src = source.value_or("general");
  shell_.log(kChannel, "show", src);
  shown_ = true;
  shell_.userInfo->setBool("rateShown", true);
  answered_ = false;

  const VisualUtils& vu = *shell_.visualUtils;
  const double margin = vu.getMarginLeft();
  const double areaW = vu.contentWidthWithMargin() - 2 * margin;  // 240
  const double areaH = 150;

  auto content = engine::newGroup();
  content->name = "ratePopupContent";
  auto area = engine::newRect(content, 0, 0, areaW, areaH);
  area->alpha = 0;

  // The content is built off the display and handed to the popup, so it is made with the
  // engine's factories directly.
  auto question = engine::newText(shell_.runtime.textMeasurer(), content, shell_.lang->get("ratepoup_howwouldyourate"), 0, 0, vu.getFont("light"), 18,
                                  areaW - 2 * margin, engine::TextAlign::Center);  // 200 wide
  question->fill = {0, 0, 0, 0.8f};
  question->anchorY = 0;
  question->y = -areaH * 0.5 + vu.getMarginTop();

  const double size = VisualUtils::scaleSize(150);
  const double gap = 4;
  const double rowWidth = kStars * size + (kStars - 1) * gap;
  for (int n = 1; n <= kStars; ++n) {
    double x = -rowWidth * 0.5 + size * 0.5 + (n - 1) * (size + gap);
    auto star = engine::newImageRect(content, "images/large/misc/rate_star.png", size, size);
    star->x = x;
    star->y = 26;
    star->alpha = 0.2 * n;
    star->name = "rateStar_" + std::to_string(n);
    stars_[n - 1] = star;
    double alpha = star->alpha;
    star->xScale = star->yScale = 0.2;
    star->alpha = 0;
    star->isHitTestable = true;  // the whole square counts, also while it fades in
    shell_.tntManager->newTransition("starAniIn_" + std::to_string(n), star,
                                     {.time = 1000,
                                      .delay = 75.0 * n,
                                      .easing = engine::Easing::OutElastic,
                                      .to = {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1},
                                             {engine::Prop::Alpha, alpha}}},
                                     true);
    star->addTouchListener([this, n, src](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchEvent::Phase::Ended) onStar(n, src);
      return true;
    });
  }

  PopupOptions options;
  options.popupType = "customGroup";
  options.customGroup = content;
  popup_ = shell_.popupManager->showPopup("ratePopup", options);
}

engine::DisplayObjectPtr RatePopupManager::star(int n) const {
  if (n < 1 || n > kStars) return nullptr;
  return stars_[n - 1].lock();
}

void RatePopupManager::onStar(int n, const std::string& source) {
  if (answered_) return;  // only the first tap on any star counts
  answered_ = true;
  auto& analytics = *shell_.analyticsManager;
  if (n >= 4) {
    shell_.log(kChannel, "goodRating");
    analytics.trackEvent({.category = "rating", .name = "rated_good", .value = Value(n)});
    shell_.userInfo->setBool("hasRated", true);
    dialog_->show(shell_.product.projectInfo.itunesId, {"google", "amazon"});
  } else {
    shell_.log(kChannel, "badRating");
    analytics.trackEvent({.category = "rating", .name = "rated_bad", .value = Value(n)});
  }
  analytics.trackEvent({.category = "rating", .name = "rated", .value = Value(n)});
  shell_.userInfo->setNumber("ratedRating", n);
  shell_.log(kChannel, "rating", n, source);
  shell_.popupManager->closePopup(popup_);
}

}  // namespace shell
