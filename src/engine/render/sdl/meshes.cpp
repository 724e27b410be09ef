#include "engine/render/sdl/meshes.h"

#include <algorithm>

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

void Meshes::draw(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend,
                  uint64_t frame) {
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
  for (size_t i = from; i < to; ++i) b.indices.push_back(base + mesh.indices[i]);
}

HeldList Meshes::held() {
  HeldList all;
  for (auto& [k, m] : meshes_) {
    all.add(m.bytes(), m.lastUsed, [this, key = k] { meshes_.erase(key); });
  }
  return all;
}

}  // namespace engine::render::sdl
