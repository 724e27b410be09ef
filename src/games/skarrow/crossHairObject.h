// The crosshair belongs to the aiming modes ("crossHair" and the plane-control modes). The
// package always plays "regular", which aims at the touch itself, so no crosshair is ever made;
// the module only answers which modes would need one.
#pragma once

#include <string>

#include "games/skarrow/gameContext.h"

namespace skarrow {

class CrossHairObject : public shell::GameModule {
 public:
  static constexpr const char* kName = "crossHairObject";
  // Whether a mode aims through a crosshair instead of at the touch.
  static bool modeUsesCrossHair(const std::string& onTouchFunction);
};

}  // namespace skarrow
