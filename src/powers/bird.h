// The flappy bird's own behaviour: flap on a tap, tilt with its vertical speed.
#pragma once

#include "platform/engine.h"

namespace gt {

class Bird : public Component {
 public:
  static void describe(TypeBuilder<Bird>& t);
  void onUpdate() override;
  void Die();

  /// A turn about z from no rotation towards `targetDegrees` by at most `amount` degrees
  /// (a negative amount turns the other way), by the quaternion slerp of the tilt rule.
  static Quat TurnTowards(float targetDegrees, float amount);

  float tapForce = 0;
  bool isDead = false;
};

void registerPowerComponents(ComponentRegistry& r);

}  // namespace gt
