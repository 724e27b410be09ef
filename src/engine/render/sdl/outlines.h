// Convex outlines in a masked object's local space, for drawing a composite over only the part
// of its rectangle that shows anything, and the flat part of it as plain colour.
#pragma once

#include <vector>

#include "engine/display/displayObject.h"
#include "engine/render/polygons.h"

namespace engine::render::sdl {

// Twice the signed area (positive: counter-clockwise with y up, clockwise on the screen).
double doubleArea(const Polygon& poly);

// A convex polygon with each edge moved out by `by` (in by -by); empty when nothing is left.
// Moved in, it is the intersection of the moved half-planes.
Polygon grown(const Polygon& poly, double by);
Polygon shrunk(const Polygon& poly, double by);

// A convex polygon (either winding) with its bounding box and its winding (1 counter-clockwise
// with y up, -1 clockwise, 0 without area), worked out once: an outline on the output is told
// apart from many others.
struct Outline {
  Polygon points;
  Bounds box;
  double winding = 0;
  Outline() = default;
  explicit Outline(Polygon p);
};

// Whether two convex outlines share no interior point: a line through an edge of one has the
// other wholly on its far side (touching it counts as apart). An outline without area separates
// nothing by its own edges.
bool apart(const Outline& a, const Outline& b);

// `a` cut to the convex polygon `b` (either winding).
Polygon intersected(const Polygon& a, const Polygon& b);

// The part of a composite's rectangle that can show anything: its mask's convex outline moved
// out by `by` local units, cut to the rectangle. Empty when the outline is not known or nothing
// is left.
Polygon shownPart(const Polygon& outline, double by, const Bounds& rect);

// Where a masked shape of one colour shows only that colour, and a convex outline of all it
// draws (see Compositor).
struct ShapeParts {
  Polygon flat, reach;
};

// A regular polygon of `n` corners on a circle.
Polygon regularPolygon(Point centre, double radius, int n);

// Triangles covering the convex polygon `outer` less the convex polygon `inner` inside it, as
// indices into the returned points (`inner`'s corners, each used as it is, then the points where
// rays from `inner`'s centre through them leave `outer`, then `outer`'s corners): pieces that
// meet `inner` and each other corner to corner, so that no pixel on a shared edge is drawn twice
// or left out. Empty when `inner` is not inside `outer`.
struct Ring {
  Polygon points;
  std::vector<int> indices;
};
Ring ringBetween(const Polygon& outer, const Polygon& inner);

}  // namespace engine::render::sdl
