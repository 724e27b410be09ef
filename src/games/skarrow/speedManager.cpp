/*
 * Scales the game's pace by one factor: times are divided by it, speeds and gravity multiplied,
 * and results rounded up.
 */
#include "games/skarrow/speedManager.h"

#include <cmath>

#include "games/skarrow/gameSettings.h"

namespace skarrow {

double SpeedManager::getBaseTransitionSpeed() {
  // Kept without the speed factor, which getTransitionSpeed applies on each call.
  if (!base_) {
    const auto& s = settings_;
    const double blockHeight = s.levelHeight + s.levelPaddingBefore;
    const double screenHeight = host_.screen().actualContentHeight();
    // Time grows with the distance, so pieces of different heights scroll equally fast.
    base_ = s.screenTransitionTime * (blockHeight + screenHeight) / engine::ScreenMetrics::kContentHeight;
  }
  return *base_;
}

double SpeedManager::getTransitionSpeed(std::optional<double> ms) {
  const double t = ms ? *ms : getBaseTransitionSpeed();
  // A factor of 2 turns 301 ms into 151.
  return std::ceil(t / settings_.speedFactor);
}

double SpeedManager::getGravity() const {
  const auto& s = settings_;
  return std::ceil(s.baseGravity * s.speedFactor);
}

double SpeedManager::getBulletSpeed() const {
  const auto& s = settings_;
  return std::ceil(s.bulletSpeed * s.speedFactor);
}

double SpeedManager::getPhysicsEffectSpeed(std::optional<double> value) const {
  return std::ceil(value.value_or(1) * settings_.speedFactor);
}

}  // namespace skarrow
