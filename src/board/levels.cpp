// Level progression: UpdateLevel and UpdatePowers.
#include "board/main.h"

namespace gt {

void Main::UpdateLevel(int32_t score) { (void)score; }
void Main::UpdatePowers(float amount) { (void)amount; }

}  // namespace gt
