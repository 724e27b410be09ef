#include "engine/render/sdl/meshes.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sdl/outlines.h"

namespace engine::render::sdl {

namespace {

bool samePoints(const std::vector<Point>& a, const std::vector<Point>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

}  // namespace

bool Meshes::ShapeKey::matches(const DisplayObject& o, int seg) const {
  return kind == o.kind && width == o.width && height == o.height && radius == o.radius &&
         cornerRadius == o.cornerRadius && strokeWidth == o.strokeWidth && segments == seg &&
         samePoints(points, o.points);
}

void Meshes::ShapeKey::assign(const DisplayObject& o, int seg) {
  kind = o.kind, width = o.width, height = o.height, radius = o.radius, cornerRadius = o.cornerRadius;
  strokeWidth = o.strokeWidth, segments = seg, points = o.points;
}

const Meshes::CachedMesh& Meshes::meshOf(const DisplayObject& o, int segments, uint64_t frame) {
  CachedMesh& cm = meshes_[&o];
  cm.lastUsed = frame;
  if (!cm.key.matches(o, segments)) {
    cm.key.assign(o, segments);
    cm.uncovered = {};
    buildShapeMesh(o, segments, cm.mesh);
    cm.fillIndices = cm.mesh.indices.size();
    for (size_t i = 0; i < cm.mesh.indices.size(); ++i) {
      if (cm.mesh.vertices[cm.mesh.indices[i]].paint == Paint::Stroke) {
        cm.fillIndices = i - i % 3;
        break;
      }
    }
  }
  return cm;
}

namespace {

bool plainShape(const DisplayObject& o) {
  using Kind = DisplayObject::Kind;
  if (o.kind != Kind::Circle && o.kind != Kind::Rect && o.kind != Kind::RoundedRect) return false;
  return !o.mask && o.children().empty() && !(o.strokeWidth > 0);
}

bool insideConvex(const Polygon& poly, const Point& p) {
  const double sign = doubleArea(poly) < 0 ? -1 : 1;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& a = poly[i];
    const Point& b = poly[(i + 1) % poly.size()];
    if (sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) < 0) return false;
  }
  return true;
}

}  // namespace

Polygon Meshes::coverOver(const DisplayObject& group, size_t i, const Affine& t, double alpha) {
  const auto& kids = group.children();
  if (i >= kids.size() || !plainShape(*kids[i])) return {};
  for (size_t j = i + 1; j < kids.size() && j <= i + 3; ++j) {
    Polygon cover = opaqueCover(*kids[j], t, alpha);
    if (!cover.empty()) return cover;
  }
  return {};
}

Polygon Meshes::opaqueCover(const DisplayObject& o, const Affine& t, double alpha) {
  using Kind = DisplayObject::Kind;
  if (!plainShape(o) || o.kind == Kind::RoundedRect || !o.isVisible || o.blendMode != BlendMode::Normal) return {};
  if (paintColor(o.fill, alpha * o.alpha).a != 255) return {};
  const Point off = o.anchorOffset();
  const Affine g = t * o.localTransform() * translation(off.x, off.y);
  const double s = deviceScale(g);
  if (!(s > 1e-9)) return {};
  // The mesh's opaque fan lies half a pixel inside the outline (a circle's, inside its chords);
  // a pixel more keeps clear of how the rasteriser splits the pixels on that edge.
  const double margin = 1.5 / s;
  Polygon local;
  if (o.kind == Kind::Circle) {
    const int segments = circleSegments(o.radius * s);
    local = regularPolygon({o.radius, o.radius}, o.radius * std::cos(3.14159265358979323846 / segments) - margin, 32);
  } else {
    local = shrunk({{0, 0}, {o.width, 0}, {o.width, o.height}, {0, o.height}}, margin);
  }
  Polygon out;
  out.reserve(local.size());
  for (const Point& p : local) out.push_back(g.apply(p));
  return out;
}

void Meshes::draw(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend, uint64_t frame,
                  const Polygon& cover) {
  using Kind = DisplayObject::Kind;
  Point off = o.anchorOffset();
  Affine g = t * translation(off.x, off.y);
  double s = deviceScale(g);
  if (!(s > 1e-9)) return;
  int segments = 0;
  if (o.kind == Kind::Circle) segments = circleSegments(o.radius * s);
  if (o.kind == Kind::RoundedRect) segments = circleSegments(o.cornerRadius * s);
  const CachedMesh& cm = meshOf(o, segments, frame);
  const Mesh& mesh = cm.mesh;
  if (mesh.indices.empty()) return;

  const float h = static_cast<float>(0.5 / s);  // half a pixel in local units
  const float hs = static_cast<float>(std::min(0.5 / s, o.strokeWidth * 0.5));
  // Strokes thinner than a pixel fade instead of thinning further.
  double strokeCover = std::min(1.0, o.strokeWidth * s);
  SDL_Color fillC = paintColor(o.fill, alpha);
  SDL_Color strokeC = paintColor(o.stroke, alpha * strokeCover);
  bool fillShows = o.kind != Kind::Line && fillC.a > 0;
  bool strokeShows = o.strokeWidth > 0 && strokeC.a > 0;
  if (!fillShows && !strokeShows) return;
  size_t from = fillShows ? 0 : cm.fillIndices;
  size_t to = strokeShows ? mesh.indices.size() : cm.fillIndices;
  if (from >= to) return;

  Batch& b = ctx.use(nullptr, sdlBlend(blend));
  int base = static_cast<int>(b.vertices.size());
  const float a = static_cast<float>(g.a), bb = static_cast<float>(g.b), c = static_cast<float>(g.c);
  const float d = static_cast<float>(g.d), tx = static_cast<float>(g.tx), ty = static_cast<float>(g.ty);
  for (const MeshVertex& v : mesh.vertices) {
    float k = v.strokeInner ? hs : h;
    float lx = v.x + v.dx * k, ly = v.y + v.dy * k;
    SDL_Color col = v.paint == Paint::Fill ? fillC : strokeC;
    if (!v.opaque) col.a = 0;
    b.vertices.push_back({{a * lx + c * ly + tx, bb * lx + d * ly + ty}, col, {0, 0}});
  }
  if (!cover.empty() && plainShape(o) && drawUncovered(b, base, cm, g, fillC, cover)) return;
  for (size_t i = from; i < to; ++i) b.indices.push_back(base + mesh.indices[i]);
}

