/*
 * Treats any touch function except "shoot" as needing a crosshair.
 */
#include "games/skarrow/crossHairObject.h"

namespace skarrow {

bool CrossHairObject::modeUsesCrossHair(const std::string& onTouchFunction) { return onTouchFunction != "shoot"; }

}  // namespace skarrow
