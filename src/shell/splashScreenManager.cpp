#include "shell/splashScreenManager.h"

namespace shell {

std::string SplashScreenManager::imageName(const BuildFlags& flags) {
  return "images/splashscreen_" + flags.gameId + "_" + flags.gameMode + ".png";
}

engine::DisplayObjectPtr SplashScreenManager::createSplashScreen() {
  auto& rt = runtime_;
  auto group = engine::newGroup(rt.stage());
  group->name = "splash";
  double fullHeight = rt.screen().actualContentHeight();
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

void SplashScreenManager::hide() {
  if (!group_) return;
  if (runtime_.environment().isSimulator()) {
    remove();
    return;
  }
  engine::TweenParams p;
  p.time = 350;
  p.delay = 100;
  p.to = {{engine::Prop::Alpha, 0}};
  p.onComplete = [this] { remove(); };
  runtime_.tween(group_, std::move(p));
}

}  // namespace shell
