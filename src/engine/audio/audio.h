// Sound playback on channels with a master volume, on SDL_mixer. Headless runs open the mixer on
// SDL's dummy audio driver, so the same paths run without a sound card. Nothing here throws;
// a sound that cannot be loaded is reported by an empty handle.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Audio {
 public:
  virtual ~Audio() = default;
  // Loads (once) a sound file relative to the resource root; 0 when it cannot be loaded.
  virtual int loadSound(const std::string& path) = 0;
  // Plays a loaded sound on a free channel (or `channel` when ≥ 1). Returns the channel used,
  // 0 when nothing plays. `onComplete` runs on the engine thread when the sound ends.
  virtual int play(int sound, int channel = 0, int loops = 0, std::function<void()> onComplete = {}) = 0;
  virtual void stop(int channel = 0) = 0;  // 0: every channel
  // Volume 0..1 of one channel, or the master volume when channel is 0.
  virtual void setVolume(double volume, int channel = 0) = 0;
  virtual double volume(int channel = 0) const = 0;
  // Runs completion callbacks of finished sounds; called once per frame.
  virtual void poll() = 0;
  virtual bool isPlaying(int channel) const = 0;
  // False when no audio device could be opened: every call is accepted and nothing sounds.
  virtual bool hasDevice() const { return true; }

  // An exception escaping a completion callback is handed here (poll goes on); without a
  // handler it is written to stderr.
  std::function<void(const std::string& what)> onError;
};

std::unique_ptr<Audio> createAudio(const std::string& resourceDir);

}  // namespace engine
