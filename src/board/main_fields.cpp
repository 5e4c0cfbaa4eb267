// The field and operation table of Main and the checks of its designer data.
#include "board/main.h"

namespace gt {

void Main::describe(TypeBuilder<Main>& t) { (void)t; }
std::string Main::validate() const { return {}; }

}  // namespace gt
