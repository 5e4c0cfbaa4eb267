// The seeded random source: its bounds, and the same draws for a seed on every processor.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <set>

namespace gt {
namespace {

TEST(RandomTest, DrawsStayInTheirRangeAndReachBothEnds) {
  Random r(3);
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = r.range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{-2, -1, 0, 1, 2}));
  for (int i = 0; i < 2000; ++i) {
    const float f = r.range(0.35f, 1.0f);
    ASSERT_GE(f, 0.35f);
    ASSERT_LE(f, 1.0f);
  }
  // An empty or reversed range gives its minimum and draws nothing.
  Random a(5), b(5);
  EXPECT_EQ(a.range(4, 4), 4);
  EXPECT_EQ(a.range(9, 2), 9);
  EXPECT_EQ(a.range(2.5f, 2.5f), 2.5f);
  EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));
}

// FNV-1a over the bits of each draw.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void add(uint32_t bits) { h = (h ^ bits) * 1099511628211ull; }
};

// A seed replays the same game on a desktop, a phone and in a browser. These values come
// from the x86-64 build; the aarch64 build (run under qemu by make test-arm), whose compiler
// fuses the float reduction's multiply-add, must give the very same bits, and so must any
// other standard library, since the reductions are our own.
TEST(RandomTest, ASeedGivesTheSameDrawsOnEveryProcessor) {
  Random first(7);
  EXPECT_EQ(first.range(0, 7), 1);
  EXPECT_EQ(first.range(0, 7), 4);
  EXPECT_EQ(first.range(0, 7), 1);
  Random firstReal(7);
  EXPECT_EQ(firstReal.range(0.0f, 100.0f), 75.43853f);
  EXPECT_EQ(firstReal.range(0.0f, 100.0f), 94.9301224f);
  EXPECT_EQ(firstReal.range(0.0f, 100.0f), 11.7414246f);

  // Many draws over the ranges the game and the particle bursts use, so a draw that lands
  // next to a rounding boundary is among them.
  constexpr std::array<std::array<float, 2>, 7> kRanges{
      {{0, 100}, {0, 1000}, {0.35f, 1}, {0.6f, 1.25f}, {-1.5f, 1.5f}, {0.5f, 1.5f}, {0, 360}}};
  Random reals(7);
  Digest realDigest;
  for (int i = 0; i < 200000; ++i)
    for (const auto& range : kRanges) {
      const float f = reals.range(range[0], range[1]);
      uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      realDigest.add(bits);
    }
  EXPECT_EQ(realDigest.h, 0xb6b357bb9cb3f0d9ull);

  Random ints(7);
  Digest intDigest;
  for (int i = 0; i < 200000; ++i) {
    intDigest.add(uint32_t(ints.range(0, 7)));
    intDigest.add(uint32_t(ints.range(-1000, 1000000007)));
  }
  EXPECT_EQ(intDigest.h, 0x4794762024a86d44ull);
}

}  // namespace
}  // namespace gt
