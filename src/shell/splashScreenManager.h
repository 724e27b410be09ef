// The splash picture shown from the first step of start-up until the first screen is built.
#pragma once

#include <string>

#include "engine/app/runtime.h"
#include "engine/display/displayObject.h"
#include "shell/buildFlags.h"

namespace shell {

class SplashScreenManager {
 public:
  SplashScreenManager(engine::Runtime& runtime, const BuildFlags& flags) : runtime_(runtime), flags_(flags) {}
  // The product's splash picture, under the resource root.
  static std::string imageName(const BuildFlags& flags);
  engine::DisplayObjectPtr createSplashScreen();
  void init();
  void remove();
  // Simulator: at once. Device: fades out over 350 ms after 100 ms, then removes. With the first
  // screen given, either waits until a frame would show that screen whole (its pictures decoded,
  // its masks composed), at most kRevealCapMs; headless that is at once.
  void hide(const engine::DisplayObjectPtr& firstScreen = nullptr);
  const engine::DisplayObjectPtr& group() const { return group_; }
  static constexpr double kRevealCapMs = 1000;

  ~SplashScreenManager();

 private:
  void hideNow();

  engine::Runtime& runtime_;
  const BuildFlags& flags_;
  engine::DisplayObjectPtr group_;
  int waitListener_ = 0;  // the frame listener that waits for the first screen, while it does
};

}  // namespace shell
