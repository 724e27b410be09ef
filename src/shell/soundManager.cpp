#include "shell/soundManager.h"

namespace shell {

namespace {
constexpr const char* kChannel = "sound";
}

void SoundManager::init() {
  if (!settings_.hasValue("sound", "active")) updateDatabaseState(true);
  toggleSound(getDatabaseState(), true);
}

void SoundManager::toggleSound(bool on, bool doNotStore) {
  utils_.log(kChannel, "toggle!", on);
  active_ = on;
  if (on) {
    enableAllSounds();
  } else {
    disableAllSounds();
  }
  if (!doNotStore) updateDatabaseState(on);
}

void SoundManager::enableAllSounds() {
  utils_.log(kChannel, "enabled sound!");
  setMasterVolume(1);
}

void SoundManager::disableAllSounds() {
  utils_.log(kChannel, "disabled sound!");
  setMasterVolume(0);
}

void SoundManager::setMasterVolume(double volume) {
  masterVolume_ = volume;
  if (audio_) audio_->setVolume(volume, 0);
}

void SoundManager::updateDatabaseState(bool on) {
  if (on) {
    settings_.enable("sound", "active");
  } else {
    settings_.disable("sound", "active");
  }
}

bool SoundManager::getDatabaseState() const { return settings_.isEnabled("sound", "active"); }

void SoundManager::playSound(const std::string& path, std::optional<double> delayMs, int loops,
                             std::function<void()> onComplete) {
  if (!active_) return;
  if (delayMs && *delayMs > 0) {
    tnt_.newTimer("soundTimer_" + path, *delayMs,
                  [this, path, loops, onComplete] { playNow(path, loops, onComplete); });
    return;
  }
  playNow(path, loops, std::move(onComplete));
}

void SoundManager::playNow(const std::string& path, int loops, std::function<void()> onComplete) {
  ++playSteps_;
  lastPlayed_ = path;
  if (onPlay) onPlay(path);
  if (!audio_) return;  // no audio: nothing to hear
  if (!audio_->hasDevice()) {
    if (!toldNoDevice_) utils_.log(kChannel, "no audio device: sounds are silent");
    toldNoDevice_ = true;
    return;
  }
  int sound = audio_->loadSound(path);
  if (!sound) {
    if (toldUnloadable_.insert(path).second) utils_.log(kChannel, "could not load", path);
    return;
  }
  audio_->play(sound, 0, loops, std::move(onComplete));
}

}  // namespace shell
