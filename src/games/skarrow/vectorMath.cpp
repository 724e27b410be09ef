/*
 * Supplies the vector arithmetic for aiming, with plain doubles and angles in degrees.
 */
#include "games/skarrow/vectorMath.h"

#include <cmath>
#include <numbers>

#include "shell/gameApi/logText.h"

namespace skarrow {

double Vector::magnitude() const { return std::sqrt(x * x + y * y); }

void Vector::normalize() {
  const double m = magnitude();
  // Avoids dividing by zero, which would leave NaN in both components.
  if (m == 0) return;
  x /= m;
  y /= m;
}

std::string Vector::toString() const { return "X: " + shell::numberText(x) + ", Y: " + shell::numberText(y); }

// From up (0, -1) to right (1, 0) the chord is (1, 1), at 45 degrees; doubled, that is 90.
double VectorMath::getAngle(const Vector& a, const Vector& b) {
  // For unit vectors the chord's direction is half the turn between them.
  return 2 * std::atan2(b.y - a.y, b.x - a.x) * 180 / std::numbers::pi;
}

engine::Point VectorMath::localToContent(const engine::DisplayObject& object, double x, double y) {
  return object.localToContent(x, y);
}

}  // namespace skarrow
