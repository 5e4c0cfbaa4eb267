// Announcements (ShowMessage) and pop-up texts (AnimateBigSmall).
#include "board/main.h"

namespace gt {

Routine Main::ShowMessage(Obj go, std::string s) { (void)go; (void)s; co_return; }
void Main::AnimateBigSmall(Obj go, Vec3 position, std::string s) { (void)go; (void)position; (void)s; }

}  // namespace gt
