// Match detection: FindMatch.
#include "board/main.h"

namespace gt {

std::vector<Obj> Main::FindMatch(const Grid& cells) { (void)cells; return {}; }

}  // namespace gt
