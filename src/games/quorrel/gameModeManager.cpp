#include "games/quorrel/gameModeManager.h"

#include "games/quorrel/gameModes.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

void GameModeManager::set(const std::optional<std::string>& mode) {
  mode_ = mode.value_or("regular");
  auto& settings = packageModule<GameSettingsModule>(shell_).settings;
  if (const ModeRecord* record = packageModule<GameModes>(shell_).find(mode_)) record->applyTo(settings);
}

}  // namespace quorrel
