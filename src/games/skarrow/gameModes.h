// The mode records of the flying game: each field a mode names is written over the settings.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "games/common/packageKit.h"
#include "games/skarrow/gameSettings.h"

namespace skarrow {

struct ModeRecord {
  std::optional<std::string> modeId;
  std::optional<std::string> onTouchFunction;
  std::optional<bool> lockYPos;
  std::optional<double> lockYShotPosThreshold;
  std::optional<bool> acceptDirectShotsAboveLockedYPos;
  std::optional<bool> bulletDeactivatedOutsideScreen;
  std::optional<bool> bulletKills;

  void applyTo(GameSettings& settings) const;
};

class GameModes : public games::ModeTable<ModeRecord> {
 public:
  GameModes();
};

}  // namespace skarrow
