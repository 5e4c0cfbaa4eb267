// The randomize power: random pairs of gems swap places, then the board settles.
#include <cstdint>

#include "board/main.h"

namespace gt {

namespace {
constexpr float kPauseAfterSwap = 0.035f;
}  // namespace

Routine Main::Randomize() {
  auto& tweens = engine().tweens();
  auto& random = engine().random();
  // The counter is wide so that any designer value ends the loop.
  for (int64_t r = 0; r <= _theRandomizeNumberOfGems; ++r) {
    const int width = _arrayOfShapes.width(), height = _arrayOfShapes.height();
    const int ax = random.range(0, width), ay = random.range(0, height);
    const int bx = random.range(0, width), by = random.range(0, height);
    if (!_arrayOfShapes.inside(ax, ay) || !_arrayOfShapes.inside(bx, by)) continue;
    const Obj a = _arrayOfShapes.at(ax, ay);
    const Obj b = _arrayOfShapes.at(bx, by);
    // A cell without a live object cannot be swapped either.
    const bool rejected = !a || !b || tweens.isMoving(b) || tweens.isMoving(a) ||
                          IsCopyOf(a, _theRandomizeGem) || IsCopyOf(b, _theRandomizeGem) ||
                          IsCopyOf(a, _emptyGameobject) || IsCopyOf(b, _emptyGameobject);
    if (rejected) continue;
    DoSwapTile(a, b, _arrayOfShapes);
    DoSwapMotion(a, b);
    co_await waitSeconds(kPauseAfterSwap);
  }
  DoEmptyDown(_arrayOfShapes);
}

}  // namespace gt
