#include "shell/soundManager.h"

#include "shell/shell.h"

namespace shell {

namespace {
constexpr const char* kChannel = "sound";
}

void SoundManager::init() {
  if (!shell_.settingsManager->hasValue("sound", "active")) updateDatabaseState(true);
  toggleSound(getDatabaseState(), true);
}

void SoundManager::toggleSound(bool on, bool doNotStore) {
  shell_.log(kChannel, "toggle!", on);
  active_ = on;
  if (on) {
    enableAllSounds();
  } else {
    disableAllSounds();
  }
  if (!doNotStore) updateDatabaseState(on);
}

void SoundManager::enableAllSounds() {
  shell_.log(kChannel, "enabled sound!");
  setMasterVolume(1);
}

void SoundManager::disableAllSounds() {
  shell_.log(kChannel, "disabled sound!");
  setMasterVolume(0);
}

void SoundManager::setMasterVolume(double volume) {
  masterVolume_ = volume;
  if (auto* audio = shell_.runtime.audio()) audio->setVolume(volume, 0);
}

void SoundManager::updateDatabaseState(bool on) {
  if (on) {
    shell_.settingsManager->enable("sound", "active");
  } else {
    shell_.settingsManager->disable("sound", "active");
  }
}

bool SoundManager::getDatabaseState() const { return shell_.settingsManager->isEnabled("sound", "active"); }

void SoundManager::playSound(const std::string& path, std::optional<double> delayMs, int loops,
                             std::function<void()> onComplete) {
  if (!active_) return;
  if (delayMs && *delayMs > 0) {
    shell_.tntManager->newTimer("soundTimer_" + path, *delayMs,
                                [this, path, loops, onComplete] { playNow(path, loops, onComplete); });
    return;
  }
  playNow(path, loops, std::move(onComplete));
}

void SoundManager::playNow(const std::string& path, int loops, std::function<void()> onComplete) {
  ++playSteps_;
  lastPlayed_ = path;
  if (onPlay) onPlay(path);
  auto* audio = shell_.runtime.audio();
  if (!audio) return;  // no audio device: nothing to hear
  int sound = audio->loadSound(path);
  if (!sound) {
    shell_.log(kChannel, "could not load", path);
    return;
  }
  audio->play(sound, 0, loops, std::move(onComplete));
}

}  // namespace shell
