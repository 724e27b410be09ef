/*
 * Derives running time from the steady clock, less the start and all held time, so a changed
 * system date moves only the wall time.
 */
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

// Started at 1000, held at 1500 and read at 1800 this gives 500; released at 1900, a read at 2000
// gives 2000 - 1000 - 400 = 600.
double RealClock::ms() const { return (heldSince_ >= 0 ? heldSince_ : steadyMs()) - startSteady_ - heldTotal_; }

void RealClock::hold() {
  if (heldSince_ < 0) heldSince_ = steadyMs();
}

void RealClock::release() {
  if (heldSince_ < 0) return;
  heldTotal_ += steadyMs() - heldSince_;
  heldSince_ = -1;
}

double RealClock::wallSeconds() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
