// The flappy-bird power: one bird at a time, sent sideways at the board's set speed.
#include "board/main.h"

namespace gt {

void Main::CreateAFlappyBird(Vec3 position) {
  destroy(_currentFlappyBirdCharacter);
  _currentFlappyBirdCharacter = SpawnOnBoard(_theFlappyBirdCharacter, position);
  if (!_currentFlappyBirdCharacter) return;
  if (auto* body = _currentFlappyBirdCharacter->get<RigidBody2D>()) {
    const Vec2 v = body->velocity();
    body->setVelocity(Vec2{static_cast<float>(_flappyBirdCharacterXVelocity), v.y});
  }
}

}  // namespace gt
