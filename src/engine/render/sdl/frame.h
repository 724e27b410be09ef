// One frame's drawing (or a preparation between frames), handed down the tree walk and into the
// mask compositor by reference: what it may spend, what it left out.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/display/displayObject.h"

namespace engine::render::sdl {

struct Frame {
  uint64_t number = 0;      // the frame's count, what the textures it draws record as their last use
  bool budgeted = false;    // a window's frame: pictures decode on threads, compositions within a budget
  bool incomplete = false;  // a mask was left for a later frame's budget
  int composed = 0;         // masks composed for the screen so far
  int rasterised = 0;       // texts rasterised by a preparation so far (within the same budget)
  Uint64 started = 0;       // when its drawing began
  const DisplayObject* backdrop = nullptr;  // the background, drawn as the clear colour
  // An opaque rectangle over the whole output (a screen change's cover): nothing drawn before it
  // shows, so a walk skips what comes before it (`hiddenUntil`, cleared once it is reached) except
  // the groups that hold it (`coverPath`).
  const DisplayObject* cover = nullptr;
  const DisplayObject* hiddenUntil = nullptr;
  std::vector<const DisplayObject*> coverPath;
  // Whether `o` is hidden under the cover in the walk under way (the cover itself is drawn).
  bool hiddenUnderCover(const DisplayObject& o) {
    if (!hiddenUntil) return false;
    if (&o == hiddenUntil) {
      hiddenUntil = nullptr;
      return false;
    }
    for (const DisplayObject* p : coverPath) {
      if (p == &o) return false;
    }
    return true;
  }
  // Starts a walk of the frame's tree from its root.
  void beginWalk() { hiddenUntil = cover; }
};

inline double msSince(Uint64 counter) {
  return static_cast<double>(SDL_GetPerformanceCounter() - counter) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace engine::render::sdl
