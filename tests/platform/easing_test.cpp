/*
 * Checks ease() as a pure function, first against a table of exact values, then by properties that
 * hold along a curve: clamped ends, mirror symmetry and a dying swing.
 */
#include "platform/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gt {
namespace {

struct KnownPoint {
  Ease ease;
  float t;
  float expected;
};

// Values of Penner's equations at their well-known points (amplitude 1, period 0.3).
const KnownPoint kPoints[] = {
    {Ease::Linear, 0.25f, 0.25f},          {Ease::InQuart, 0.0f, 0.0f},
    {Ease::InQuart, 0.5f, 0.0625f},        {Ease::InQuart, 1.0f, 1.0f},
    {Ease::OutQuart, 0.0f, 0.0f},          {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::OutQuart, 1.0f, 1.0f},          {Ease::OutElastic, 0.0f, 0.0f},
    {Ease::OutElastic, 0.075f, 1.0f},       // first crossing of 1 (t = period / 4)
    {Ease::OutElastic, 0.15f, 1.3535534f},  // first peak: 1 + 2^-1.5
    {Ease::OutElastic, 0.3f, 0.875f},       // first trough: 1 - 2^-3
    {Ease::OutElastic, 1.0f, 1.0f},        {Ease::InOutSine, 0.0f, 0.0f},
    {Ease::InOutSine, 0.25f, 0.1464466f},  {Ease::InOutSine, 0.5f, 0.5f},
    {Ease::InOutSine, 1.0f, 1.0f},
};

TEST(Easing, KnownPoints) {
  for (const auto& p : kPoints)
    EXPECT_NEAR(ease(p.ease, p.t), p.expected, 1e-4f) << "ease " << int(p.ease) << " at " << p.t;
}

// The curves are listed by hand, so a new Ease value is covered only once it is added here.
TEST(Easing, EveryCurveRunsFromZeroToOneAndClampsOutside) {
  for (Ease e : {Ease::Linear, Ease::InQuart, Ease::OutQuart, Ease::OutElastic, Ease::InOutSine}) {
    // Unclamped, InQuart would give 0.0625 here and 5.0625 at 1.5.
    EXPECT_FLOAT_EQ(ease(e, -0.5f), 0.0f);
    EXPECT_FLOAT_EQ(ease(e, 1.5f), 1.0f);
  }
}

TEST(Easing, QuarticInAndOutMirrorEachOther) {
  // Steps of 0.125 are exact in binary, so t reaches 1 itself; at 0.5 both sides are 0.9375.
  for (float t = 0; t <= 1.0f; t += 0.125f)
    EXPECT_NEAR(ease(Ease::OutQuart, t), 1 - ease(Ease::InQuart, 1 - t), 1e-6f) << t;
}

TEST(Easing, ElasticSettlesTowardsOne) {
  float late = 0;
  for (float t = 0.8f; t <= 1.0f; t += 0.01f)
    late = std::max(late, std::fabs(ease(Ease::OutElastic, t) - 1));
  // The swing shrinks as 2^(-10t): from 0.8 on it is at most 2^-8, about 0.004.
  EXPECT_LT(late, 0.01f);
}

}  // namespace
}  // namespace gt
