// The texts' textures: a text rasterised at the device size it is drawn at, made on first use
// in each context and kept there (under the memory budget) while frames draw it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "engine/display/displayObject.h"
#include "engine/render/fonts.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/pictureStore.h"

namespace engine::render::sdl {

class Texts {
 public:
  // Fonts are read from under `resourceDir`; a font that is missing (drawn in the fallback) is
  // named among the store's missing files.
  Texts(const std::string& resourceDir, PictureStore& store) : fonts_(resourceDir), store_(store) {}

  // The texture of text `o` drawn under `t` in `ctx`; null when there is nothing to draw.
  SDL_Texture* texture(Context& ctx, const DisplayObject& o, const Affine& t, uint64_t frame);
  // Queues text `o` under `t` at opacity `alpha`.
  void draw(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend, uint64_t frame);

 private:
  FontLibrary fonts_;
  PictureStore& store_;
  std::string key_;
};

}  // namespace engine::render::sdl
