// The splash picture shown from the first step of start-up until the first screen is built.
#pragma once

#include <string>

#include "engine/anim/clock.h"
#include "engine/anim/scheduler.h"
#include "engine/app/frameServices.h"
#include "engine/display/displayObject.h"
#include "engine/display/screen.h"
#include "engine/platform/environment.h"
#include "shell/buildFlags.h"

namespace shell {

class SplashScreenManager {
 public:
  // The splash goes on `stage`, as tall as the visible screen of `screen`; its fade is a tween on
  // `scheduler` at the time of `clock`, and `frames` says when the first screen can be drawn.
  // `environment` tells a simulator, where the splash goes at once.
  SplashScreenManager(const engine::DisplayObjectPtr& stage, const engine::ScreenMetrics& screen, engine::Clock& clock,
                      engine::Scheduler& scheduler, engine::FrameServices& frames,
                      const engine::Environment& environment, const BuildFlags& flags)
      : stage_(stage),
        screen_(screen),
        clock_(clock),
        scheduler_(scheduler),
        frames_(frames),
        environment_(environment),
        flags_(flags) {}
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

  const engine::DisplayObjectPtr& stage_;
  const engine::ScreenMetrics& screen_;
  engine::Clock& clock_;
  engine::Scheduler& scheduler_;
  engine::FrameServices& frames_;
  const engine::Environment& environment_;
  const BuildFlags& flags_;
  engine::DisplayObjectPtr group_;
  int waitListener_ = 0;  // the frame listener that waits for the first screen, while it does
};

}  // namespace shell
