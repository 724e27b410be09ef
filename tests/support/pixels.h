// Reading back pixels of a rendered surface in screenshot tests.
#pragma once

#include <SDL.h>

#include <cstring>

namespace testing_support {

struct Pixel {
  int r, g, b;
};

inline Pixel pixelAt(SDL_Surface* s, int x, int y) {
  Uint32 value = 0;
  auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  std::memcpy(&value, p, s->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return {r, g, b};
}

}  // namespace testing_support
