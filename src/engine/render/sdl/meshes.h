// The shapes' triangle meshes, one per display object, kept while its geometry stays and made
// again when it changes; a shape goes out into its context's batch as the mesh under the
// object's transform, its feathered edge half a device pixel wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/display/displayObject.h"
#include "engine/render/geometry.h"
#include "engine/render/sdl/budget.h"
#include "engine/render/sdl/context.h"

namespace engine::render::sdl {

class Meshes {
 public:
  // Queues shape `o` (a Rect, RoundedRect, Circle, Polygon or Line) under `t` at opacity `alpha`.
  void draw(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend, uint64_t frame);
  // The meshes under the memory budget.
  HeldList held();

 private:
  // What a mesh was built from.
  struct ShapeKey {
    DisplayObject::Kind kind = DisplayObject::Kind::Group;
    double width = 0, height = 0, radius = 0, cornerRadius = 0, strokeWidth = 0;
    int segments = 0;
    std::vector<Point> points;
    bool matches(const DisplayObject& o, int seg) const;
    void assign(const DisplayObject& o, int seg);
  };
  struct CachedMesh {
    ShapeKey key;
    Mesh mesh;
    size_t fillIndices = 0;  // indices before this belong to the fill, the rest to the stroke
    uint64_t lastUsed = 0;
    uint64_t bytes() const {
      return mesh.vertices.size() * sizeof(MeshVertex) + mesh.indices.size() * sizeof(int) +
             key.points.size() * sizeof(Point) + sizeof(CachedMesh);
    }
  };
  // The mesh of `o` at `segments` circle segments, made again when its shape changed.
  const CachedMesh& meshOf(const DisplayObject& o, int segments, uint64_t frame);

  std::unordered_map<const DisplayObject*, CachedMesh> meshes_;
};

}  // namespace engine::render::sdl
