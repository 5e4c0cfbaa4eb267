// The frame step: input, buttons, tap guard, selection and the two swap operations.
#include "board/main.h"

namespace gt {

void Main::onUpdate() {}
Main::TapOutcome Main::TapHandling(std::vector<Obj>& matched) { (void)matched; return TapOutcome::EndFrame; }
void Main::DoSwapMotion(Obj a, Obj b) { (void)a; (void)b; }
void Main::DoSwapTile(Obj a, Obj b, Grid& cells) { (void)a; (void)b; (void)cells; }

}  // namespace gt
