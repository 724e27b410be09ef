// The pictures' textures in each context, made from the picture store's decoded pixels on first
// use: an image name draws the variant picked for the content scale it was last drawn at.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/display/displayObject.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/frame.h"
#include "engine/render/sdl/pictureStore.h"

namespace engine::render::sdl {

// A picture's texture as a frame finds it: null when it cannot be read, or with `pending` while a
// window's decoder still works on it (the frame goes on without it).
struct PictureTexture {
  SDL_Texture* texture = nullptr;
  bool pending = false;
};

// Image `name`'s texture in `ctx`, drawn at content scale `contentScale`.
PictureTexture imageTexture(PictureStore& store, const Frame& f, Context& ctx, const std::string& name,
                            double contentScale);

// Whether a picture the subtree under `o` draws is still decoding in `ctx` (its decoding and its
// texture are started on the way).
bool picturesPending(PictureStore& store, const Frame& f, Context& ctx, const DisplayObject& o, double contentScale);

// Starts decoding the pictures inside a masked object whose mask is not decoded yet, so that its
// composition does not then wait for them in turn.
void requestPictures(PictureStore& store, const Frame& f, const DisplayObject& o, double contentScale);

}  // namespace engine::render::sdl
