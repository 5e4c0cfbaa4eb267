// The blindness veil.
#include "board/main.h"

namespace gt {

Routine Main::ShowBlindness(Vec3 position) { (void)position; co_return; }

}  // namespace gt
