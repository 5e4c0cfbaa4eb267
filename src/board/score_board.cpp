// The end-of-game score board and the saved records.
#include "board/main.h"

namespace gt {

Routine Main::ShowBoardScore() { co_return; }
void Main::SetScore(int32_t score) { (void)score; }

}  // namespace gt
