// What the decoders finished goes into the caches: decoded pictures into the picture store, and
// a decoded mask's luminance with, when the compositor works on the GPU, its texture in the
// screen's context, uploaded a few rows a frame ahead of the composition that needs it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/masks.h"
#include "engine/render/sdl/compositor.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/frame.h"
#include "engine/render/sdl/pictureStore.h"

namespace engine::render::sdl {

// A mask picture's luminance as a frame finds it: null when unreadable or still decoding
// (`pending`).
struct MaskLuminance {
  const Luminance* luminance = nullptr;
  bool pending = false;
};

class MaskUploads {
 public:
  MaskUploads(PictureStore& store, Compositor& compositor) : store_(store), compositor_(compositor) {}

  // Takes what the decoders finished since the last frame (one mask's upload at a time, and none
  // in a frame that takes newly decoded pictures).
  void adoptDecoded(Context& screen, uint64_t frame);
  // Mask picture `name`'s luminance: from the store, a finished decoder, or decoded now from the
  // picture (a capture, or one decoded as a picture already).
  MaskLuminance luminance(Context& screen, const Frame& f, const std::string& name);

 private:
  bool uploadRows(Context& screen, Decoding& job, int rows);
  const Luminance* completeMask(Context& screen, const std::string& name, Decoding& job, uint64_t frame);
  const Luminance* adoptMask(const std::string& name, Decoding& job);

  PictureStore& store_;
  Compositor& compositor_;
};

}  // namespace engine::render::sdl
