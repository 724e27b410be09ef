/*
 * Turns an elapsed fraction into progress by closed formulas, with both ends pinned first; in
 * between, the back and elastic curves can pass 1.
 */
#include "engine/anim/easing.h"

#include <cmath>

namespace engine {

double ease(Easing curve, double t) {
  if (t <= 0) return 0;
  // Without this the elastic curve would end near 1.0005 instead of exactly 1.
  if (t >= 1) return 1;
  switch (curve) {
    case Easing::Linear: return t;
    case Easing::InQuad: return t * t;
    case Easing::OutQuad: return -t * (t - 2);
    // Both halves meet at 0.5; t = 0.75 gives -1 + 2.5 * 0.75 = 0.875.
    case Easing::InOutQuad: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Easing::OutBack: {
      constexpr double s = 1.70158;
      double u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Easing::OutElastic: {
      // Period 0.3, amplitude 1.
      constexpr double p = 0.3;
      constexpr double twoPi = 6.283185307179586;
      return std::pow(2, -10 * t) * std::sin((t - p / 4) * twoPi / p) + 1;
    }
  }
  return t;
}

Easing easingByName(std::string_view name) {
  if (name == "inQuad") return Easing::InQuad;
  if (name == "outQuad") return Easing::OutQuad;
  if (name == "inOutQuad") return Easing::InOutQuad;
  if (name == "outBack") return Easing::OutBack;
  if (name == "outElastic") return Easing::OutElastic;
  return Easing::Linear;
}

}  // namespace engine
