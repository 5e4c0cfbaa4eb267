// The freeze: holds a cross of gems ring by ring.
#include "board/main.h"

namespace gt {

Routine Main::FreezeGems(Vec3 position) { (void)position; co_return; }

}  // namespace gt
