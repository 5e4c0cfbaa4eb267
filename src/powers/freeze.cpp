// The freeze: the cells of a cross are held ring by ring, from distance 1 outwards.
#include <array>
#include <cstdint>

#include "board/main.h"
#include "powers/power_cells.h"

namespace gt {

namespace {

const char* const kFrozenTag = "Freeze";
const char* const kLiftedTag = "Untagged";

}  // namespace

Routine Main::FreezeGems(Vec3 position) {
  auto& tweens = engine().tweens();
  const int x = CellIndex(position.x), y = CellIndex(position.y);
  for (int64_t r = 1; r <= _theFreezeNumberOfGems; ++r) {
    auto slots = powers::CellsAt(_arrayOfShapes, x, y, powers::kCross, r);

    for (const Obj& o : slots) {
      if (!o) {
        continue;
      }
      o->setTag(kFrozenTag);
      const Vec3 at = o->position();
      if (Obj ice = SpawnOnBoard(_theFreezeEffect, Vec3{at.x, at.y, at.z - 1})) {
        tweens.color(ice, FadeColor(GetColor(ice), 0), _theFreezeTimeToStay, Ease::InQuart);
        destroy(ice, _theFreezeTimeToStay);
      }
    }
    // Every ring lasts its time, even one that lies wholly outside the board.
    co_await waitSeconds(_theFreezeTimeToStay);

    for (const Obj& o : slots) {
      if (o) {
        o->setTag(kLiftedTag);
      }
    }
  }
  DoEmptyDown(_arrayOfShapes);
}

}  // namespace gt
