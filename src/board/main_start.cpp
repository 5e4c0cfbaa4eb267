// Construction, the start step, the countdown routine Init and the idle sparkles.
#include "board/main.h"

namespace gt {

Main::Main() = default;
void Main::onStart() {}
Routine Main::Init() { co_return; }
void Main::DoShapeEffect() {}

}  // namespace gt
