// Screen captures: in a window the stage drawn into a texture of its own on the GPU (nothing is
// read back); headless a copy of the software frame, kept in the picture store. A capture is
// named like a picture and let go once the tree no longer names it; it is the only copy of what
// the screen showed, so the memory budget counts it but never lets it go.
#pragma once

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/display/displayObject.h"
#include "engine/render/sdl/budget.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/pictureStore.h"

namespace engine::render::sdl {

class Captures {
 public:
  explicit Captures(PictureStore& store) : store_(store) {}

  // The name the next capture goes by.
  std::string nextName() { return kCapturePrefix + std::to_string(next_++); }
  // A drawing target of the output's size for a window's capture; null when none can be made.
  static SDL_Texture* target(Context& screen, int w, int h);
  // A window's capture target of w × h made ahead, in a frame before the capture's (see
  // Renderer::prepareCapture): kept with the screen's textures, under the memory budget.
  static void prepareTarget(Context& screen, int w, int h, uint64_t frame);
  // The target made ahead when it has the output's size, else a new one; null when none can be
  // made.
  static SDL_Texture* takeTarget(Context& screen, int w, int h);
  // Keeps a window's capture texture (drawn in `frame`), as the latest drawing.
  void keepTexture(Context& screen, const std::string& name, SDL_Texture* texture, uint64_t frame);
  // Keeps a headless capture's pixels (owned from now on), made in `frame`.
  void keepPixels(const std::string& name, SDL_Surface* pixels, uint64_t frame);
  // A frame was drawn after the latest capture.
  void drawnOver() { latest_.clear(); }

  // The drawn frame as a surface: the headless target itself, or a copy read back from the GPU
  // (from the capture's texture when the latest drawing was a capture). Null when it cannot be
  // read; the caller frees it unless it is the screen's own surface.
  SDL_Surface* readFrame(Context& screen, bool windowed, std::pair<int, int> size) const;

  // Lets go every capture the tree has held and holds no longer (shown or not); one the tree has
  // not held yet waits for the screen it is made for, a while (drawing frame `frame`).
  void releaseUnshown(const DisplayObject& stage, const std::vector<Context*>& contexts, uint64_t frame);
  // The headless captures' pixels, counted under the memory budget and kept (a window's are
  // textures).
  HeldList held() const;

 private:
  void drop(const std::string& name, const std::vector<Context*>& contexts);

  PictureStore& store_;
  int next_ = 1;
  std::string latest_;  // the capture drawn last, when nothing was drawn after it (a window)
};

}  // namespace engine::render::sdl
