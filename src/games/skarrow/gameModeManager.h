// Applies a mode: every field of its record is written over the loaded settings.
#pragma once

#include "games/common/packageKit.h"
#include "games/skarrow/gameModes.h"
#include "games/skarrow/gameSettings.h"

namespace skarrow {

using GameModeManager = games::ModeManager<GameSettingsModule, GameModes>;

}  // namespace skarrow
