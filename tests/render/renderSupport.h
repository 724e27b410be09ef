// Helpers of the renderer tests: headless frames read back as pixels.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/displayObject.h"
#include "engine/display/screen.h"
#include "engine/render/renderer.h"

namespace rendertest {

inline std::string fixtures() { return std::string(ZV_SOURCE_DIR) + "/tests/render/fixtures"; }
inline std::string goldenDir() { return std::string(ZV_SOURCE_DIR) + "/tests/render/golden"; }
inline std::string outputDir() {
  std::string dir = std::string(ZV_BINARY_DIR) + "/render-out";
  std::filesystem::create_directories(dir);
  return dir;
}

struct Rgb {
  // Signed, so a channel can hold the -1 that marks a point off the picture and differences
  // between two colours can go negative.
  int r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0, height = 0;
  // Rows from the top with no padding, so pixel (x, y) is at y * width + x; 0xFF336699 reads as
  // (51, 102, 153).
  std::vector<uint32_t> argb;
  // Off the picture: (-1, -1, -1), which matches no colour.
  Rgb at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    uint32_t p = argb[static_cast<size_t>(y) * width + x];
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
  }
  Rgb atContent(const engine::ScreenMetrics& m, double cx, double cy) const {
    // Floor rather than a plain cast: a position of -0.5 becomes -1, off the picture, where
    // truncation would give pixel 0.
    return at(static_cast<int>(std::floor(m.toPixelX(cx))), static_cast<int>(std::floor(m.toPixelY(cy))));
  }
};

// A file that can't be loaded or converted gives an empty picture of width 0, which callers can
// test for.
inline Picture loadPicture(const std::string& path) {
  Picture out;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return out;
  // One fixed format whatever the file holds, since the shifts in `at` rely on it.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return out;
  out.width = s->w;
  out.height = s->h;
  out.argb.resize(static_cast<size_t>(s->w) * s->h);
  for (int y = 0; y < s->h; ++y) {
    // The pitch counts bytes and may exceed w * 4, so rows are stepped in bytes and copied one by
    // one.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    std::copy(row, row + s->w, out.argb.begin() + static_cast<std::ptrdiff_t>(y) * s->w);
  }
  SDL_FreeSurface(s);
  return out;
}

// Draws the stage, writes it under the output folder and reads it back.
inline Picture frame(engine::render::Renderer& r, const engine::DisplayObject& stage, const engine::ScreenMetrics& m,
                     const std::string& name) {
  std::string path = outputDir() + "/" + name + ".png";
  r.drawFrame(stage, m);
  if (!r.savePng(path)) return {};
  return loadPicture(path);
}

// The tolerance is inclusive and applies to each channel alone: at 12, 230 matches 242 but not
// 243.
inline bool near(Rgb a, Rgb b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string str(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

inline engine::DisplayObjectPtr makeStage() {
  auto stage = engine::newGroup();
  stage->markAsStageRoot();
  return stage;
}

inline engine::ScreenMetrics metrics(int w, int h) {
  engine::ScreenMetrics m;
  m.pixelWidth = w;
  m.pixelHeight = h;
  return m;
}

}  // namespace rendertest
