// The run's one seeded random source, passed to whoever draws from it.
#pragma once

#include <cstdint>
#include <random>

namespace gt {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void reseed(uint64_t seed) { gen_.seed(seed); }
  /// Uniform integer in [min, max); returns min when max <= min.
  int32_t range(int32_t min, int32_t max);
  /// Uniform real in [min, max] (both ends reachable); returns min when max <= min.
  float range(float min, float max);

 private:
  std::mt19937_64 gen_;
};

}  // namespace gt
