// The bomb: explodes a cross of cells.
#include "board/main.h"

namespace gt {

Routine Main::ShowBombermanBomb(Vec3 position) { (void)position; co_return; }

}  // namespace gt
