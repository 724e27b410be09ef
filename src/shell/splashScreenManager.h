// The splash picture shown from the first step of start-up until the first screen is built.
#pragma once

#include <string>

#include "engine/display/displayObject.h"
#include "shell/buildFlags.h"

namespace shell {

class Shell;

class SplashScreenManager {
 public:
  explicit SplashScreenManager(Shell& shell) : shell_(shell) {}
  // The product's splash picture, under the resource root.
  static std::string imageName(const BuildFlags& flags);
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
