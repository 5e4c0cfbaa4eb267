// The special-gem dispatch: which power a tapped gem fires.
#include "board/main.h"

namespace gt {

Main::TapOutcome Main::DispatchSpecialGem(Obj gem, int column, int row, std::vector<Obj>& matched) {
  (void)gem; (void)column; (void)row; (void)matched;
  return TapOutcome::Continue;
}

}  // namespace gt
