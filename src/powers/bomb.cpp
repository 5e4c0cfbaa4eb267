// The bomb: every cell on the four arms of a cross explodes at once and is scored.
#include <array>
#include <cstdint>

#include "board/main.h"
#include "powers/power_cells.h"

namespace gt {

namespace {

constexpr float kExplosionLifetime = 2.0f;
constexpr float kExplodedLifetime = 0.5f;

}  // namespace

Routine Main::ShowBombermanBomb(Vec3 position) {
  const int x = CellIndex(position.x), y = CellIndex(position.y);
  for (int64_t d = 0; d <= _theBombNumberOfGemsToExplode; ++d) {
    // Arms beyond the board give nothing.
    if (!powers::RingCanReach(_arrayOfShapes, x, y, d)) {
      break;
    }
    const auto arms = powers::CellsAt(_arrayOfShapes, x, y, powers::kCross, d);

    for (const Obj& o : arms) {
      if (!o) {
        continue;
      }
      const Vec3 at = o->position();
      PutPlaceholder(CellIndex(at.x), CellIndex(at.y), o);
      if (Obj boom = SpawnOnBoard(_theBombExplosion, at)) {
        destroy(boom, kExplosionLifetime);
      }
      _scoreTotal += _scoreIncrement;
      UpdateLevel(_scoreIncrement);
    }
    // The exploded objects stay visible a moment while the refill drops new gems in.
    for (const Obj& o : arms) {
      destroy(o, kExplodedLifetime);
    }
  }
  DoEmptyDown(_arrayOfShapes);
  co_await waitSeconds(0);
}

}  // namespace gt
