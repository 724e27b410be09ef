// Sound effects and the sound switch. The switch is the setting sound/active (on by default);
// off sets the master volume to 0 and stops new sounds from starting. A delayed sound runs on a
// registry timer, so a screen change drops it. Works without an audio device: the logic (switch,
// timers) runs the same and nothing is heard.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/audio/audio.h"
#include "shell/settingsManager.h"
#include "shell/tntManager.h"
#include "shell/utils.h"

namespace shell {

class SoundManager {
 public:
  // `audio` is null when the program runs without an audio device.
  SoundManager(Utils& utils, engine::Audio* audio, SettingsManager& settings, TntManager& tnt)
      : utils_(utils), audio_(audio), settings_(settings), tnt_(tnt) {}

  void init();
  bool isSoundActive() const { return active_; }
  void toggleSound(bool on, bool doNotStore = false);
  void enableAllSounds();
  void disableAllSounds();
  void updateDatabaseState(bool on);
  bool getDatabaseState() const;
  // `path` is relative to the resource root ("game_quorrel/sound/win.mp3").
  void playSound(const std::string& path, std::optional<double> delayMs = std::nullopt, int loops = 0,
                 std::function<void()> onComplete = {});

  double masterVolume() const { return masterVolume_; }
  // How many times the play step ran (a sound was handed to the audio system), for tools and tests.
  int playStepsRun() const { return playSteps_; }
  const std::string& lastPlayedPath() const { return lastPlayed_; }
  // Told the path of each sound as it is handed to the audio system, for tools and tests.
  std::function<void(const std::string& path)> onPlay;

 private:
  void setMasterVolume(double volume);
  void playNow(const std::string& path, int loops, std::function<void()> onComplete);

  Utils& utils_;
  engine::Audio* audio_;
  SettingsManager& settings_;
  TntManager& tnt_;
  bool active_ = true;
  double masterVolume_ = 1;
  int playSteps_ = 0;
  std::string lastPlayed_;
  // What was already said: no audio device (once), a sound that cannot be loaded (once each).
  bool toldNoDevice_ = false;
  std::set<std::string> toldUnloadable_;
};

}  // namespace shell
