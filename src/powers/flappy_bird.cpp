// The flappy-bird power: spawning the bird.
#include "board/main.h"

namespace gt {

void Main::CreateAFlappyBird(Vec3 position) { (void)position; }

}  // namespace gt
