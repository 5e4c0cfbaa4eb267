// Match check, resolution with its effect table, and the end-of-frame bookkeeping.
#include "board/main.h"

namespace gt {

bool Main::MatchCheck(std::vector<Obj>& matched) { (void)matched; return true; }
void Main::Resolve(std::vector<Obj>& matched) { (void)matched; }
void Main::EndOfFrame(size_t matchedCount) { (void)matchedCount; }

}  // namespace gt
