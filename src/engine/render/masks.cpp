#include "engine/render/masks.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/polygons.h"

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
  out.opaque = opaqueOf(out);
  return out;
}

namespace {

double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of `points`, counter-clockwise (Andrew's monotone chain).
std::vector<Point> hullOf(std::vector<Point> points) {
  if (points.empty()) return {};
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Point> hull(2 * points.size());
  size_t k = 0;
  for (const Point& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

}  // namespace

std::vector<Point> outlineOf(const Luminance& lum) {
  // Each row's first and last pixel let through, widened by a pixel (a filtered sample reaches
  // that far), then the hull of those corners.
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
  return hullOf(std::move(corners));
}

std::vector<Point> opaqueOf(const Luminance& lum) {
  constexpr uint8_t kOpen = 255;
  constexpr size_t kMostCorners = 24;
  constexpr double kReach = 2;  // pixels around the polygon that must be open too
  // The hull of the open pixels' centres (each row's first and last), a few pixels in from the
  // soft edge, with a few of its corners (a polygon on the corners of a convex one lies inside it).
  std::vector<Point> centres;
  for (int y = 0; y < lum.height; ++y) {
    const uint8_t* row = lum.values.data() + static_cast<size_t>(y) * lum.width;
    int first = -1, last = -1;
    for (int x = 0; x < lum.width; ++x) {
      if (row[x] == kOpen) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first >= 0) centres.insert(centres.end(), {{first + 0.5, y + 0.5}, {last + 0.5, y + 0.5}});
  }
  std::vector<Point> hull = hullOf(std::move(centres));
  if (hull.size() < 3) return {};
  std::vector<Point> poly;
  for (size_t i = 0; i < std::min(hull.size(), kMostCorners); ++i) {
    poly.push_back(hull[i * hull.size() / std::min(hull.size(), kMostCorners)]);
  }
  const std::vector<Point> corners = poly;
  for (size_t i = 0, n = corners.size(); i < n && poly.size() >= 3; ++i) {
    const Point a = corners[i], b = corners[(i + 1) % n];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len > 0) poly = cutTo(poly, [&](const Point& p) { return cross(a, b, p) / len - 4.5; });
  }
  // A mask need not be convex (a slice's point is cut round): every pixel within reach of the
  // polygon is checked, and the polygon cut short of the one nearest its centre that is not open.
  for (int round = 0; round < 32 && poly.size() >= 3; ++round) {
    std::vector<Point> reach;
    for (const Point& p : poly) {
      for (const Point d :
           {Point{-kReach, -kReach}, Point{kReach, -kReach}, Point{kReach, kReach}, Point{-kReach, kReach}})
        reach.push_back({p.x + d.x, p.y + d.y});
    }
    reach = hullOf(std::move(reach));
    Point c{0, 0};
    for (const Point& p : poly) c.x += p.x / poly.size(), c.y += p.y / poly.size();
    double yMin = reach[0].y, yMax = reach[0].y;
    for (const Point& p : reach) yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    bool found = false;
    Point worst{0, 0};
    double nearest = std::numeric_limits<double>::max();
    for (int y = static_cast<int>(std::floor(yMin)); y <= static_cast<int>(std::ceil(yMax)); ++y) {
      const double yc = y + 0.5;
      double x0 = std::numeric_limits<double>::max(), x1 = std::numeric_limits<double>::lowest();
      for (size_t i = 0; i < reach.size(); ++i) {
        const Point& a = reach[i];
        const Point& b = reach[(i + 1) % reach.size()];
        if ((a.y - yc) * (b.y - yc) > 0 || a.y == b.y) continue;
        const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
        x0 = std::min(x0, x), x1 = std::max(x1, x);
      }
      if (x0 > x1) continue;
      for (int x = static_cast<int>(std::ceil(x0 - 0.5)); x <= static_cast<int>(std::floor(x1 - 0.5)); ++x) {
        const bool open = x >= 0 && y >= 0 && x < lum.width && y < lum.height &&
                          lum.values[static_cast<size_t>(y) * lum.width + x] == kOpen;
        if (open) continue;
        const double d = std::hypot(x + 0.5 - c.x, yc - c.y);
        if (d < nearest) nearest = d, worst = {x + 0.5, yc}, found = true;
      }
    }
    if (!found) return poly;
    // Cut beyond the reach of that pixel (a square's corner is √2 × reach away).
    const double keep = nearest - 1.5 * kReach;
    if (!(keep > 0)) return {};
    const Point dir{(worst.x - c.x) / nearest, (worst.y - c.y) / nearest};
    poly = cutTo(poly, [&](const Point& p) { return keep - ((p.x - c.x) * dir.x + (p.y - c.y) * dir.y); });
  }
  return {};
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
