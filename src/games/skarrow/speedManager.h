// The speed rules all scrolling uses: the base travel time of a scrolling piece and every time,
// gravity and speed of the game scaled by the global speed factor.
#pragma once

#include <optional>

#include "games/skarrow/gameContext.h"

namespace skarrow {

class SpeedManager : public PackageModule {
 public:
  static constexpr const char* kName = "speedManager";
  using PackageModule::PackageModule;

  // Time in ms in which a piece travels from above the screen to below it (the block height
  // plus one screen); worked out on first use and kept.
  double getBaseTransitionSpeed();
  // ⌈time ÷ speedFactor⌉; the base travel time when no time is given.
  double getTransitionSpeed(std::optional<double> ms = std::nullopt);
  double getGravity() const;
  double getBulletSpeed() const;
  double getPhysicsEffectSpeed(std::optional<double> value = std::nullopt) const;

 private:
  std::optional<double> base_;
};

}  // namespace skarrow
