// What the frame loop offers the managers above the engine: listeners called once per frame,
// and what the current renderer does ahead of a frame (readying a subtree, decoding a picture
// before it is needed) and holds (its texture memory). The runtime implements it; a manager
// that is handed this needs nothing else of the runtime for its frames. The renderer is read
// at each call, so a renderer made anew (a lost context restored) is the one asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/display/displayObject.h"

namespace engine {

class FrameServices {
 public:
  // Called once per frame, after timers and tweens, with the frame's time.
  virtual int addFrameListener(std::function<void(double nowMs)> fn) = 0;
  virtual void removeFrameListener(int id) = 0;
  // Readies what the subtree under `root` needs to be drawn whole and says whether a frame drawn
  // now would show all of it (always true without a renderer, or headless).
  virtual bool prepare(const DisplayObject& root) = 0;
  // A picture a screen is about to show (a mask's picture with `asMask`), decoded ahead of need
  // in a window; headless nothing.
  virtual void preloadPicture(const std::string& name, bool asMask) = 0;
  // The texture memory the renderer holds and may hold, in bytes; zeros without a renderer.
  struct TextureMemory {
    uint64_t heldBytes = 0;
    uint64_t budgetBytes = 0;
  };
  virtual TextureMemory textureMemory() const = 0;

 protected:
  ~FrameServices() = default;
};

}  // namespace engine
