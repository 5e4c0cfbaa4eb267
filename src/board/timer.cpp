// The game timer: one tick per frame step that reaches it, and time-up.
#include "board/main.h"

namespace gt {

void Main::TimerStep() {}

}  // namespace gt
