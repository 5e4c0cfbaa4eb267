// The black hole: swallows the gems around it ring by ring.
#include "board/main.h"

namespace gt {

Routine Main::ShowBlackHole(Vec3 position) { (void)position; co_return; }

}  // namespace gt
