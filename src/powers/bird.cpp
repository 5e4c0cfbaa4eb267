// The flappy bird's own behaviour: flap on a tap, tilt with its vertical speed.
#include "powers/bird.h"

namespace gt {

void Bird::describe(TypeBuilder<Bird>& t) {
  t.field("tapForce", &Bird::tapForce).field("isDead", &Bird::isDead).op("Die", &Bird::Die);
}
void Bird::onUpdate() {}
void Bird::Die() { isDead = true; }

void registerPowerComponents(ComponentRegistry& r) { r.add<Bird>("Bird"); }

}  // namespace gt
