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
  // Simulator: at once. Device: fades out over 350 ms after 100 ms, then removes.
  void hide();
  const engine::DisplayObjectPtr& group() const { return group_; }

 private:
  engine::Runtime& runtime_;
  const BuildFlags& flags_;
  engine::DisplayObjectPtr group_;
};

}  // namespace shell
