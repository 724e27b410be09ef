// Convex polygons in a plane: the one cut that the mask outlines and the composites' cuts share.
#pragma once

#include <vector>

#include "engine/display/displayObject.h"

namespace engine::render {

using Polygon = std::vector<Point>;

// A convex polygon cut to the half-plane where `side(p)` is not negative (Sutherland–Hodgman).
template <typename Side>
Polygon cutTo(const Polygon& poly, Side side) {
  Polygon out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % poly.size()];
    const double sp = side(p), sq = side(q);
    if (sp >= 0) out.push_back(p);
    if ((sp >= 0) != (sq >= 0)) {
      const double k = sp / (sp - sq);
      out.push_back({p.x + (q.x - p.x) * k, p.y + (q.y - p.y) * k});
    }
  }
  return out;
}

}  // namespace engine::render
