// Applies the build's mode: every field of the mode's record is written over the settings record
// that is already loaded.
#pragma once

#include "games/common/packageKit.h"
#include "games/quorrel/gameModes.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

using GameModeManager = games::ModeManager<GameSettingsModule, GameModes>;

}  // namespace quorrel
