// The pause menu: ShowMenu and HideMenu.
#include "board/main.h"

namespace gt {

Routine Main::ShowMenu() { co_return; }
Routine Main::HideMenu() { co_return; }

}  // namespace gt
