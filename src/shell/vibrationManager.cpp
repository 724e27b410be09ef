#include "shell/vibrationManager.h"

#include "shell/shell.h"

namespace shell {

void VibrationManager::init() {
  if (!shell_.settingsManager->hasValue("vibration", "active")) updateDatabaseState(true);
  toggleVibration(getDatabaseState(), true);
}

void VibrationManager::toggleVibration(bool on, bool doNotStore) {
  shell_.log("vibration", "toggle!", on);
  active_ = on;
  if (!doNotStore) updateDatabaseState(on);
}

void VibrationManager::updateDatabaseState(bool on) {
  if (on) {
    shell_.settingsManager->enable("vibration", "active");
  } else {
    shell_.settingsManager->disable("vibration", "active");
  }
}

bool VibrationManager::getDatabaseState() const { return shell_.settingsManager->isEnabled("vibration", "active"); }

void VibrationManager::vibrate(const std::string& kind) {
  if (active_) shell_.log("vibration", "Vibrating!!!!", kind);
}

}  // namespace shell
