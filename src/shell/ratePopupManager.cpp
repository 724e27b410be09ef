#include "shell/ratePopupManager.h"

namespace shell {

namespace {
constexpr const char* kChannel = "ratePopup";
}

RatePopupManager::RatePopupManager(Utils& utils, const ProductConfig& product, engine::Outbox& outbox,
                                   UserInfo& userInfo, const VisualUtils& visualUtils, Language& lang, TntManager& tnt,
                                   PopupManager& popups, AnalyticsManager& analytics,
                                   std::unique_ptr<engine::RatingDialog> dialog)
    : utils_(utils),
      product_(product),
      userInfo_(userInfo),
      visualUtils_(visualUtils),
      lang_(lang),
      tnt_(tnt),
      popups_(popups),
      analytics_(analytics),
      dialog_(std::move(dialog)) {
  if (!dialog_) dialog_ = std::make_unique<engine::OutboxRatingDialog>(outbox);
}

int RatePopupManager::threshold() const { return product_.cfg.showRatingAfterTries.value_or(kDefaultThreshold); }

void RatePopupManager::tryRatingPopup(const std::optional<std::string>& source) {
  std::string src = source.value_or("general");
  if (!shown_) shown_ = userInfo_.getBool("rateShown");
  if (*shown_) {
    utils_.log(kChannel, "failedShowing", src, "hasAlreadyShown");
    return;
  }
  userInfo_.increment("rateShowTries");
  double tries = Data::clampNumber(userInfo_.getNumber("rateShowTries").value_or(0), 0, Data::kMaxStoredCount);
  utils_.log(kChannel, "shouldShowAfterTries", tries, threshold());
  if (tries < threshold()) {
    utils_.log(kChannel, "failedShowing", src, "notEnoughTries");
    return;
  }
  showRatePopup(src);
}

void RatePopupManager::showRatePopup(const std::optional<std::string>& source) {
  std::string src = source.value_or("general");
  utils_.log(kChannel, "show", src);
  shown_ = true;
  userInfo_.setBool("rateShown", true);
  answered_ = false;

  const VisualUtils& vu = visualUtils_;
  const double margin = vu.getMarginLeft();
  const double areaW = vu.contentWidthWithMargin() - 2 * margin;  // 240
  const double areaH = 150;

  auto content = engine::newGroup();
  content->name = "ratePopupContent";
  auto area = engine::newRect(content, 0, 0, areaW, areaH);
  area->alpha = 0;

  // The content is built off the display and handed to the popup, so it is made with the
  // engine's factories directly.
  auto question = engine::newText(visualUtils_.textMeasurer(), content, lang_.get("ratepoup_howwouldyourate"), 0, 0,
                                  vu.getFont("light"), 18, areaW - 2 * margin, engine::TextAlign::Center);  // 200 wide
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
    tnt_.newTransition("starAniIn_" + std::to_string(n), star,
                       {.time = 1000,
                        .delay = 75.0 * n,
                        .easing = engine::Easing::OutElastic,
                        .to = {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}, {engine::Prop::Alpha, alpha}}},
                       true);
    star->addTouchListener([this, n, src](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchEvent::Phase::Ended) onStar(n, src);
      return true;
    });
  }

  PopupOptions options;
  options.popupType = "customGroup";
  options.customGroup = content;
  popup_ = popups_.showPopup("ratePopup", options);
}

engine::DisplayObjectPtr RatePopupManager::star(int n) const {
  if (n < 1 || n > kStars) return nullptr;
  return stars_[n - 1].lock();
}

void RatePopupManager::onStar(int n, const std::string& source) {
  if (answered_) return;  // only the first tap on any star counts
  answered_ = true;
  auto& analytics = analytics_;
  if (n >= 4) {
    utils_.log(kChannel, "goodRating");
    analytics.trackEvent({.category = "rating", .name = "rated_good", .value = Value(n)});
    userInfo_.setBool("hasRated", true);
    dialog_->show(product_.projectInfo.itunesId, {"google", "amazon"});
  } else {
    utils_.log(kChannel, "badRating");
    analytics.trackEvent({.category = "rating", .name = "rated_bad", .value = Value(n)});
  }
  analytics.trackEvent({.category = "rating", .name = "rated", .value = Value(n)});
  userInfo_.setNumber("ratedRating", n);
  utils_.log(kChannel, "rating", n, source);
  popups_.closePopup(popup_);
}

}  // namespace shell
