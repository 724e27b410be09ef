#include "engine/anim/clock.h"

#include <chrono>

namespace engine {

namespace {
double steadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock() : startSteady_(steadyMs()) {}

double RealClock::ms() const { return steadyMs() - startSteady_; }

double RealClock::wallSeconds() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
