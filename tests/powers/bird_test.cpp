// The bird's frame step: the flap on a tap, the view-top rule, the tilt rule and its threshold.
#include <gtest/gtest.h>

#include <string>

#include "powers/bird.h"
#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

constexpr float kUnchanged = 33.0f;  // the tilt the bird has before the frame

struct BirdCase {
  const char* name;
  bool tap;
  float viewportY;  // where the bird is in the view
  bool dead;
  float tapForce;
  float vy;           // vertical speed before the frame
  float expectedVy;   // after it
  float expectedDeg;  // tilt after it (kUnchanged: left as it was)
};

void PrintTo(const BirdCase& c, std::ostream* os) { *os << c.name; }

class BirdStep : public PowerFixture, public ::testing::WithParamInterface<BirdCase> {};

TEST_P(BirdStep, FlapsAndTiltsByTheRule) {
  const BirdCase& c = GetParam();
  begin();
  Obj o = engine.objects().create("Birdie");
  auto& body = o->add<RigidBody2D>();
  auto& bird = o->add<Bird>();
  bird.tapForce = c.tapForce;
  bird.isDead = c.dead;
  // World y for the wanted viewport y: the fixture's camera shows 16 units around y 4.5.
  const Camera& cam = engine.camera();
  o->setPosition({2, cam.position.y - cam.size + 2 * cam.size * c.viewportY, -3});
  ASSERT_FLOAT_EQ(cam.worldToViewport(o->position()).y, c.viewportY);
  body.setVelocity({1.5f, c.vy});
  o->setRotation(Quat::fromZDegrees(kUnchanged));

  engine.input().pending().pointerDown = c.tap;
  engine.input().beginFrame();
  bird.onUpdate();

  EXPECT_FLOAT_EQ(body.velocity().x, 1.5f);
  EXPECT_FLOAT_EQ(body.velocity().y, c.expectedVy);
  EXPECT_NEAR(o->rotation().zDegrees(), c.expectedDeg, 1e-3);
}

const BirdCase kBird[] = {
    // Taps: up by tapForce, turned by tapForce degrees towards +90, at most 90.
    {"Tap40", true, 0.5f, false, 40, -3, 40, 40},
    {"Tap120", true, 0.5f, false, 120, -3, 120, 90},
    {"NegativeTapForce", true, 0.5f, false, -40, 2, -40, -40},
    {"TapAtTheTopOfTheView", true, 1.0f, false, 40, -3, 40, 40},
    // Above the view, or dead: no flap; the falling rule applies instead.
    {"TapAboveTheView", true, 1.01f, false, 40, -10, -10, -40},
    {"TapWhenDead", true, 0.5f, true, 40, -1, -1, -4},
    // Falling: four degrees per unit of speed towards -90, compared in double precision.
    {"Falling0.05", false, 0.5f, false, 40, -0.05f, -0.05f, -0.2f},
    {"Falling0.04", false, 0.5f, false, 40, -0.04f, -0.04f, kUnchanged},
    {"Falling0.06", false, 0.5f, false, 40, -0.06f, -0.06f, -0.24f},
    {"Falling30", false, 0.5f, false, 40, -30, -30, -90},
    {"Falling10", false, 0.5f, false, 40, -10, -10, -40},
    {"Rising", false, 0.5f, false, 40, 7, 7, kUnchanged},
    {"HangingStill", false, 0.5f, false, 40, 0, 0, kUnchanged},
};
INSTANTIATE_TEST_SUITE_P(Table, BirdStep, ::testing::ValuesIn(kBird));

TEST(BirdTurn, TurnsTowardsItsTargetByTheAmountUpToTheTarget) {
  struct Case {
    float target, amount, degrees;
  };
  for (const Case c : {Case{90, 0, 0}, Case{90, 45, 45}, Case{90, 90, 90}, Case{90, 500, 90},
                       Case{-90, 0.2f, -0.2f}, Case{-90, 60, -60}, Case{-90, 90, -90}, Case{90, -30, -30}}) {
    SCOPED_TRACE(std::to_string(c.target) + " by " + std::to_string(c.amount));
    EXPECT_NEAR(Bird::TurnTowards(c.target, c.amount).zDegrees(), c.degrees, 1e-3);
  }
}

TEST_F(PowerFixture, DieStopsTheFlapsForGood) {
  begin();
  Obj o = engine.objects().create("Birdie");
  auto& body = o->add<RigidBody2D>();
  auto& bird = o->add<Bird>();
  bird.tapForce = 6;
  o->setPosition({2, 4, -3});
  for (bool dead : {false, true}) {
    if (dead) bird.Die();
    body.setVelocity({0, -1});
    engine.input().pending().pointerDown = true;
    engine.input().beginFrame();
    bird.onUpdate();
    EXPECT_FLOAT_EQ(body.velocity().y, dead ? -1.0f : 6.0f);
  }
  EXPECT_TRUE(bird.isDead);
}

}  // namespace
}  // namespace gt::testing
