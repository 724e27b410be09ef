// Plane vectors for aiming: magnitude, normalising, the clockwise screen angle between two
// directions, and object points in content coordinates.
#pragma once

#include <string>

#include "games/skarrow/gameContext.h"

namespace skarrow {

struct Vector {
  double x = 0, y = 0;
  double magnitude() const;
  // Divides both components by the magnitude (a zero vector stays zero).
  void normalize();
  Vector& getNormalized() {
    normalize();
    return *this;
  }
  std::string toString() const;
};

class VectorMath : public shell::GameModule {
 public:
  static constexpr const char* kName = "vectorMath";
  static constexpr Vector up{0, -1};

  static Vector newVector(double x, double y) { return {x, y}; }
  // 2 × atan2(b.y − a.y, b.x − a.x) in degrees: for unit vectors the clockwise angle from a to b
  // (from `up`: 0 to 360).
  static double getAngle(const Vector& from, const Vector& to);
  static engine::Point localToContent(const engine::DisplayObject& object, double x = 0, double y = 0);
};

}  // namespace skarrow
