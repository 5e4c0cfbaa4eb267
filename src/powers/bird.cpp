// The flappy bird's own behaviour: flap on a tap, tilt with its vertical speed.
#include "powers/bird.h"

#include <algorithm>
#include <cmath>

namespace gt {

namespace {
constexpr float kUpDegrees = 90.0f;
constexpr float kDownDegrees = -90.0f;
constexpr float kTiltPerFallingSpeed = 4.0f;  // degrees per unit per second of falling
// Falling is compared in double precision: a speed of -0.05 held as a float lies just
// below it and counts as falling.
constexpr double kFallingSpeed = -0.05;
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void Bird::describe(TypeBuilder<Bird>& t) {
  t.field("tapForce", &Bird::tapForce).field("isDead", &Bird::isDead).op("Die", &Bird::Die);
}

Quat Bird::TurnTowards(float targetDegrees, float amount) {
  const Quat from = Quat::identity();
  const Quat to = Quat::fromZDegrees(targetDegrees);
  const float d = std::min(std::fabs(dot(from, to)), 1.0f);
  if (d > 0.999999f) return to;
  const float angle = 2.0f * std::acos(d) * kRadToDeg;
  if (angle == 0) return to;
  return slerpUnclamped(from, to, std::min(amount / angle, 1.0f));
}

void Bird::onUpdate() {
  auto* body = gameObject().get<RigidBody2D>();
  if (!body) return;  // a bird without a body neither flaps nor tilts

  const float viewportY = engine().camera().worldToViewport(gameObject().position()).y;
  const bool aboveView = viewportY > 1;
  if (engine().input().pointerButtonDown(0) && !isDead && !aboveView) {
    body->setVelocity(Vec2{body->velocity().x, tapForce});
    const float v = body->velocity().y;
    gameObject().setRotation(TurnTowards(kUpDegrees, v));
    return;
  }

  const float v = body->velocity().y;
  if (static_cast<double>(v) < kFallingSpeed)
    gameObject().setRotation(TurnTowards(kDownDegrees, -kTiltPerFallingSpeed * v));
}

void Bird::Die() { isDead = true; }

void registerPowerComponents(ComponentRegistry& r) { r.add<Bird>("Bird"); }

}  // namespace gt
