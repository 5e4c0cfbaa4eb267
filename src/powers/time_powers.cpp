// The reset-time and increase-time powers.
#include "board/main.h"

namespace gt {

void Main::FreezeTime(Obj go) { (void)go; }
void Main::IncreaseTime(Obj go) { (void)go; }

}  // namespace gt
