// The board at rest: the hint after a while without a move, and new gems for a board without moves.
#include <algorithm>
#include <utility>
#include <vector>

#include "board/main.h"

namespace gt {

namespace {
// A board must rest this long before it is judged to have no moves: the powers pause
// between their steps, and a board in the middle of one is not dead.
constexpr float kDeadBoardSettleSeconds = 0.5f;
// The hint lies over its gem, under the choice marker and the keyboard cursor.
constexpr float kHintDepth = -1.1f;
// One gentle pulse: grow, then shrink back, each half this long (four beats).
constexpr float kPulseHalfSeconds = 1.0f;
constexpr float kPulseGrowth = 1.15f;
constexpr float kPulseFadedAlpha = 0.45f;
// The pulse is a soft glow that breathes in and out: on the beat of the sparkles and the
// time bar it looks as smooth, and the frames in between draw nothing.
constexpr float kPulseSteps = Main::kRestBeatSteps;
// New gems fall from above the board in this time, as a refill's do.
constexpr float kDropSeconds = 0.4f;
// Draws of a whole new board before the last one is kept as it is.
constexpr int kBoardAttempts = 50;
}  // namespace

float Main::idleSeconds() const {
  if (pauseWhenAble_) return 0;  // a pause waiting for its moment
  // Paused (the tutorial and the countdown too) or over: the frame step stops before the
  // match check until a tap; the routines and tweens on their way answer for themselves.
  if (isPaused) return kForever;
  // The countdown's last moment, a swap waiting for its check, gems on their way: the next
  // frame step acts.
  if (isCountingDown || _swappedFirst || AnyCellMoving()) return 0;
  // The time bar grows by about a fifth of a pixel a frame step, about three pixels a
  // beat: as the sparkles change. The hint and the dead-board check come on that beat
  // too, on the grid of game time the sparkles step on.
  const double now = engine().clock().time();
  return static_cast<float>((beatAt(now, kRestBeatSteps) + 1) / kRestBeatSteps - now);
}

void Main::RestStep() {
  const bool resting = !isCountingDown && !isEnded && !_swappedFirst && !AnyCellMoving();
  if (!resting) {
    HintTapped();
    return;
  }
  const float before = restSeconds_;
  restSeconds_ += engine().clock().deltaTime();

  // A board with no way on: tell the player once no other announcement hides the news.
  // Looked at again every little while, as a power may change a gem without moving it.
  if (_refillDeadBoard && restSeconds_ >= nextDeadBoardCheck_ && ListOfMessages.empty()) {
    nextDeadBoardCheck_ = restSeconds_ + kDeadBoardSettleSeconds;
    CellKinds(restKinds_);
    if (!AnyFiringGem(restKinds_) && !FindSwap(restKinds_, _canTransitDiagonally)) {
      startRoutine(ShowMessage(_Message, "No more moves"));
      RefillDeadBoard();
      return;
    }
  }

  if (_hintSeconds > 0 && !_currentHint && before < _hintSeconds && restSeconds_ >= _hintSeconds)
    ShowHint();
}

void Main::ShowHint() {
  if (!_hintMarker) return;
  KindGrid kinds = CellKinds();
  const std::optional<Swap> swap = FindSwap(kinds, _canTransitDiagonally);
  if (!swap) return;
  // The gem to show is the one that moves into the run the swap makes.
  std::swap(kinds.at(swap->ax, swap->ay), kinds.at(swap->bx, swap->by));
  const bool bMakesIt = RunThrough(kinds, swap->ax, swap->ay);
  const Obj& gem =
      bMakesIt ? _arrayOfShapes.at(swap->bx, swap->by) : _arrayOfShapes.at(swap->ax, swap->ay);
  const Vec3 at = gem->position();
  _currentHint = SpawnOnBoard(_hintMarker, {at.x, at.y, kHintDepth});
  if (!_currentHint) return;

  // The pulse belongs to the hint's own object: a tween on the gem would make its cell
  // move, and the tap guard would drop the taps the hint asks for.
  auto& tweens = engine().tweens();
  const Vec3 scale = _currentHint->localScale();
  const Vec3 grown{scale.x * kPulseGrowth, scale.y * kPulseGrowth, scale.z};
  constexpr Ease kEase = Ease::InOutSine;
  tweens.sequence(
      {{_currentHint, TweenProp::LocalScale, toValue(grown), kPulseHalfSeconds, kEase, kPulseSteps},
       {_currentHint, TweenProp::LocalScale, toValue(scale), kPulseHalfSeconds, kEase,
        kPulseSteps}});
  const Color c = GetColor(_currentHint);
  const Color faded{c.r, c.g, c.b, c.a * kPulseFadedAlpha};
  tweens.sequence(
      {{_currentHint, TweenProp::Color, toValue(faded), kPulseHalfSeconds, kEase, kPulseSteps},
       {_currentHint, TweenProp::Color, toValue(c), kPulseHalfSeconds, kEase, kPulseSteps}});
}

void Main::HintTapped() {
  ClearHint();
  restSeconds_ = 0;
  nextDeadBoardCheck_ = kDeadBoardSettleSeconds;
}

void Main::ClearHint() {
  if (!_currentHint) return;
  engine().tweens().killAll(_currentHint);
  destroy(_currentHint);
  _currentHint = {};
}

void Main::RefillDeadBoard() {
  ClearHint();
  ClearChoice();
  Grid& cells = _arrayOfShapes;
  const int w = cells.width(), h = cells.height();
  const int kindCount = int(_listOfGems.size());
  if (kindCount == 0) return;

  // The cells that hold gems get new ones; placeholders stay as they are.
  KindGrid next = CellKinds();
  std::vector<std::pair<int, int>> gemCells;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (next.at(x, y).gem != CellKind::kNoGem) gemCells.emplace_back(x, y);

  // Draw kinds cell by cell, never a third of a kind after two in a column or a row, until
  // the board makes no run and has a swap that does.
  auto& random = engine().random();
  std::vector<int> candidates;
  const auto sameTwice = [&](int x, int y, int dx, int dy, int kind) {
    for (int i = 1; i <= 2; ++i) {
      const int px = x - dx * i, py = y - dy * i;
      if (!next.inside(px, py) || next.at(px, py).gem != kind) return false;
    }
    return true;
  };
  for (int attempt = 0; attempt < kBoardAttempts; ++attempt) {
    for (const auto& [x, y] : gemCells) next.at(x, y) = CellKind{};
    for (const auto& [x, y] : gemCells) {
      candidates.clear();
      for (int k = 0; k < kindCount; ++k)
        if (!sameTwice(x, y, 0, 1, k) && !sameTwice(x, y, 1, 0, k)) candidates.push_back(k);
      const int pick = candidates.empty()
                           ? random.range(0, kindCount)
                           : candidates[size_t(random.range(0, int32_t(candidates.size())))];
      next.at(x, y).gem = pick;
    }
    if (!HasRun(next) && FindSwap(next, _canTransitDiagonally)) break;
  }

  // The old gems go; the new ones fall in from above, each column as one block.
  auto& tweens = engine().tweens();
  for (const auto& [x, y] : gemCells) {
    Obj& cell = cells.at(x, y);
    tweens.killTransform(cell);
    destroy(cell);
    cell = SpawnOnBoard(_listOfGems[size_t(next.at(x, y).gem)], {float(x), float(y + h + 1), 0});
    if (cell) tweens.move(cell, {float(x), float(y), -1}, kDropSeconds, Ease::OutQuart);
  }
}

}  // namespace gt
