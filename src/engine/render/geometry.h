// Triangle meshes for the vector shapes, built once per shape and kept while its geometry stays.
//
// A mesh lives in the shape's geometry space (before the anchor offset). Every vertex carries a
// feather direction: the drawn position is `pos + dir * h`, where h is half a device pixel in
// local units, so one mesh gives a one-pixel anti-aliased edge at any scale. Fill rings sit on
// the outline (inner copy opaque, outer copy transparent); the stroke is a ring centred on it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/display/displayObject.h"

namespace engine::render {

enum class Paint : uint8_t { Fill, Stroke };

struct MeshVertex {
  float x = 0, y = 0;    // position in geometry space
  float dx = 0, dy = 0;  // feather direction (local units per half pixel)
  Paint paint = Paint::Fill;
  bool opaque = true;        // false: the transparent outside of a feathered edge
  bool strokeInner = false;  // feather limited to half the stroke width (thin strokes)
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;
  void clear() {
    vertices.clear();
    indices.clear();
  }
};

// Segments of a full circle of `pixelRadius` device pixels: fine enough that the chord error
// stays under a quarter pixel, rounded to a multiple of 8 so small radius changes reuse meshes.
int circleSegments(double pixelRadius);

// Builds the mesh of a Rect, RoundedRect, Circle, Polygon or Line. `segments` is the circle
// segment count (see circleSegments) for round shapes. Other kinds give an empty mesh.
void buildShapeMesh(const DisplayObject& shape, int segments, Mesh& out);

// Triangulates a simple polygon (either winding) into `out` as indices into `poly`, offset by
// `base`. Convex polygons become a fan from the first vertex; concave ones are ear-clipped.
void triangulate(const std::vector<Point>& poly, int base, std::vector<int>& out);

}  // namespace engine::render
