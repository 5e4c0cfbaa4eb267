// The randomize power: a shuffle of random pairs.
#include "board/main.h"

namespace gt {

Routine Main::Randomize() { co_return; }

}  // namespace gt
