/*
 * Remembers the mode name, "regular" if none is given, and applies its record; an unknown name
 * changes no settings.
 */
#include "games/skarrow/gameModeManager.h"

#include "games/skarrow/gameModes.h"

namespace skarrow {

void GameModeManager::set(const std::optional<std::string>& mode) {
  mode_ = mode.value_or("regular");
  if (const ModeRecord* record = packageModule<GameModes>(shell_).find(mode_))
    record->applyTo(packageModule<GameSettingsModule>(shell_).settings);
}

}  // namespace skarrow
