/*
 * Fills the table of modes and copies the fields a mode names onto the shared settings.
 */
#include "games/skarrow/gameModes.h"

namespace skarrow {

// The tests ask whether a field is present, not whether it is true: "regular" has bulletKills
// false, and that replaces the default true. Absent fields keep their current value, so applying a
// second mode does not undo the first.
void ModeRecord::applyTo(GameSettings& s) const {
  if (modeId) s.modeId = modeId;
  if (onTouchFunction) s.onTouchFunction = onTouchFunction;
  if (lockYPos) s.lockYPos = *lockYPos;
  if (lockYShotPosThreshold) s.lockYShotPosThreshold = *lockYShotPosThreshold;
  if (acceptDirectShotsAboveLockedYPos) s.acceptDirectShotsAboveLockedYPos = *acceptDirectShotsAboveLockedYPos;
  if (bulletDeactivatedOutsideScreen) s.bulletDeactivatedOutsideScreen = *bulletDeactivatedOutsideScreen;
  if (bulletKills) s.bulletKills = *bulletKills;
}

GameModes::GameModes() {
  modes["regular"] = {.modeId = "regular",
                      .onTouchFunction = "shoot",
                      .lockYPos = true,
                      .lockYShotPosThreshold = 410,
                      .acceptDirectShotsAboveLockedYPos = true,
                      .bulletDeactivatedOutsideScreen = true,
                      .bulletKills = false};
  // The other control schemes are kept by name only; the package always plays "regular".
  for (const char* name : {"crossHair", "controlPlane", "planeSwipeControl", "planeSwipe", "spinItToWinIt"})
    modes[name] = {.modeId = std::string(name)};
}

}  // namespace skarrow
