// What a frame's drawing may leave out because something opaque lies over it: the background
// drawn as the clear colour, and a cover over the whole output under which nothing shows.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/display/displayObject.h"
#include "engine/render/sdl/context.h"
#include "engine/render/sdl/frame.h"

namespace engine::render::sdl {

// The space a group's children are placed in, given the group's own transform.
inline Affine childSpace(const DisplayObject& group, const Affine& t) {
  if (group.isStageRoot() || !group.anchorChildren) return t;
  const Point off = group.anchorOffset();
  return t * translation(off.x, off.y);
}

// A screen's background is usually the first thing drawn: an opaque rectangle over the whole
// output. Clearing to its colour gives the same pixels without blending a full screen of them
// (a software rasteriser's largest single cost on a still screen). A screen capture over the
// whole output (the game-over screen's background) is opaque as well: it is copied in place
// of being blended.
struct Backdrop {
  bool reached = false;                   // the first drawn object was found (the walk stops)
  const DisplayObject* object = nullptr;  // it, when it is such a rectangle or capture
  SDL_Color clear{0, 0, 0, 255};          // the colour the frame is cleared to
  Affine transform;                       // the capture's, to the output
};

// The first object drawn under `o` (placed by `parent`, at `parentAlpha`) on an output of
// `w` × `h` pixels, when it is such a background.
Backdrop firstDrawn(const DisplayObject& o, const Affine& parent, double parentAlpha, int w, int h);

// Whether `o` drawn under `t` at `alpha` is opaque over every pixel of a `w` × `h` output: a
// plain rectangle, or a screen capture (`capture`) drawn untinted.
bool coversOutput(const DisplayObject& o, const Affine& t, double alpha, bool capture, int w, int h);

// The last opaque rectangle over the whole output in drawing order (a screen change's cover at
// its full opacity) into `f.cover`, and the groups that hold it into `f.coverPath` (`path` is
// the walk's own): what is drawn before it does not show, so the frame neither draws nor readies
// it (a new screen built behind the cover is readied by Renderer::prepare, within its budget).
void findCover(Frame& f, const DisplayObject& o, const Affine& parent, double parentAlpha, int w, int h,
               std::vector<const DisplayObject*>& path);

}  // namespace engine::render::sdl
