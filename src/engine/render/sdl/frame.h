// One frame's drawing (or a preparation between frames), handed down the tree walk and into the
// mask compositor by reference: what it may spend, what it left out.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/display/displayObject.h"

namespace engine::render::sdl {

struct Frame {
  uint64_t number = 0;      // the frame's count, what the textures it draws record as their last use
  bool budgeted = false;    // a window's frame: pictures decode on threads, compositions within a budget
  bool incomplete = false;  // a mask was left for a later frame's budget
  int composed = 0;         // masks composed for the screen so far
  Uint64 started = 0;       // when its drawing began
  const DisplayObject* backdrop = nullptr;  // the background, drawn as the clear colour
};

inline double msSince(Uint64 counter) {
  return static_cast<double>(SDL_GetPerformanceCounter() - counter) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace engine::render::sdl
