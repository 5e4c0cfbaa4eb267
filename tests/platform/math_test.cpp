// The quaternion helpers: turns about z as angles and unit lengths, signed zeros included.
#include "platform/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gt {
namespace {

TEST(QuatTest, TheAngleOfATurnAboutZ) {
  struct Case {
    const char* what;
    Quat q;
    float degrees;
  } cases[] = {
      {"no turn", {}, 0},
      {"a quarter turn", Quat::fromZDegrees(90), 90},
      {"a turn back", Quat::fromZDegrees(-30), -30},
      {"not of unit length", {0, 0, 1, 1}, 90},
      {"a designer's (0, 0, 80, 0)", {0, 0, 80, 0}, 180},
      {"no turn at twice the length", {0, 0, 0, 2}, 0},
      {"no turn the other way round", {0, 0, 0, -1}, 0},
      {"all zero: none", {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.q.zDegrees(), c.degrees, 1e-3) << c.what;
  // A zero angle keeps the sign of the quaternion's z, as atan2 gives it.
  EXPECT_FALSE(std::signbit(Quat{0, 0, 0, 1}.zDegrees()));
  EXPECT_TRUE(std::signbit(Quat{0, 0, -0.0f, 1}.zDegrees()));
  EXPECT_TRUE(std::signbit(Quat{0, 0, -0.0f, 2}.zDegrees()));
}

TEST(QuatTest, NormalisedToUnitLength) {
  struct Case {
    const char* what;
    Quat q, unit;
  } cases[] = {
      {"already of unit length", {0, 0, 0, 1}, {0, 0, 0, 1}},
      {"twice too long", {0, 0, 0, 2}, {0, 0, 0, 1}},
      {"a designer's (0, 0, 80, 0)", {0, 0, 80, 0}, {0, 0, 1, 0}},
      {"three-four-five", {0, 0, 3, 4}, {0, 0, 0.6f, 0.8f}},
      {"all zero: no turn", {0, 0, 0, 0}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const Quat n = c.q.normalized();
    EXPECT_FLOAT_EQ(n.x, c.unit.x) << c.what;
    EXPECT_FLOAT_EQ(n.y, c.unit.y) << c.what;
    EXPECT_FLOAT_EQ(n.z, c.unit.z) << c.what;
    EXPECT_FLOAT_EQ(n.w, c.unit.w) << c.what;
  }
  // Unit length as given keeps a negative zero.
  EXPECT_TRUE(std::signbit(Quat{0, 0, -0.0f, 1}.normalized().z));
}

}  // namespace
}  // namespace gt
