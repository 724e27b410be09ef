// The picture store's decoding: picture files decoded into the pixel format every context draws
// from (refused before decoding when a file declares a size past the limits), masks turned into
// their luminance, each on a thread of its own when a window's frame must not wait. Decoded
// pixels live on the CPU; nothing here sees an SDL_Renderer.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/masks.h"

namespace engine::render::sdl {

// A picture file declaring more than this is refused before it is decoded.
constexpr int kMaxPictureSide = 8192;
constexpr uint64_t kMaxPicturePixels = 32ull * 1024 * 1024;

// Why a picture file is not decoded at all (its header declares a size past the limits); empty
// when it may be decoded.
std::string refusalOf(const std::string& path);

// A picture file decoded into ARGB8888; null when it cannot be read or is refused (with
// `refusal` saying why).
SDL_Surface* decodePicture(const std::string& path, std::string* refusal = nullptr);

// A mask's luminance as the alpha of white texels, what its GPU texture holds.
std::vector<uint32_t> maskTexels(const Luminance& lum);

// A picture decoded on a thread of its own, so that a window's frame never waits for a decoder;
// for a mask, its luminance and the texels of its mask texture are made there too.
struct Decoding {
  std::string path;
  bool asMask = false;
  SDL_Thread* thread = nullptr;
  std::atomic<bool> done{false};
  SDL_Surface* surface = nullptr;  // a picture's decoded pixels (null when it cannot be read)
  std::string refusal;             // why the file was not decoded at all, when it was refused
  Luminance luminance;             // a mask's
  std::vector<uint32_t> texels;    // a mask's luminance as the alpha of white
  SDL_Texture* texture = nullptr;  // a mask's GPU texture while its rows go up, a few a frame
  int uploadedRows = 0;
  bool started = false;   // false while it waits for a free decoder
  bool threaded = false;  // decoded on a thread of its own (not here, for want of one)
  uint64_t frame = 0;     // the frame it was asked for in

  static int run(void* self) {
    auto* job = static_cast<Decoding*>(self);
    job->surface = decodePicture(job->path, &job->refusal);
    if (job->asMask && job->surface) {
      job->luminance = luminanceOf(*job->surface);
      job->texels = maskTexels(job->luminance);
      SDL_FreeSurface(job->surface);
      job->surface = nullptr;
    }
    job->done.store(true, std::memory_order_release);
    return 0;
  }
  bool ready() const { return done.load(std::memory_order_acquire); }
  void start() {
    started = true;
    thread = SDL_CreateThread(&Decoding::run, "decode", this);
    threaded = thread != nullptr;
    if (!thread) run(this);  // no thread to be had: decoded here
  }
  // Finished when this returns: waited for, or decoded here when it had not started.
  void wait() {
    if (!started) {
      started = true;
      run(this);
    }
    if (thread) SDL_WaitThread(thread, nullptr);
    thread = nullptr;
  }
  ~Decoding() {
    if (thread) SDL_WaitThread(thread, nullptr);
    if (surface) SDL_FreeSurface(surface);
  }
};

}  // namespace engine::render::sdl
