#include "engine/render/masks.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine::render {

Luminance luminanceOf(const SDL_Surface& picture) {
  Luminance out;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&picture), SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return out;
  out.width = argb->w;
  out.height = argb->h;
  out.values.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Rec. 601 weights in 1/256ths; a transparent pixel counts as black.
      uint32_t lum = (77 * r + 150 * g + 29 * b) >> 8;
      out.values[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(lum * a / 255);
    }
  }
  SDL_FreeSurface(argb);
  out.outline = outlineOf(out);
  out.outlined = true;
  return out;
}

std::vector<Point> outlineOf(const Luminance& lum) {
  // Each row's first and last pixel let through, widened by a pixel (a filtered sample reaches
  // that far), then the hull of those corners (Andrew's monotone chain).
  std::vector<Point> corners;
  for (int y = 0; y < lum.height; ++y) {
    const uint8_t* row = lum.values.data() + static_cast<size_t>(y) * lum.width;
    int first = -1, last = -1;
    for (int x = 0; x < lum.width; ++x) {
      if (row[x] != 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    const double x0 = std::max(0, first - 1), x1 = std::min(lum.width, last + 2);
    const double y0 = std::max(0, y - 1), y1 = std::min(lum.height, y + 2);
    corners.insert(corners.end(), {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}});
  }
  if (corners.empty()) return {};
  std::sort(corners.begin(), corners.end(),
            [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Point> hull(2 * corners.size());
  size_t k = 0;
  for (const Point& p : corners) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (size_t i = corners.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
    hull[k++] = corners[i];
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

Affine maskTransform(const Mask& m, int w, int h) {
  constexpr double kPi = 3.14159265358979323846;
  double r = m.rotation * kPi / 180.0;
  double cs = std::cos(r), sn = std::sin(r);
  Affine place{cs * m.xScale, sn * m.xScale, -sn * m.yScale, cs * m.yScale, m.x, m.y};
  return place * Affine{1, 0, 0, 1, -w * 0.5, -h * 0.5};
}

void applyMask(const uint32_t* src, int srcPitch, int width, int height, const Affine& toLocal, const Luminance& mask,
               const Affine& maskToLocal, uint32_t* dst) {
  // Picture pixel centre -> mask picture coordinates, stepped linearly along each row.
  Affine toMask = maskToLocal.inverse() * toLocal;
  const int mw = mask.width, mh = mask.height;
  const uint8_t* lum = mask.values.data();
  auto sample = [&](int x, int y) -> int {
    if (x < 0 || y < 0 || x >= mw || y >= mh) return 0;
    return lum[static_cast<size_t>(y) * mw + x];
  };
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) + y * srcPitch);
    uint32_t* out = dst + static_cast<size_t>(y) * width;
    Point p = toMask.apply({0.5, y + 0.5});
    double u = p.x - 0.5, v = p.y - 0.5;  // texel centres sit at +0.5
    for (int x = 0; x < width; ++x, u += toMask.a, v += toMask.b) {
      uint32_t px = row[x];
      uint32_t a = px >> 24;
      if (a == 0 || u <= -1 || v <= -1 || u >= mw || v >= mh) {
        out[x] = 0;
        continue;
      }
      int ix = static_cast<int>(std::floor(u)), iy = static_cast<int>(std::floor(v));
      int fx = static_cast<int>((u - ix) * 256), fy = static_cast<int>((v - iy) * 256);
      int top = sample(ix, iy) * (256 - fx) + sample(ix + 1, iy) * fx;
      int bottom = sample(ix, iy + 1) * (256 - fx) + sample(ix + 1, iy + 1) * fx;
      uint32_t m = static_cast<uint32_t>((top * (256 - fy) + bottom * fy) >> 16);  // 0..255
      uint32_t outA = (a * m + 127) / 255;
      if (outA == 0) {
        out[x] = 0;
        continue;
      }
      // The drawn picture is premultiplied; the texture is straight alpha.
      uint32_t r = std::min<uint32_t>(255, (((px >> 16) & 0xFF) * 255 + a / 2) / a);
      uint32_t g = std::min<uint32_t>(255, (((px >> 8) & 0xFF) * 255 + a / 2) / a);
      uint32_t b = std::min<uint32_t>(255, ((px & 0xFF) * 255 + a / 2) / a);
      out[x] = (outA << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

}  // namespace engine::render
