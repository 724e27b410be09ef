// The splash picture shown from the first step of start-up until the first screen is built.
#pragma once

#include "engine/display/displayObject.h"

namespace shell {

class Shell;

class SplashScreenManager {
 public:
  explicit SplashScreenManager(Shell& shell) : shell_(shell) {}
  engine::DisplayObjectPtr createSplashScreen();
  void init();
  void remove();
  // Simulator: at once. Device: fades out over 350 ms after 100 ms, then removes.
  void hide();
  const engine::DisplayObjectPtr& group() const { return group_; }

 private:
  Shell& shell_;
  engine::DisplayObjectPtr group_;
};

}  // namespace shell
