// The texts' textures: a text rasterised at the device size it is drawn at, made on first use
// in each context and kept there (under the memory budget) while frames draw it. In a window a
// text whose drawn size changes from frame to frame (a pop, a panel scaling in) is drawn from the
// raster it has while the change goes on, as long as that one is near its size; it is rasterised
// at its exact size again once the size holds for a frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/display/displayObject.h"
#include "engine/render/fonts.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/pictureStore.h"

namespace engine::render::sdl {

class Texts {
 public:
  // Fonts are read from under `resourceDir` (with the tree's one font library, which its text
  // measurers share); a font that is missing (drawn in the fallback) is named among the store's
  // missing files.
  Texts(const std::string& resourceDir, PictureStore& store)
      : fonts_(FontLibrary::shared(resourceDir)), store_(store) {}

  // Whether a text changing size is drawn from the raster it has (a window's frames); off, every
  // size is rasterised as it is drawn.
  void followSizeChanges(bool on) { followSizes_ = on; }

  // The texture of text `o` drawn under `t` in `ctx`; null when there is nothing to draw.
  SDL_Texture* texture(Context& ctx, const DisplayObject& o, const Affine& t, uint64_t frame);
  // Whether text `o` drawn under `t` in `ctx` needs no rasterising now (it has its raster at that
  // size, or there is nothing to draw).
  bool rasterised(const Context& ctx, const DisplayObject& o, const Affine& t);
  // Queues text `o` under `t` at opacity `alpha`.
  void draw(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend, uint64_t frame);

 private:
  // A text's cache key at `px` pixels; `sized` false leaves the size out (the text's key across
  // its sizes).
  void keyOf(const Context& ctx, const DisplayObject& o, int px, bool sized, std::string& out) const;
  SDL_Texture* rasterise(Context& ctx, const DisplayObject& o, int px);

  // A text's size over the latest frames: the size asked for, the raster's it was drawn from and
  // the frame it was last drawn in.
  struct Sizes {
    int asked = 0, drawn = 0;
    uint64_t frame = 0;
  };

  std::shared_ptr<FontLibrary> fonts_;
  PictureStore& store_;
  std::string key_, nearKey_, textKey_;
  bool followSizes_ = false;
  std::unordered_map<std::string, Sizes> sizes_;
  uint64_t prunedAt_ = 0;
};

}  // namespace engine::render::sdl