// A plain fill's mesh is its outline's `n` opaque corners, fanned, then as many transparent
// ones, stitched to them in the feathered edge. Where `cover` will be painted over, its fan gives
// way to the ring between the fan's outline and the covered part of it, and the edge's triangles
// that lie in the cover are left out. False (nothing queued) when the cover misses the fan.
bool Meshes::drawUncovered(Batch& b, int base, const CachedMesh& cm, const Affine& g, SDL_Color fill,
                           const Polygon& cover) {
  const Mesh& mesh = cm.mesh;
  const size_t n = mesh.vertices.size() / 2;
  if (n < 3 || cm.fillIndices != mesh.indices.size() || mesh.indices.size() != 3 * (n - 2) + 6 * n) return false;
  Uncovered& cut = cm.uncovered;
  const Affine& was = cut.transform;
  const bool same = was.a == g.a && was.b == g.b && was.c == g.c && was.d == g.d && was.tx == g.tx && was.ty == g.ty &&
                    samePoints(cut.cover, cover);
  if (!same) {
    cut = {g, cover, {}, {}};
    Polygon fan(n);
    for (size_t i = 0; i < n; ++i) {
      const SDL_FPoint& p = b.vertices[static_cast<size_t>(base) + i].position;
      fan[i] = {p.x, p.y};
    }
    const Polygon both = intersected(cover, fan);
    if (both.size() >= 3) {
      Point c{0, 0};
      for (const Point& p : both)
        c.x += p.x / static_cast<double>(both.size()), c.y += p.y / static_cast<double>(both.size());
      // Each fan corner drawn in to where the ray from a point in the cover through it leaves the
      // cover: the quads between fan edges and those points lie in cones of their own around it,
      // and share the fan's own corners with its feathered edge (no pixel on the outline is drawn
      // twice or left out). What they leave out lies in the cover.
      const double sign = doubleArea(cover) < 0 ? -1 : 1;
      std::vector<bool> inCover;
      for (const Point& o : fan) {
        const Point d{o.x - c.x, o.y - c.y};
        double leave = 1;
        for (size_t k = 0; k < cover.size(); ++k) {
          const Point& a = cover[k];
          const Point& e = cover[(k + 1) % cover.size()];
          // Outward normal of the edge, and how fast the ray moves along it.
          const Point nrm{sign * (e.y - a.y), sign * (a.x - e.x)};
          const double along = nrm.x * d.x + nrm.y * d.y;
          if (along > 1e-12) leave = std::min(leave, (nrm.x * (a.x - c.x) + nrm.y * (a.y - c.y)) / along);
        }
        leave = std::max(leave, 0.0);
        inCover.push_back(leave >= 1);
        cut.points.push_back({c.x + d.x * leave, c.y + d.y * leave});
      }
      const int in = static_cast<int>(mesh.vertices.size());  // the drawn-in corners follow the mesh's
      for (size_t i = 0; i < n; ++i) {
        const int k = static_cast<int>(i), next = static_cast<int>((i + 1) % n);
        if (inCover[i] && inCover[static_cast<size_t>(next)]) continue;  // the whole edge lies in the cover
        cut.indices.insert(cut.indices.end(), {k, next, in + next, k, in + next, in + k});
      }
      auto at = [&](int index) {
        const SDL_FPoint& p = b.vertices[static_cast<size_t>(base + index)].position;
        return Point{p.x, p.y};
      };
      for (size_t i = 3 * (n - 2); i + 2 < mesh.indices.size(); i += 3) {
        const int i0 = mesh.indices[i], i1 = mesh.indices[i + 1], i2 = mesh.indices[i + 2];
        if (insideConvex(cover, at(i0)) && insideConvex(cover, at(i1)) && insideConvex(cover, at(i2))) continue;
        cut.indices.insert(cut.indices.end(), {i0, i1, i2});
      }
    }
  }
  if (cut.points.empty()) return false;
  for (const Point& p : cut.points) {
    b.vertices.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, fill, {0, 0}});
  }
  for (int i : cut.indices) b.indices.push_back(base + i);
  return true;
}

HeldList Meshes::held() {
  HeldList all;
  for (auto& [k, m] : meshes_) {
    all.add(m.bytes(), m.lastUsed, [this, key = k] { meshes_.erase(key); });
  }
  return all;
}

}  // namespace engine::render::sdl
