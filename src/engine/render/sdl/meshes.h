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
#include "engine/render/polygons.h"
#include "engine/render/sdl/budget.h"
#include "engine/render/sdl/context.h"

namespace engine::render::sdl {

class Meshes {
 public:
  // Queues shape `o` (a Rect, RoundedRect, Circle, Polygon or Line) under `t` at opacity `alpha`.
  // `cover`, when not empty, is a convex polygon on the output that an opaque shape drawn later in
  // the same frame paints over whole: a plain round or rectangular fill leaves out what lies in it
  // (a button's shadow under its face), drawing only the ring of it that shows.
  void draw(Context& ctx, const DisplayObject& o, const Affine& t, double alpha, BlendMode blend, uint64_t frame,
            const Polygon& cover = {});
  // The convex polygon on the output that shape `o`, drawn under `t` at opacity `alpha`, paints
  // over whole with an opaque colour (a plain circle or rectangle); empty for anything else. It
  // keeps a pixel and a half clear of the shape's feathered edge.
  static Polygon opaqueCover(const DisplayObject& o, const Affine& t, double alpha);
  // What one of the next few siblings of `group`'s child `i` paints over whole (see opaqueCover)
  // when that child's plain fill can leave it out; empty otherwise. `t`: the children's space.
  static Polygon coverOver(const DisplayObject& group, size_t i, const Affine& t, double alpha);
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
  // A plain fill cut around a cover (see drawUncovered): what it was cut for (its transform and
  // the cover) and what was left, as indices into the mesh's vertices on the output followed by
  // the ring's `points`.
  struct Uncovered {
    Affine transform;
    Polygon cover, points;
    std::vector<int> indices;
  };
  struct CachedMesh {
    ShapeKey key;
    Mesh mesh;
    size_t fillIndices = 0;  // indices before this belong to the fill, the rest to the stroke
    uint64_t lastUsed = 0;
    mutable Uncovered uncovered;
    // What it holds, counted alike on every platform (the debug bar's figure is in the dumps a
    // browser and a desktop run compare): its own arrays, and a fixed amount for its bookkeeping
    // in place of the struct's size, which follows the pointer size.
    uint64_t bytes() const {
      constexpr uint64_t kBookkeeping = 256;
      return mesh.vertices.size() * sizeof(MeshVertex) + mesh.indices.size() * sizeof(int) +
             key.points.size() * sizeof(Point) + uncovered.cover.size() * sizeof(Point) +
             uncovered.points.size() * sizeof(Point) + uncovered.indices.size() * sizeof(int) + kBookkeeping;
    }
  };
  // The mesh of `o` at `segments` circle segments, made again when its shape changed.
  const CachedMesh& meshOf(const DisplayObject& o, int segments, uint64_t frame);
  static bool drawUncovered(Batch& b, int base, const CachedMesh& cm, const Affine& g, SDL_Color fill,
                            const Polygon& cover);

  std::unordered_map<const DisplayObject*, CachedMesh> meshes_;
};

}  // namespace engine::render::sdl
