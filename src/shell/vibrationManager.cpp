#include "shell/vibrationManager.h"

namespace shell {

void VibrationManager::init() {
  if (!settings_.hasValue("vibration", "active")) updateDatabaseState(true);
  toggleVibration(getDatabaseState(), true);
}

void VibrationManager::toggleVibration(bool on, bool doNotStore) {
  utils_.log("vibration", "toggle!", on);
  active_ = on;
  if (!doNotStore) updateDatabaseState(on);
}

void VibrationManager::updateDatabaseState(bool on) {
  if (on) {
    settings_.enable("vibration", "active");
  } else {
    settings_.disable("vibration", "active");
  }
}

bool VibrationManager::getDatabaseState() const { return settings_.isEnabled("vibration", "active"); }

void VibrationManager::vibrate(const std::string& kind) {
  if (active_) utils_.log("vibration", "Vibrating!!!!", kind);
}

}  // namespace shell
