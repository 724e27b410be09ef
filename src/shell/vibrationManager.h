// The vibration switch (setting vibration/active, on by default) and the game's vibration
// requests, which are only logged: the device is not made to vibrate.
#pragma once

#include <string>

#include "shell/settingsManager.h"
#include "shell/utils.h"

namespace shell {

class VibrationManager {
 public:
  VibrationManager(Utils& utils, SettingsManager& settings) : utils_(utils), settings_(settings) {}

  void init();
  bool isVibrationActive() const { return active_; }
  void toggleVibration(bool on, bool doNotStore = false);
  void updateDatabaseState(bool on);
  bool getDatabaseState() const;
  void vibrate(const std::string& kind);

 private:
  Utils& utils_;
  SettingsManager& settings_;
  bool active_ = true;
};

}  // namespace shell
