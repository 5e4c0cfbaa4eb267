// Written real fields: the shortest decimal that reads back to the same float, as the
// standard library's shortest std::to_chars gives it.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/scene_fields.h"

namespace gt {
namespace {

double viaToChars(float f) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
  *r.ptr = 0;
  return std::strtod(buf, nullptr);
}

TEST(ShortestDouble, DesignerValuesReadAsTyped) {
  const struct {
    float in;
    double out;
  } cases[] = {{0.1f, 0.1},     {0.7f, 0.7},   {1.0f / 3.0f, 0.33333334},     {-2.5f, -2.5},
               {540.0f, 540.0}, {1e-7f, 1e-7}, {3.4028235e38f, 3.4028235e38}, {0.0f, 0.0},
               {1e-45f, 1e-45}};
  for (const auto& c : cases) EXPECT_EQ(shortestDouble(c.in), c.out) << c.in;
}

TEST(ShortestDouble, MatchesToCharsAcrossTheFloats) {
  // Every 65521st bit pattern, both signs, normals and subnormals alike.
  int compared = 0;
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += 65521) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(bits));
    if (!std::isfinite(f)) continue;
    ASSERT_EQ(shortestDouble(f), viaToChars(f)) << "bits " << bits;
    ASSERT_EQ(static_cast<float>(shortestDouble(f)), f) << "bits " << bits;
    ++compared;
  }
  EXPECT_GT(compared, 60000);
}

TEST(ShortestDouble, KeepsInfinities) {
  EXPECT_EQ(shortestDouble(std::numeric_limits<float>::infinity()),
            std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(shortestDouble(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
}  // namespace gt
