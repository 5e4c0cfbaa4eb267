// The run's one seeded random source.
#include "platform/random.h"

namespace gt {

// Our own reductions rather than std distributions, whose results differ between
// standard libraries: a seed replays the same game everywhere.
int32_t Random::range(int32_t min, int32_t max) {
  if (max <= min) return min;
  uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  // Rejection sampling keeps the draw uniform.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = gen_();
  while (v >= limit);
  return int32_t(int64_t(min) + int64_t(v % span));
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  // 24 random bits over [0, 2^24] inclusive, so both ends can come out.
  uint64_t bits = gen_() >> 40;
  double unit = double(bits) / double((1u << 24) - 1);
  if (unit > 1) unit = 1;
  return float(min + (double(max) - min) * unit);
}

}  // namespace gt
