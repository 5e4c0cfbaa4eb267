// Gravity and refill: DoEmptyDown.
#include <algorithm>
#include <utility>

#include "board/main.h"

namespace gt {

namespace {
// The refill order: the first special whose threshold is greater than the draw is spawned.
struct RefillRow {
  float Main::*threshold;
  Obj Main::*gem;
};
constexpr RefillRow kRefillOrder[] = {
    {&Main::_theChangeFatePurcentToAppear, &Main::_theChangeFateGem},
    {&Main::_theBlindnessPurcentToAppear, &Main::_theBlindnessGem},
    {&Main::_theBlackHolePurcentToAppear, &Main::_theBlackHoleGem},
    {&Main::_theBombPurcentToAppear, &Main::_theBombGem},
    {&Main::_theFlappyBirdPurcentToAppear, &Main::_theFlappyBirdGem},
    {&Main::_theFreezePurcentToAppear, &Main::_theFreezeGem},
    {&Main::_theRandomizePurcentToAppear, &Main::_theRandomizeGem},
    {&Main::_theIncreasetimePurcentToAppear, &Main::_theIncreasetimeGem},
    {&Main::_theResetimePurcentToAppear, &Main::_theResetimeGem},
    {&Main::_theJokerGemPurcentToAppear, &Main::_theJokerGem},
};
constexpr float kDropSeconds = 0.4f;
}  // namespace

void Main::DoEmptyDown(Grid& cells) {
  const int w = cells.width(), h = cells.height();

  // Compaction: the gems of each column sink onto the gaps in their order, the
  // placeholders rise above them. `scan` is where the search for the next gem resumes:
  // every cell between the gap and it is known to hold a placeholder.
  for (int x = 0; x < w; ++x) {
    int scan = 0;
    for (int k = 0; k < h; ++k) {
      if (!IsEmpty(cells.at(x, k))) continue;
      int l = std::max(scan, k);
      while (l < h && IsEmpty(cells.at(x, l))) ++l;
      if (l == h) break;  // only placeholders above: the column is compact
      std::swap(cells.at(x, k), cells.at(x, l));
      scan = l + 1;
    }
  }

  // Refill: each placeholder left gives way to a new gem spawned two rows above the top.
  auto& random = engine().random();
  for (int x = 0; x < w; ++x) {
    for (int k = 0; k < h; ++k) {
      Obj& cell = cells.at(x, k);
      if (!IsEmpty(cell)) continue;
      const float r = random.range(0.0f, 100.0f);
      Obj kind;
      for (const RefillRow& row : kRefillOrder) {
        if (r < this->*row.threshold) {
          kind = this->*row.gem;
          break;
        }
      }
      if (!kind && !_listOfGems.empty())
        kind = _listOfGems[size_t(random.range(0, int32_t(_listOfGems.size())))];
      // Without a template to spawn (a board built without gem kinds) the placeholder stays.
      if (!kind) continue;
      destroy(cell);
      cell = SpawnOnBoard(kind, {float(x), float(h + 1), 0});
    }
  }

  // Drop: every cell eases to its resting place, whether it moved or not.
  auto& tweens = engine().tweens();
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (const Obj& o = cells.at(x, y)) {
        // A cell still on its way from an earlier drop or swap starts afresh from where it
        // is; two position tweens at once would leave it wherever the later-ending one aims.
        tweens.killTransform(o);
        tweens.move(o, {float(x), float(y), -1}, kDropSeconds, Ease::OutQuart);
      }
}

}  // namespace gt
