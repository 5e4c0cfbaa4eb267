// The blindness: a veil laid over the board at the played gem, fading away.
#include "board/main.h"
#include "powers/power_cells.h"

namespace gt {

Routine Main::ShowBlindness(Vec3 position) {
  const int x = CellIndex(position.x), y = CellIndex(position.y);
  const Obj centre = _arrayOfShapes.inside(x, y) ? _arrayOfShapes.at(x, y) : Obj{};
  if (centre) {
    const Vec3 at = centre->position();
    if (Obj veil = SpawnOnBoard(_theBlindnessToAnimate, Vec3{at.x, at.y, at.z - 1})) {
      engine().tweens().color(veil, FadeColor(GetColor(veil), 0), _theBlindnessTimeToStay,
                              Ease::InQuart);
      destroy(veil, _theBlindnessTimeToStay);
    }
  }
  co_await waitSeconds(0);
}

}  // namespace gt
