// Bitmap masks composed on the CPU: the luminance of a mask picture multiplies the alpha of a
// picture of the masked object drawn in its own local space.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/display/displayObject.h"

struct SDL_Surface;

namespace engine::render {

// Luminance (times alpha) of a mask picture, one byte per pixel, and the convex outline of its
// pixels that let anything through (`outlined`: known; a picture's corners, in its pixels, with
// a pixel of slack around each), which a composite need not reach beyond.
struct Luminance {
  int width = 0, height = 0;
  std::vector<uint8_t> values;
  bool outlined = false;
  std::vector<Point> outline;  // counter-clockwise; empty when nothing gets through
  // A convex polygon (in its pixels) within which, and within two pixels of which, every pixel
  // lets everything through: a filtered sample there reads a fully open mask. Empty: none known.
  std::vector<Point> opaque;
};

// The `opaque` polygon of `lum` (see Luminance).
std::vector<Point> opaqueOf(const Luminance& lum);

// The convex outline of the pixels of `lum` above zero (see Luminance).
std::vector<Point> outlineOf(const Luminance& lum);

Luminance luminanceOf(const SDL_Surface& picture);

// From mask-picture pixels to the masked object's local coordinates: the picture centred on the
// object's origin, then scaled, turned (degrees, clockwise) and moved by the mask's own fields.
Affine maskTransform(const Mask& mask, int pictureWidth, int pictureHeight);

// Multiplies a premultiplied ARGB8888 picture of the object (`src`, `width` × `height` pixels,
// `srcPitch` bytes a row) by the mask and writes straight-alpha ARGB8888 to `dst` (tightly
// packed). `toLocal` maps picture pixel corners to the object's local coordinates. Outside the
// mask picture the result is transparent.
void applyMask(const uint32_t* src, int srcPitch, int width, int height, const Affine& toLocal, const Luminance& mask,
               const Affine& maskToLocal, uint32_t* dst);

}  // namespace engine::render
