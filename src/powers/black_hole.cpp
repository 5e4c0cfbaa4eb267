// The black hole: a turning, fading hole that swallows the gems around it ring by ring.
#include <array>
#include <cstdint>

#include "board/main.h"
#include "powers/power_cells.h"

namespace gt {

namespace {

using powers::Offset;

// The eight slots of a ring, in swallowing order: up-left, left, down-left, up, down,
// up-right, right, down-right. At radius 0 every slot is the centre cell.
constexpr std::array<Offset, 8> kRing{
    {{-1, 1}, {-1, 0}, {-1, -1}, {0, 1}, {0, -1}, {1, 1}, {1, 0}, {1, -1}}};

constexpr float kPauseAfterSwallow = 0.035f;
constexpr float kSwallowedLifetime = 1.0f;
constexpr float kHoleLifetime = 2.0f;
// The last slot of a ring feeds the level bar three times for its one score.
constexpr int kLastSlotLevelCalls = 3;

}  // namespace

Routine Main::ShowBlackHole(Vec3 position) {
  auto& tweens = engine().tweens();

  if (Obj hole = SpawnOnBoard(_theBlackHoleToAnimate, Vec3{position.x, position.y, -1})) {
    // (0, 0, 80, 0) is kept as given; the tween engine turns it into a half turn about z.
    tweens.rotateLocal(hole, Quat{0, 0, 80, 0}, 4, Ease::OutQuart);
    tweens.color(hole, FadeColor(GetColor(hole), 0), 8, Ease::OutQuart);
    tweens.scaleLocal(hole, Vec3{0, 0, 0}, 14, Ease::OutQuart);
    destroy(hole, kHoleLifetime);
  }

  // A swallowed object leaves the grid for a placeholder at its present cell and flies
  // into the hole while it shrinks to nothing. An object still in the grid gives up the
  // cell that holds it: one that is falling there (the player cleared gems under the ring)
  // may be passing over another cell, whose gem must stay. One already out of the grid
  // (the centre, swallowed once per slot, or a gem the board has just cleared) renews the
  // placeholder where it lies, but never pushes out a gem that has fallen in since.
  auto swallow = [&](Obj t) {
    const Vec3 at = t->position();
    int cx = CellIndex(at.x), cy = CellIndex(at.y);
    const bool held = powers::FindInGrid(_arrayOfShapes, t, cx, cy);
    if (held || !_arrayOfShapes.inside(cx, cy) || IsEmpty(_arrayOfShapes.at(cx, cy)))
      PutPlaceholder(cx, cy, t);
    tweens.killTransform(t);  // a gem still dropping flies from where it is
    tweens.move(t, position, 0.2f, Ease::OutQuart);
    tweens.scaleLocal(t, Vec3{0, 0, 0}, 0.5f, Ease::OutQuart);
  };

  const int x = CellIndex(position.x), y = CellIndex(position.y);
  for (int64_t r = 0; r <= _theBlackNumberOfGemsToAspire; ++r) {
    // Rings beyond the board hold nothing and take no time.
    if (!powers::RingCanReach(_arrayOfShapes, x, y, r)) {
      break;
    }
    auto slots = powers::CellsAt(_arrayOfShapes, x, y, kRing, r);

    for (size_t i = 0; i + 1 < slots.size(); ++i) {
      if (!slots[i]) {
        continue;
      }
      swallow(slots[i]);
      co_await waitSeconds(kPauseAfterSwallow);
      _scoreTotal += _scoreIncrement;
      UpdateLevel(_scoreIncrement);
    }
    if (Obj last = slots.back()) {
      swallow(last);
      _scoreTotal += _scoreIncrement;
      for (int i = 0; i < kLastSlotLevelCalls; ++i) {
        UpdateLevel(_scoreIncrement);
      }
    }

    for (Obj& o : slots) {
      destroy(o, kSwallowedLifetime);
      o = {};
    }
  }
  DoEmptyDown(_arrayOfShapes);
}

}  // namespace gt
