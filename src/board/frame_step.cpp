// The frame step: input, buttons, tap guard, selection and the two swap operations.
#include <cmath>
#include <utility>

#include "board/main.h"

namespace gt {

namespace {
constexpr Vec3 kPressedScale{1.1f, 1.1f, 0};
constexpr Vec3 kReleasedScale{1, 1, 0};

bool NamedLike(const Obj& hit, const Obj& button) {
  return button && hit->name() == button->name();
}
}  // namespace

void Main::onUpdate() {
  if (engine().input().keyDown(Key::Escape)) engine().quit();
  PauseWhenAway();
  std::vector<Obj> matched;
  DropLostChoice();
  // One tap a frame: the pointer's, or else the one the keys made.
  const bool pointerTap = engine().input().buttonDown("Fire1");
  const Obj keyTap = KeyboardStep();
  if (pointerTap || keyTap) {
    HintTapped();
    if (TapHandling(pointerTap ? PointerHit() : keyTap, matched) == TapOutcome::EndFrame) return;
  }
  if (!MatchCheck(matched)) return;
  TimerStep();
  EndOfFrame(matched.size());
  RestStep();
}

bool Main::MenuMoving() const {
  const auto& tweens = engine().tweens();
  return (_PlayButton && tweens.isMoving(_PlayButton)) ||
         (_MenuButton && tweens.isMoving(_MenuButton));
}

bool Main::CanOpenMenu() const {
  return !isPaused && !isCountingDown && !isEnded && !MenuMoving();
}

bool Main::CanCloseMenu() const {
  return isPaused && !isCountingDown && !isEnded && !MenuMoving();
}

Obj Main::PointerHit() {
  const Vec3 world = engine().camera().screenToWorld(engine().input().pointerPosition());
  return engine().physics().pointQuery({world.x, world.y});
}

void Main::ClearChoice() {
  _FirstObject = {};
  _SecondObject = {};
  destroy(_currentIndicator);
  _currentIndicator = {};
}

void Main::DropLostChoice() {
  // A gem out of the grid lives on only while it is drawn leaving; it is nothing to swap.
  if (_FirstObject && !HeldInGrid(_FirstObject)) ClearChoice();
}

Main::TapOutcome Main::TapHandling(const Obj& hit, std::vector<Obj>& matched) {
  // A tap that is no choice of a cell drops the choice with its marker; one that the tap
  // guard drops leaves both as they are.
  if (!hit) {
    ClearChoice();
    return TapOutcome::EndTap;
  }

  if (IsCopyOf(hit, _emptyGameobject)) {
    ClearChoice();
    DoEmptyDown(_arrayOfShapes);
    return TapOutcome::EndFrame;
  }

  // Buttons. Menu and reload work in every state; they only ask for a scene, which the
  // platform loads before the next frame.
  if (NamedLike(hit, _MenuButton)) {
    PlayOnce(MenuSound);
    hit->setLocalScale(kPressedScale);
    engine().requestScene("MainMenu");
  }
  if (NamedLike(hit, _ReloadButton)) {
    PlayOnce(MenuSound);
    engine().clock().setTimeScale(1);
    isPaused = false;
    engine().tweens().playAll();
    hit->setLocalScale(kPressedScale);
    engine().requestScene(engine().sceneName());
  }
  auto& tweens = engine().tweens();
  const bool pauseTapped = NamedLike(hit, _PauseButton);
  if (pauseTapped && CanOpenMenu()) {
    PlayOnce(MenuSound);
    startRoutine(ShowMenu());
    hit->setLocalScale(kPressedScale);
  } else if ((pauseTapped || NamedLike(hit, _PlayButton)) && CanCloseMenu()) {
    PlayOnce(MenuSound);
    startRoutine(HideMenu());
    hit->setLocalScale(kReleasedScale);
  }

  // Tap guard: only a cell, while the game runs and the board is at rest.
  int column = -1, row = -1;
  bool moving = false;
  const bool anyTween = tweens.anyMoving();
  for (int x = 0; x < _arrayOfShapes.width(); ++x) {
    for (int y = 0; y < _arrayOfShapes.height(); ++y) {
      const Obj& cell = _arrayOfShapes.at(x, y);
      if (column < 0 && cell == hit) column = x, row = y;
      if (anyTween && !moving && tweens.isMoving(cell)) moving = true;
    }
  }
  if (column < 0) {
    ClearChoice();
    return TapOutcome::EndFrame;
  }
  if (isPaused || moving) return TapOutcome::EndFrame;
  // A power would change the board under a swap still waiting for its check.
  if (_swappedFirst && FiresWhenTapped(hit)) return TapOutcome::EndFrame;

  DropLostChoice();  // a power of this frame may have taken the first choice's gem
  const bool secondChoice = bool(_FirstObject);
  (secondChoice ? _SecondObject : _FirstObject) = hit;

  const Vec3 at = hit->position();
  destroy(_currentIndicator);
  _currentIndicator = SpawnOnBoard(_indicator, {at.x, at.y, -1});

  if (TapOutcome fired = DispatchSpecialGem(hit, column, row, matched);
      fired != TapOutcome::Continue) {
    ClearChoice();  // the power took the tap
    return fired;
  }

  if (!secondChoice || !_FirstObject || !_SecondObject) return TapOutcome::EndTap;
  const Obj a = _FirstObject, b = _SecondObject;
  ClearChoice();  // a second choice always ends the choosing
  const Vec3 first = a->position(), second = b->position();
  const float dx = first.x - second.x, dy = first.y - second.y;
  if (std::fabs(dx) > 1 || std::fabs(dy) > 1) return TapOutcome::EndTap;
  if (dy == 0 || dx == 0 || _canTransitDiagonally) {
    DoSwapMotion(a, b);
    DoSwapTile(a, b, _arrayOfShapes);
    _swappedFirst = a;
    _swappedSecond = b;
    // Each gem now lies in the other's cell.
    swappedFirstX_ = CellIndex(second.x), swappedFirstY_ = CellIndex(second.y);
    swappedSecondX_ = CellIndex(first.x), swappedSecondY_ = CellIndex(first.y);
    return TapOutcome::EndTap;
  }
  return TapOutcome::EndFrame;
}

void Main::DoSwapMotion(Obj a, Obj b) {
  if (!a || !b) return;
  const Vec3 pa = a->localPosition(), pb = b->localPosition();
  auto& tweens = engine().tweens();
  tweens.moveLocal(a, pb, kSwapSeconds, Ease::OutQuart);
  tweens.moveLocal(b, pa, kSwapSeconds, Ease::OutQuart);
}

void Main::DoSwapTile(Obj a, Obj b, Grid& cells) {
  if (!a || !b) return;
  // The slot of an object is the integer part of its world x and y.
  const Vec3 pa = a->position(), pb = b->position();
  const int ax = CellIndex(pa.x), ay = CellIndex(pa.y);
  const int bx = CellIndex(pb.x), by = CellIndex(pb.y);
  if (!cells.inside(ax, ay) || !cells.inside(bx, by)) return;
  std::swap(cells.at(ax, ay), cells.at(bx, by));
}

}  // namespace gt
