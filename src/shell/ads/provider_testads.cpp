/*
 * Fakes an ad network with timers and display objects. A load arms a timer that marks the ad kind
 * loaded; show uses up that mark, builds the video and starts the curtain tween, the countdown and
 * the closing timer. The badge, the tap area and the closing timer all finish in end, which ended_
 * lets through once per video. There the outcome of a rewarded video goes to the ad manager, and
 * the timers and display objects are taken down.
 */
#include "shell/ads/provider_testads.h"

#include "shell/ads/adManager.h"

namespace shell {

namespace {
constexpr const char* kChannel = "testads";
}

ProviderTestads::~ProviderTestads() {
  if (video_) video_->removeSelf();
}

void ProviderTestads::init() { utils_.log(kChannel, "init!"); }

void ProviderTestads::load(const std::string& adKind, const std::string& placement) {
  (void)placement;
  double delay = 2000 + static_cast<double>(random_.range(1, 2000));
  utils_.log(kChannel, "load", adKind, delay);
  tnt_.newTimer(
      "loadTimerTestAds", delay, [this, adKind] { loaded_[adKind] = true; }, 1, true);
}

bool ProviderTestads::isLoaded(const std::string& adKind, const std::string& placement) {
  (void)placement;
  auto it = loaded_.find(adKind);
  // A kind that was never loaded has no entry and counts as not loaded; find keeps the question
  // from adding one.
  return it != loaded_.end() && it->second;
}

void ProviderTestads::show(const std::string& adKind, const std::string& placement) {
  if (!isLoaded(adKind, placement)) {
    utils_.log(kChannel, "show", adKind, "not loaded");
    return;
  }
  // One load pays for one show, so the next video of this kind needs a new load.
  loaded_[adKind] = false;
  if (video_) video_->removeSelf();  // an older fake video still up is replaced

  const VisualUtils& vu = visualUtils_;
  double w = vu.screenWidth(), h = vu.screenHeight();
  double top = -vu.getScreenGutterTop();
  double right = -vu.getScreenGutterLeft() + w;

  video_ = engine::newGroup();
  video_->name = "testAdsVideo";
  video_->x = vu.centerX();
  video_->y = vu.centerY();
  auto tapArea = engine::newRect(video_, 0, 0, w, h);
  tapArea->name = "testAdsTapArea";
  // Children are placed relative to the group, which sits at the screen centre, so the group's
  // position is subtracted. With a centre y of 240 and no top gutter, the curtain starts at -240.
  auto curtain = engine::newRect(video_, 0, top - video_->y, w, h);
  curtain->name = "testAdsCurtain";
  // Anchored at its top edge, the curtain grows downwards as the tween raises yScale from 0.01 to
  // 1.
  curtain->anchorY = 0;
  curtain->fill = {0, 0, 0, 0.25f};
  curtain->yScale = 0.01;
  auto label = engine::newText(visualUtils_.textMeasurer(), video_, adKind, 0, 0, vu.getFont("normal"), 20);
  label->fill = {0, 0, 0, 0.25f};
  badge_ = engine::newGroup(video_);
  badge_->name = "testAdsBadge";
  badge_->x = right - 30 - video_->x;
  badge_->y = top + 30 - video_->y;
  auto disc = engine::newCircle(badge_, 0, 0, 20);
  disc->fill = {0, 0, 0, 0.5f};
  countdown_ = 3;
  badgeText_ =
      engine::newText(visualUtils_.textMeasurer(), badge_, std::to_string(countdown_), 0, 0, vu.getFont("bold"), 18);
  uxUtils_.place(video_, nullptr);

  ended_ = false;
  closable_ = false;
  scheduler_.startTween(clock_.ms(), curtain, {.time = kVideoMs, .to = {{engine::Prop::YScale, 1}}});

  countdownTimer_ = tnt_.newTimer(
      "testAdsCountdownTimer", kCountdownStepMs,
      [this] {
        if (ended_) return;
        // From 3, the runs at 1, 2 and 3 s show 2, 1 and 0. The fourth finds 0 - 1 below zero, so
        // it writes the "X" and opens the badge for closing.
        if (countdown_ - 1 < 0) {
          // A string, not a literal: assigning the literal trips GCC 12's false -Wrestrict.
          badgeText_->text = std::string(1, 'X');
          closable_ = true;
        } else {
          --countdown_;
          badgeText_->text = std::to_string(countdown_);
        }
      },
      4, true);
  closeTimer_ = tnt_.newTimer(
      "testAdsCloseTimer", kVideoMs, [this, adKind, placement] { end(adKind, placement, "autoClose", "watched"); }, 1,
      true);

  disc->addTouchListener([this, adKind, placement](const engine::TouchEvent& e) {
    if (!closable_) return false;  // not a target yet: the tap lands on the video
    // Once closable, the disc consumes the other touch phases too, which keeps them from the tap
    // area beneath it.
    if (e.phase == engine::TouchEvent::Phase::Ended) end(adKind, placement, "testAdsSkip", "skipped");
    return true;
  });
  tapArea->addTouchListener([this, adKind, placement](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchEvent::Phase::Ended) end(adKind, placement, "clickAd", "clicked");
    return true;
  });
}

void ProviderTestads::end(const std::string& adKind, const std::string& placement, const std::string& reason,
                          const std::string& status) {
  if (ended_) return;
  ended_ = true;
  uxUtils_.disableTouch(reason);
  if (adKind == AdManager::kRewardedVideo) ads_.rewardedEvent(kName, placement, status);
  // A video tapped away at 2 s still has its closing timer pending. Left running, it would end
  // another video shown within the next 3 s, because show sets ended_ back to false.
  tnt_.cancelTimer(countdownTimer_);
  tnt_.cancelTimer(closeTimer_);
  if (video_) {
    video_->removeSelf();
    video_.reset();
    badge_.reset();
    badgeText_.reset();
  }
  // The reason must be the one given to disableTouch above, so that the same block is lifted.
  uxUtils_.enableTouch(reason);
}

}  // namespace shell
