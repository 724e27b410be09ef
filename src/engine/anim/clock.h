// The engine's clock: a millisecond timer that starts at 0 with the application and the wall
// time in seconds since the epoch. The real clock reads the system; the virtual clock is moved
// by whoever drives it (the headless driver, tests).
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds the application has run: since it started, not counting the time it spent
  // suspended, so that what runs on this timer stands still through a suspend and goes on
  // from where it stood after it.
  virtual double ms() const = 0;
  // Wall time in seconds since the epoch (fractional).
  virtual double wallSeconds() const = 0;
  // Whole seconds since the epoch, as stored times are kept.
  int64_t wallSecondsWhole() const { return static_cast<int64_t>(wallSeconds()); }
  // The latest wall time the engine runs at (the year 3000): a clock set or moved beyond it
  // is refused where it is set.
  static constexpr double kMaxWallSeconds = 32503680000.0;
  // The application was suspended / resumed: the millisecond timer stops / goes on. Repeated
  // calls change nothing. The wall time always runs.
  virtual void hold() = 0;
  virtual void release() = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  double ms() const override;
  double wallSeconds() const override;
  void hold() override;
  void release() override;

 private:
  double startSteady_;
  double heldSince_ = -1;  // steady time of the suspend; negative while running
  double heldTotal_ = 0;   // steady time spent suspended before
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double wallStartSeconds = 1767268800.0) : wall_(wallStartSeconds) {}
  double ms() const override { return ms_; }
  double wallSeconds() const override { return wall_ + ms_ / 1000.0; }
  void hold() override { held_ = true; }
  void release() override { held_ = false; }
  // Runs time forward: both the timer and the wall clock move (only the wall clock while held).
  void advance(double ms) {
    if (held_) {
      wall_ += ms / 1000.0;
    } else {
      ms_ += ms;
    }
  }
  // Moves only the wall clock (time spent suspended, a changed date).
  void jumpWall(double seconds) { wall_ += seconds; }

 private:
  double ms_ = 0;
  double wall_;
  bool held_ = false;
};

}  // namespace engine
