// Gravity and refill: DoEmptyDown.
#include "board/main.h"

namespace gt {

void Main::DoEmptyDown(Grid& cells) { (void)cells; }

}  // namespace gt
