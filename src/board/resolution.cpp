// Match check, resolution with its effect table, and the end-of-frame bookkeeping.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "board/main.h"
#include "board/records.h"

namespace gt {

namespace {

/// One row of the effect table: it applies to an object that is a copy of `gem`, carries
/// `tag`, or is cleared while `effect` plays (each test left out when absent).
struct EffectRow {
  Obj Main::*gem;
  const char* tag;
  bool byEffect;
  thePlayingEffect effect;
  ClipRef Main::*sound;
  Obj Main::*spawned;  // null: nothing is spawned
  float lifetime;
};

using E = thePlayingEffect;
// The first row that applies wins; the last row applies to any object.
constexpr EffectRow kEffects[] = {
    {&Main::_theJokerGem, nullptr, false, E::None, &Main::JokerMatchSound,
     &Main::_particleEffectWhenMatchTheJoker, 3},
    {&Main::_theRandomizeGem, "RandomizeMatch", true, E::Randomize, &Main::JokerMatchSound,
     &Main::_randomizeGemEffectWhenMatch, 3},
    {&Main::_theChangeFateGem, "ChangeFateMatch", true, E::ChangeFate, &Main::JokerMatchSound,
     nullptr, 0},
    {&Main::_theFlappyBirdGem, "FlappyBirdCollision", false, E::None, &Main::JokerMatchSound,
     &Main::_flappyBirdGemEffectWhenMatch, 3},
    {&Main::_theResetimeGem, "ResetTime", true, E::TimeReset, &Main::JokerMatchSound,
     &Main::_theResetimeGemEffectWhenMatch, 3},
    {&Main::_theBlackHoleGem, "BlackHole", true, E::BLackHole, &Main::JokerMatchSound,
     &Main::_theBlackHoleGemEffectWhenMatch, 3},
    {&Main::_theBombGem, "Bomb", true, E::BombermanBomb, &Main::JokerMatchSound,
     &Main::_theBombGemEffectWhenMatch, 3},
    {&Main::_theFreezeGem, nullptr, true, E::Freeze, &Main::JokerMatchSound,
     &Main::_theFreezeGemEffectWhenMatch, 3},
    {&Main::_theIncreasetimeGem, "IncreaseTime", true, E::TimeIncrease, &Main::JokerMatchSound,
     &Main::_theIncreasetimeGemEffectWhenMatch, 3},
    {&Main::_theBlindnessGem, "Blindness", true, E::Blindness, &Main::JokerMatchSound,
     &Main::_theBlindnessGemEffectWhenMatch, 3},
    {nullptr, nullptr, false, E::None, &Main::MatchSound, &Main::_particleEffectWhenMatch, 1},
};

/// Praise for a large match, by the number of objects cleared in one frame.
const char* Praise(size_t n) {
  if (n == 4) return "Superb";
  if (n == 5) return "Outstanding";
  if (n >= 6) return "Marvelous";
  return nullptr;
}

/// n times the points per object, held within 32 bits.
int32_t Points(size_t n, int32_t increment) {
  const int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  const int64_t count = int64_t(std::min<size_t>(n, size_t(hi)));
  return int32_t(std::clamp(count * int64_t(increment), lo, hi));
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return int32_t(std::clamp(int64_t(a) + int64_t(b), lo, hi));
}

}  // namespace

bool Main::SwapStillInPlace() const {
  const Obj &a = _swappedFirst, &b = _swappedSecond;
  if (!a || !b) return false;
  // Both gems still in the cells the swap put them in, and at rest there: a gem that has
  // left the grid, or fallen since, is not moved back.
  auto inItsCell = [&](const Obj& o, int x, int y) {
    if (!_arrayOfShapes.inside(x, y) || !(_arrayOfShapes.at(x, y) == o)) return false;
    constexpr float kNear = 1e-3f;
    const Vec3 p = o->position();
    return std::fabs(p.x - float(x)) <= kNear && std::fabs(p.y - float(y)) <= kNear;
  };
  return inItsCell(a, swappedFirstX_, swappedFirstY_) &&
         inItsCell(b, swappedSecondX_, swappedSecondY_);
}

bool Main::MatchCheck(std::vector<Obj>& matched) {
  if (isPaused) return false;
  if (AnyCellMoving()) return true;  // the gate: matching waits for the board to rest

  // The dispatch may have put one object in first; the search never lists it again.
  const size_t before = matched.size();
  for (Obj& o : FindMatch(_arrayOfShapes))
    if (std::find(matched.begin(), matched.begin() + ptrdiff_t(before), o) ==
        matched.begin() + ptrdiff_t(before))
      matched.push_back(std::move(o));

  if (!matched.empty()) {
    Resolve(matched);
  } else if (SwapStillInPlace()) {
    // The swap made nothing: undo it. A first choice made meanwhile on one of its gems
    // keeps its marker on that gem.
    const Obj a = _swappedFirst, b = _swappedSecond;
    if (_currentIndicator && (_FirstObject == a || _FirstObject == b)) {
      const Vec3 home = (_FirstObject == a ? b : a)->position();
      engine().tweens().move(_currentIndicator, {home.x, home.y, -1}, kSwapSeconds, Ease::OutQuart);
    }
    DoSwapMotion(a, b);
    DoSwapTile(a, b, _arrayOfShapes);
  }
  _swappedFirst = {};
  _swappedSecond = {};
  return true;
}

void Main::Resolve(std::vector<Obj>& matched) {
  const size_t n = matched.size();
  if (timing < 0) timing = 0;
  if (const char* praise = Praise(n)) startRoutine(ShowMessage(_Message, praise));
  _scoreTotal = SaturatingAdd(_scoreTotal, Points(n, _scoreIncrement));

  auto& tweens = engine().tweens();
  for (const Obj& o : matched) {
    if (!o) continue;  // gone already: counted, nothing left to clear
    engine().log().debug("Matched " + o->name() + " tag " + o->tag());
    if (o->tag() == "Freeze") continue;  // frozen: scored, but it keeps its cell

    const Vec3 p = o->position();
    for (const EffectRow& row : kEffects) {
      const bool applies = !row.gem || IsCopyOf(o, this->*row.gem) ||
                           (row.tag && o->tag() == row.tag) ||
                           (row.byEffect && _thePlayingEffect == row.effect);
      if (!applies) continue;
      PlayOnce(this->*row.sound);
      if (row.spawned)
        if (Obj effect = SpawnOnBoard(this->*row.spawned, {p.x, p.y, -2}))
          destroy(effect, row.lifetime);
      break;
    }

    const int x = CellIndex(p.x), y = CellIndex(p.y);
    if (_arrayOfShapes.inside(x, y)) PutPlaceholder(x, y, o);
    tweens.killTransform(o);
    destroy(o);
  }
  // The board falls: a choice made meanwhile goes with its marker.
  ClearChoice();
  _swappedFirst = {};
  _swappedSecond = {};
  DoEmptyDown(_arrayOfShapes);
}

void Main::EndOfFrame(size_t matchedCount) {
  SetNumber(object(), _scoreTotal, scoreText_);
  const Records& stored = StoredRecords();
  if (stored.highScore < _scoreTotal && !_BestScoreReached) {
    startRoutine(ShowMessage(_Message, "Best score"));
    _BestScoreReached = true;
  }
  if (stored.highLevel < level && !_BestLevelReached) {
    startRoutine(ShowMessage(_Message, "Best Level"));
    _BestLevelReached = true;
  }
  UpdateLevel(Points(matchedCount, _scoreIncrement));
  _thePlayingEffect = thePlayingEffect::None;
}

const Main::Records& Main::StoredRecords() {
  const Prefs& prefs = engine().prefs();
  if (records_.revision != prefs.revision())
    records_ = {prefs.revision(), prefs.getInt(records::kHighScore),
                prefs.getInt(records::kHighLevel)};
  return records_;
}

}  // namespace gt
