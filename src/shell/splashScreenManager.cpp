#include "shell/splashScreenManager.h"

namespace shell {

std::string SplashScreenManager::imageName(const BuildFlags& flags) {
  return "images/splashscreen_" + flags.gameId + "_" + flags.gameMode + ".png";
}

engine::DisplayObjectPtr SplashScreenManager::createSplashScreen() {
  auto group = engine::newGroup(stage_);
  group->name = "splash";
  double fullHeight = screen_.actualContentHeight();
  auto picture = engine::newImageRect(group, imageName(flags_), 0.75 * fullHeight, fullHeight);
  picture->x = engine::ScreenMetrics::kContentWidth * 0.5;
  picture->y = engine::ScreenMetrics::kContentHeight * 0.5;
  return group;
}

void SplashScreenManager::init() { group_ = createSplashScreen(); }

void SplashScreenManager::remove() {
  if (group_) group_->removeSelf();
  group_.reset();
}

SplashScreenManager::~SplashScreenManager() {
  if (waitListener_) frames_.removeFrameListener(waitListener_);
}

void SplashScreenManager::hide(const engine::DisplayObjectPtr& firstScreen) {
  if (!group_ || waitListener_) return;
  if (!firstScreen || frames_.prepare(*firstScreen)) {
    hideNow();
    return;
  }
  const double capAt = clock_.ms() + kRevealCapMs;
  std::weak_ptr<engine::DisplayObject> weakScreen = firstScreen;
  waitListener_ = frames_.addFrameListener([this, weakScreen, capAt](double now) {
    auto screen = weakScreen.lock();
    if (screen && screen->isOnStage() && now < capAt && !frames_.prepare(*screen)) return;
    frames_.removeFrameListener(waitListener_);
    waitListener_ = 0;
    hideNow();
  });
}

void SplashScreenManager::hideNow() {
  if (!group_) return;
  if (environment_.isSimulator()) {
    remove();
    return;
  }
  engine::TweenParams p;
  p.time = 350;
  p.delay = 100;
  p.to = {{engine::Prop::Alpha, 0}};
  p.onComplete = [this] { remove(); };
  scheduler_.startTween(clock_.ms(), group_, std::move(p));
}

}  // namespace shell
