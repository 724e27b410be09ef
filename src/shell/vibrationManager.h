// The vibration switch (setting vibration/active, on by default) and the game's vibration
// requests, which are only logged: the device is not made to vibrate.
#pragma once

#include <string>

namespace shell {

class Shell;

class VibrationManager {
 public:
  explicit VibrationManager(Shell& shell) : shell_(shell) {}

  void init();
  bool isVibrationActive() const { return active_; }
  void toggleVibration(bool on, bool doNotStore = false);
  void updateDatabaseState(bool on);
  bool getDatabaseState() const;
  void vibrate(const std::string& kind);

 private:
  Shell& shell_;
  bool active_ = true;
};

}  // namespace shell
