#include "engine/render/geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Longest miter, in multiples of the offset: sharper corners are cut to this length.
constexpr double kMiterLimit = 4.0;

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double signedArea(const std::vector<Point>& p) {
  double s = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) s += p[j].x * p[i].y - p[i].x * p[j].y;
  return s * 0.5;
}

Point unitNormal(Point a, Point b) {
  // With a positive signed area (y down), (dy, -dx) points out of the shape.
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = std::hypot(dx, dy);
  if (len < 1e-12) return {0, 0};
  return {dy / len, -dx / len};
}

// Offset direction at a corner between two edges with unit normals n0 and n1, scaled so that
// moving by it keeps both edges at unit distance.
Point miter(Point n0, Point n1) {
  double sx = n0.x + n1.x, sy = n0.y + n1.y;
  double denom = 1 + n0.x * n1.x + n0.y * n1.y;
  if (denom < 1e-6) return n1;  // the edge folds back on itself
  Point m{sx / denom, sy / denom};
  double len = std::hypot(m.x, m.y);
  if (len > kMiterLimit) m = {m.x * kMiterLimit / len, m.y * kMiterLimit / len};
  return m;
}

// Drops repeated points (and a closing copy of the first) that would give zero-length edges.
std::vector<Point> cleaned(const std::vector<Point>& in, bool closed) {
  std::vector<Point> out;
  out.reserve(in.size());
  for (const Point& p : in) {
    if (!out.empty() && std::abs(out.back().x - p.x) < 1e-9 && std::abs(out.back().y - p.y) < 1e-9) continue;
    out.push_back(p);
  }
  if (closed && out.size() > 1 && std::abs(out.front().x - out.back().x) < 1e-9 &&
      std::abs(out.front().y - out.back().y) < 1e-9) {
    out.pop_back();
  }
  return out;
}

MeshVertex vertex(Point p, Point dir, double dirSign, Paint paint, bool opaque, bool strokeInner = false) {
  MeshVertex v;
  v.x = static_cast<float>(p.x);
  v.y = static_cast<float>(p.y);
  v.dx = static_cast<float>(dir.x * dirSign);
  v.dy = static_cast<float>(dir.y * dirSign);
  v.paint = paint;
  v.opaque = opaque;
  v.strokeInner = strokeInner;
  return v;
}

// Quads between two rails of `count` vertices starting at a and b; `closed` joins the ends.
void stitch(std::vector<int>& idx, int a, int b, int count, bool closed) {
  int last = closed ? count : count - 1;
  for (int i = 0; i < last; ++i) {
    int j = (i + 1) % count;
    idx.insert(idx.end(), {a + i, b + i, b + j, a + i, b + j, a + j});
  }
}

// Four rails around a centre line offset by ±half along the miters: transparent, opaque,
// opaque, transparent. Used for strokes of outlines and for lines.
void addStrokeRails(const std::vector<Point>& pts, const std::vector<Point>& miters, double half, bool closed,
                    Mesh& out) {
  int n = static_cast<int>(pts.size());
  int base = static_cast<int>(out.vertices.size());
  for (int rail = 0; rail < 4; ++rail) {
    double side = rail < 2 ? -half : half;
    double dirSign = (rail == 0 || rail == 2) ? -1 : 1;
    bool opaque = rail == 1 || rail == 2;
    for (int i = 0; i < n; ++i) {
      Point p{pts[i].x + miters[i].x * side, pts[i].y + miters[i].y * side};
      out.vertices.push_back(vertex(p, miters[i], dirSign, Paint::Stroke, opaque, opaque));
    }
  }
  stitch(out.indices, base, base + n, n, closed);
  stitch(out.indices, base + n, base + 2 * n, n, closed);
  stitch(out.indices, base + 2 * n, base + 3 * n, n, closed);
}

