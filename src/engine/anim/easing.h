// Easing curves (Penner): each maps elapsed t in 0..1 to progress, 0 at t = 0 and 1 at t = 1.
#pragma once

#include <string_view>

namespace engine {

enum class Easing { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutElastic };

double ease(Easing curve, double t);
// Looks a curve up by its name ("linear", "inQuad", "outQuad", "inOutQuad", "outBack",
// "outElastic"); unknown names give linear.
Easing easingByName(std::string_view name);

}  // namespace engine
