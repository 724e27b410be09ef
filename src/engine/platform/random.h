// The process-wide pseudo-random generator: reseedable, and repeatable for a seed on every
// platform (its own generator and range reduction, nothing implementation-defined).
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  // Uniform whole number in [lo, hi]; lo when hi < lo.
  int64_t range(int64_t lo, int64_t hi);
  // Uniform number in [0, 1).
  double unit();
  uint64_t next();

 private:
  uint64_t s_[4];
};

}  // namespace engine
