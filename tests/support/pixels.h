// Reading back pixels of a rendered surface in screenshot tests.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "engine/display/displayObject.h"
#include "engine/display/screen.h"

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

// What the game's pictures are made of, told apart by colour alone.
inline bool isWarm(Pixel p) { return p.r - p.b > 60; }  // the pictographs' yellows and browns
inline bool isGrey(Pixel p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) < 16; }
inline bool isBright(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }

// A screenshot read back from its PNG and probed in content units, so that a check names the
// place on the screen whatever the window size.
class Shot {
 public:
  Shot(const std::string& path, const engine::ScreenMetrics& screen)
      : screen_(screen), surface_(IMG_Load(path.c_str())) {
    if (surface_) SDL_LockSurface(surface_);
  }
  ~Shot() {
    if (!surface_) return;
    SDL_UnlockSurface(surface_);
    SDL_FreeSurface(surface_);
  }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;

  bool loaded() const { return surface_ != nullptr; }
  Pixel at(double cx, double cy) const { return pixelAt(surface_, pixelX(cx), pixelY(cy)); }
  // The share of the pixels in a content rectangle for which `test` holds (0 when it is off screen).
  double share(const engine::Bounds& area, const std::function<bool(Pixel)>& test) const {
    int hits = 0, all = 0;
    for (int y = pixelY(area.yMin); y <= pixelY(area.yMax); ++y)
      for (int x = pixelX(area.xMin); x <= pixelX(area.xMax); ++x, ++all) hits += test(pixelAt(surface_, x, y));
    return all ? static_cast<double>(hits) / all : 0;
  }
  // The same around a content point (a square of 2 × half content units).
  double shareAround(double cx, double cy, double half, const std::function<bool(Pixel)>& test) const {
    return share({cx - half, cy - half, cx + half, cy + half}, test);
  }
  // The same over an object's content bounds.
  double shareOver(const engine::DisplayObject& o, const std::function<bool(Pixel)>& test) const {
    return share(o.contentBounds(), test);
  }

 private:
  int pixelX(double cx) const { return std::clamp(static_cast<int>(screen_.toPixelX(cx)), 0, surface_->w - 1); }
  int pixelY(double cy) const { return std::clamp(static_cast<int>(screen_.toPixelY(cy)), 0, surface_->h - 1); }
  engine::ScreenMetrics screen_;
  SDL_Surface* surface_;
};

}  // namespace testing_support
