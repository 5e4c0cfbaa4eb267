// The flappy bird's own behaviour: flap on a tap, tilt with its vertical speed.
#pragma once

#include "platform/engine.h"

namespace gt {

class Bird : public Component {
 public:
  static void describe(TypeBuilder<Bird>& t);
  void onUpdate() override;
  void Die();

  float tapForce = 0;
  bool isDead = false;
};

void registerPowerComponents(ComponentRegistry& r);

}  // namespace gt
