// Sound on SDL_mixer. Channels are numbered from 1 here (0 means "any" or "all"), from 0 in
// SDL_mixer. The mixer's channel-finished hook runs on the audio thread; it only raises a flag,
// and poll() on the engine thread turns finished channels into completion callbacks.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <vector>

#include "engine/audio/audio.h"

namespace engine {

namespace {

constexpr int kChannels = 32;

std::atomic<bool> gChannelFinished{false};

void onChannelFinished(int /*channel*/) { gChannelFinished.store(true); }

int mixVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }

// Used when the mixer cannot be opened: every call is accepted and nothing sounds.
class SilentAudio final : public Audio {
 public:
  int loadSound(const std::string&) override { return 0; }
  int play(int, int, int, std::function<void()>) override { return 0; }
  void stop(int) override {}
  void setVolume(double v, int channel) override { volumes_[channel] = std::clamp(v, 0.0, 1.0); }
  double volume(int channel) const override {
    auto it = volumes_.find(channel);
    return it == volumes_.end() ? 1.0 : it->second;
  }
  void poll() override {}
  bool isPlaying(int) const override { return false; }
  bool hasDevice() const override { return false; }

 private:
  std::map<int, double> volumes_;
};

class MixerAudio final : public Audio {
 public:
  explicit MixerAudio(std::string resourceDir) : resourceDir_(std::move(resourceDir)) {
    channels_ = Mix_AllocateChannels(kChannels);
    completions_.resize(static_cast<size_t>(std::max(channels_, 0)));
    channelVolumes_.assign(completions_.size(), 1.0);
    Mix_ChannelFinished(onChannelFinished);
  }

  ~MixerAudio() override {
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* chunk : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int loadSound(const std::string& path) override {
    auto it = byPath_.find(path);
    if (it != byPath_.end()) return it->second;
    std::string full = resourceDir_.empty() ? path : resourceDir_ + "/" + path;
    Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
    if (!chunk) {
      std::fprintf(stderr, "audio: cannot load %s: %s\n", full.c_str(), Mix_GetError());
      byPath_.emplace(path, 0);
      return 0;
    }
    chunks_.push_back(chunk);
    int handle = static_cast<int>(chunks_.size());
    byPath_.emplace(path, handle);
    return handle;
  }

  int play(int sound, int channel, int loops, std::function<void()> onComplete) override {
    if (sound < 1 || sound > static_cast<int>(chunks_.size())) return 0;
    if (channel > channels_) return 0;
    int want = channel >= 1 ? channel - 1 : -1;
    // A sound still on the asked channel ends now; its completion runs at the next poll.
    if (want >= 0 && Mix_Playing(want)) Mix_HaltChannel(want);
    int used = Mix_PlayChannel(want, chunks_[sound - 1], loops);
    if (used < 0) return 0;
    // The channel was free, but its last sound's completion may not have been polled yet.
    if (completions_[used]) due_.push_back(std::move(completions_[used]));
    completions_[used] = std::move(onComplete);
    return used + 1;
  }

  void stop(int channel) override {
    if (channel > channels_) return;
    Mix_HaltChannel(channel >= 1 ? channel - 1 : -1);
  }

  void setVolume(double v, int channel) override {
    v = std::clamp(v, 0.0, 1.0);
    if (channel <= 0) {
      master_ = v;
      Mix_MasterVolume(mixVolume(v));
      return;
    }
    if (channel > channels_) return;
    channelVolumes_[channel - 1] = v;
    Mix_Volume(channel - 1, mixVolume(v));
  }

  double volume(int channel) const override {
    if (channel <= 0) return master_;
    if (channel > channels_) return 0;
    return channelVolumes_[channel - 1];
  }

  void poll() override {
    if (gChannelFinished.exchange(false)) {
      for (int ch = 0; ch < channels_; ++ch) {
        // Mix_Playing, not the hook's flag, decides: the channel may have been reused since.
        if (completions_[ch] && !Mix_Playing(ch)) due_.push_back(std::move(completions_[ch]));
      }
    }
    if (due_.empty()) return;
    std::vector<std::function<void()>> run;
    run.swap(due_);
    for (auto& fn : run) {
      if (!fn) continue;
      try {
        fn();
      } catch (const std::exception& e) {
        if (onError) {
          onError(e.what());
        } else {
          std::fprintf(stderr, "audio: error in a completion: %s\n", e.what());
        }
      }
    }
  }

  bool isPlaying(int channel) const override {
    if (channel < 1 || channel > channels_) return false;
    return Mix_Playing(channel - 1) != 0;
  }

 private:
  std::string resourceDir_;
  int channels_ = 0;
  std::vector<Mix_Chunk*> chunks_;
  std::map<std::string, int> byPath_;
  std::vector<std::function<void()>> completions_;  // by mixer channel
  std::vector<std::function<void()>> due_;
  std::vector<double> channelVolumes_;
  double master_ = 1.0;
};

bool openMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "audio: no audio (%s); sounds are silent\n", SDL_GetError());
    return false;
  }
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::fprintf(stderr, "audio: cannot open the mixer (%s); sounds are silent\n", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Audio> createAudio(const std::string& resourceDir) {
  if (!openMixer()) return std::make_unique<SilentAudio>();
  return std::make_unique<MixerAudio>(resourceDir);
}

}  // namespace engine
