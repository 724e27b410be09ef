#include "engine/render/sdl/outlines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine::render::sdl {

namespace {

double cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

double doubleArea(const Polygon& poly) {
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& a = poly[i];
    const Point& b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

Polygon grown(const Polygon& poly, double by) {
  const size_t n = poly.size();
  if (n < 3) return {};
  const double area = doubleArea(poly);
  if (!(std::abs(area) > 0)) return {};
  const double out = area > 0 ? 1 : -1;  // which side of each edge is outside
  auto normal = [&](const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    return len > 0 ? Point{out * dy / len, -out * dx / len} : Point{0, 0};
  };
  Polygon moved;
  moved.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Point& prev = poly[(i + n - 1) % n];
    const Point& p = poly[i];
    const Point& next = poly[(i + 1) % n];
    const Point n1 = normal(prev, p), n2 = normal(p, next);
    // The corner where both moved edges meet (a sharp one reaches far).
    const double k = by / std::max(1 + n1.x * n2.x + n1.y * n2.y, 1e-3);
    moved.push_back({p.x + (n1.x + n2.x) * k, p.y + (n1.y + n2.y) * k});
  }
  return moved;
}

Polygon shrunk(const Polygon& poly, double by) {
  const size_t n = poly.size();
  if (n < 3) return {};
  const double sign = doubleArea(poly) < 0 ? -1 : 1;
  Polygon out = poly;
  for (size_t i = 0; i < n && out.size() >= 3; ++i) {
    const Point a = poly[i], b = poly[(i + 1) % n];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len > 0)) continue;
    out = cutTo(out, [&](const Point& p) { return sign * cross(a, b, p) / len - by; });
  }
  return out.size() >= 3 && std::abs(doubleArea(out)) > 1e-12 ? out : Polygon{};
}

Outline::Outline(Polygon p) : points(std::move(p)) {
  box = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
         std::numeric_limits<double>::lowest()};
  for (const Point& v : points) {
    box.xMin = std::min(box.xMin, v.x), box.yMin = std::min(box.yMin, v.y);
    box.xMax = std::max(box.xMax, v.x), box.yMax = std::max(box.yMax, v.y);
  }
  const double area = points.size() >= 3 ? doubleArea(points) : 0;
  winding = area > 0 ? 1 : area < 0 ? -1 : 0;
}

namespace {

// Whether the line through some edge of the convex outline `edges` has `other` wholly on its
// outer side (or on it).
bool anEdgeSeparates(const Outline& edges, const Polygon& other) {
  const Polygon& poly = edges.points;
  if (edges.winding == 0) return false;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % poly.size()];
    // Neighbours usually reach inside an edge with their first corners.
    bool inside = false;
    for (const Point& v : other) {
      if (edges.winding * cross(p, q, v) > 0) {
        inside = true;
        break;
      }
    }
    if (!inside) return true;
  }
  return false;
}

}  // namespace

bool apart(const Outline& a, const Outline& b) {
  // Most pairs on a screen lie far apart: their bounding boxes tell at once.
  const Bounds &ba = a.box, &bb = b.box;
  if (ba.xMax <= bb.xMin || bb.xMax <= ba.xMin || ba.yMax <= bb.yMin || bb.yMax <= ba.yMin) return true;
  return anEdgeSeparates(a, b.points) || anEdgeSeparates(b, a.points);
}

Polygon intersected(const Polygon& a, const Polygon& b) {
  if (a.size() < 3 || b.size() < 3) return {};
  const double sign = doubleArea(b) < 0 ? -1 : 1;
  Polygon out = a;
  for (size_t i = 0; i < b.size() && out.size() >= 3; ++i) {
    const Point p = b[i], q = b[(i + 1) % b.size()];
    out = cutTo(out, [&](const Point& x) { return sign * cross(p, q, x); });
  }
  return out.size() >= 3 ? out : Polygon{};
}

Polygon shownPart(const Polygon& outline, double by, const Bounds& rect) {
  Polygon part = grown(outline, by);
  part = cutTo(part, [&](const Point& p) { return p.x - rect.xMin; });
  part = cutTo(part, [&](const Point& p) { return rect.xMax - p.x; });
  part = cutTo(part, [&](const Point& p) { return p.y - rect.yMin; });
  part = cutTo(part, [&](const Point& p) { return rect.yMax - p.y; });
  return part.size() >= 3 ? part : Polygon{};
}

Polygon regularPolygon(Point centre, double radius, int n) {
  Polygon out;
  if (!(radius > 0) || n < 3) return out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / n;
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return out;
}

Ring ringBetween(const Polygon& outerIn, const Polygon& innerIn) {
  if (outerIn.size() < 3 || innerIn.size() < 3) return {};
  Polygon outer = outerIn, inner = innerIn;
  // Both counter-clockwise in the same sense.
  if (doubleArea(outer) < 0) std::reverse(outer.begin(), outer.end());
  if (doubleArea(inner) < 0) std::reverse(inner.begin(), inner.end());
  const int nb = static_cast<int>(inner.size()), na = static_cast<int>(outer.size());
  Point c{0, 0};
  for (const Point& p : inner) c.x += p.x / nb, c.y += p.y / nb;
  // Where the ray from the centre through each inner corner leaves the outer polygon, and on
  // which of its edges.
  std::vector<Point> exits(inner.size());
  std::vector<int> edges(inner.size());
  for (int k = 0; k < nb; ++k) {
    const Point d{inner[k].x - c.x, inner[k].y - c.y};
    double bestT = -1, bestMiss = std::numeric_limits<double>::max();
    int best = -1;
    for (int i = 0; i < na; ++i) {
      const Point& a = outer[i];
      const Point& b = outer[(i + 1) % na];
      const Point e{b.x - a.x, b.y - a.y};
      const double den = d.x * e.y - d.y * e.x;
      if (!(std::abs(den) > 1e-15)) continue;
      const double t = ((a.x - c.x) * e.y - (a.y - c.y) * e.x) / den;
      const double u = ((a.x - c.x) * d.y - (a.y - c.y) * d.x) / den;
      if (!(t > 0)) continue;
      const double miss = std::max({0.0, -u, u - 1});
      if (miss < bestMiss) bestMiss = miss, bestT = t, best = i;
    }
    // An inner corner outside the outer polygon, or a centre outside it.
    if (best < 0 || bestMiss > 1e-6 || bestT < 1 - 1e-9) return {};
    exits[k] = {c.x + d.x * bestT, c.y + d.y * bestT};
    edges[k] = best;
  }
  Ring ring;
  ring.points = inner;
  ring.points.insert(ring.points.end(), exits.begin(), exits.end());
  ring.points.insert(ring.points.end(), outer.begin(), outer.end());
  // Between the rays through inner corners k and k + 1: the convex piece of the outer polygon
  // beyond the inner edge, fanned out from corner k.
  std::vector<int> piece;
  for (int k = 0; k < nb; ++k) {
    const int next = (k + 1) % nb;
    piece.assign({k, nb + k});
    for (int j = edges[k], steps = 0; j != edges[next] && steps < na; ++steps) {
      j = (j + 1) % na;
      piece.push_back(2 * nb + j);
    }
    piece.insert(piece.end(), {nb + next, next});
    for (size_t i = 1; i + 1 < piece.size(); ++i) {
      ring.indices.insert(ring.indices.end(), {piece[0], piece[i], piece[i + 1]});
    }
  }
  return ring;
}

}  // namespace engine::render::sdl