// A closed outline: feathered fill and, with a stroke width, a feathered ring centred on it.
void addOutline(std::vector<Point> pts, double strokeWidth, Mesh& out) {
  pts = cleaned(pts, true);
  if (pts.size() < 3) return;
  if (signedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
  int n = static_cast<int>(pts.size());
  std::vector<Point> miters(pts.size());
  for (int i = 0; i < n; ++i) {
    Point n0 = unitNormal(pts[(i + n - 1) % n], pts[i]);
    Point n1 = unitNormal(pts[i], pts[(i + 1) % n]);
    miters[i] = miter(n0, n1);
  }
  int base = static_cast<int>(out.vertices.size());
  for (int i = 0; i < n; ++i) out.vertices.push_back(vertex(pts[i], miters[i], -1, Paint::Fill, true));
  for (int i = 0; i < n; ++i) out.vertices.push_back(vertex(pts[i], miters[i], 1, Paint::Fill, false));
  triangulate(pts, base, out.indices);
  stitch(out.indices, base, base + n, n, true);
  if (strokeWidth > 0) addStrokeRails(pts, miters, strokeWidth * 0.5, true, out);
}

void addPolyline(const std::vector<Point>& in, double strokeWidth, Mesh& out) {
  std::vector<Point> pts = cleaned(in, false);
  if (pts.size() < 2 || strokeWidth <= 0) return;
  int n = static_cast<int>(pts.size());
  std::vector<Point> miters(pts.size());
  for (int i = 0; i < n; ++i) {
    Point n0 = i > 0 ? unitNormal(pts[i - 1], pts[i]) : unitNormal(pts[0], pts[1]);
    Point n1 = i < n - 1 ? unitNormal(pts[i], pts[i + 1]) : n0;
    miters[i] = miter(n0, n1);
  }
  addStrokeRails(pts, miters, strokeWidth * 0.5, false, out);
}

void addArc(std::vector<Point>& pts, double cx, double cy, double r, double from, double to, int steps) {
  for (int i = 0; i <= steps; ++i) {
    double a = from + (to - from) * i / steps;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
}

bool insideTriangle(Point p, Point a, Point b, Point c) {
  double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

}  // namespace

int circleSegments(double pixelRadius) {
  if (!(pixelRadius > 1)) return 8;
  // A chord over the angle `step` lies r (1 - cos(step / 2)) inside the arc.
  double step = 2 * std::acos(std::max(-1.0, 1 - 0.25 / pixelRadius));
  int n = static_cast<int>(std::ceil(2 * kPi / std::max(step, 1e-3)));
  n = (n + 7) / 8 * 8;
  return std::clamp(n, 8, 512);
}

void triangulate(const std::vector<Point>& poly, int base, std::vector<int>& out) {
  int n = static_cast<int>(poly.size());
  if (n < 3) return;
  double orient = signedArea(poly) >= 0 ? 1 : -1;
  bool convex = true;
  for (int i = 0; i < n && convex; ++i) {
    double c = cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]) * orient;
    if (c < -1e-9) convex = false;
  }
  if (convex) {
    for (int i = 1; i + 1 < n; ++i) out.insert(out.end(), {base, base + i, base + i + 1});
    return;
  }
  // Ear clipping on a list kept in positive orientation.
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = orient > 0 ? i : n - 1 - i;
  while (v.size() > 3) {
    int m = static_cast<int>(v.size());
    bool clipped = false;
    for (int i = 0; i < m; ++i) {
      int ia = v[(i + m - 1) % m], ib = v[i], ic = v[(i + 1) % m];
      const Point &a = poly[ia], &b = poly[ib], &c = poly[ic];
      if (cross(a, b, c) <= 1e-12) continue;  // reflex or flat corner
      bool empty = true;
      for (int k = 0; k < m && empty; ++k) {
        int ik = v[k];
        if (ik == ia || ik == ib || ik == ic) continue;
        if (insideTriangle(poly[ik], a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.insert(out.end(), {base + ia, base + ib, base + ic});
      v.erase(v.begin() + i);
      clipped = true;
      break;
    }
    if (!clipped) break;  // self-intersecting outline: fan the rest
  }
  for (size_t i = 1; i + 1 < v.size(); ++i) out.insert(out.end(), {base + v[0], base + v[i], base + v[i + 1]});
}

void buildShapeMesh(const DisplayObject& o, int segments, Mesh& out) {
  out.clear();
  using K = DisplayObject::Kind;
  switch (o.kind) {
    case K::Rect: {
      if (o.width <= 0 || o.height <= 0) return;
      addOutline({{0, 0}, {o.width, 0}, {o.width, o.height}, {0, o.height}}, o.strokeWidth, out);
      return;
    }
    case K::RoundedRect: {
      if (o.width <= 0 || o.height <= 0) return;
      double r = std::clamp(o.cornerRadius, 0.0, std::min(o.width, o.height) * 0.5);
      if (r <= 0) {
        addOutline({{0, 0}, {o.width, 0}, {o.width, o.height}, {0, o.height}}, o.strokeWidth, out);
        return;
      }
      int steps = std::max(2, segments / 4);
      std::vector<Point> pts;
      pts.reserve(4 * (steps + 1));
      double w = o.width, h = o.height;
      addArc(pts, r, r, r, kPi, 1.5 * kPi, steps);
      addArc(pts, w - r, r, r, 1.5 * kPi, 2 * kPi, steps);
      addArc(pts, w - r, h - r, r, 0, 0.5 * kPi, steps);
      addArc(pts, r, h - r, r, 0.5 * kPi, kPi, steps);
      addOutline(std::move(pts), o.strokeWidth, out);
      return;
    }
    case K::Circle: {
      if (o.radius <= 0) return;
      std::vector<Point> pts;
      pts.reserve(segments);
      for (int i = 0; i < segments; ++i) {
        double a = 2 * kPi * i / segments;
        pts.push_back({o.radius + o.radius * std::cos(a), o.radius + o.radius * std::sin(a)});
      }
      addOutline(std::move(pts), o.strokeWidth, out);
      return;
    }
    case K::Polygon: addOutline(o.points, o.strokeWidth, out); return;
    case K::Line: addPolyline(o.points, o.strokeWidth, out); return;
    default: return;
  }
}

}  // namespace engine::render
