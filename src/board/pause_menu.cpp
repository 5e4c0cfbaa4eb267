// The pause menu: ShowMenu stops the game and brings the menu in, HideMenu sends it away,
// PauseWhenAway opens it when the app goes to the background.
#include "board/main.h"

namespace gt {

namespace {
/// One move of a menu object: to (its x, y, z) over `seconds` with quartic ease-out.
struct MenuMove {
  Obj Main::*object;
  float y, z, seconds;
};

// In the order the moves start; the menu button's move is the last to end either way.
constexpr MenuMove kOpenMoves[] = {
    {&Main::_PausedBackground, 4.0f, -5.0f, 0.2f},
    {&Main::_PlayButton, 3.5f, -6.0f, 0.4f},
    {&Main::_ReloadButton, 3.5f, -6.0f, 0.5f},
    {&Main::_MenuButton, 3.5f, -6.0f, 0.6f},
};
constexpr MenuMove kCloseMoves[] = {
    {&Main::_PausedBackground, 16.0f, -5.0f, 0.6f},
    {&Main::_PlayButton, 16.0f, -6.0f, 0.4f},
    {&Main::_ReloadButton, 16.0f, -6.0f, 0.5f},
    {&Main::_MenuButton, 16.0f, -6.0f, 0.2f},
};

TweenId StartMove(Main& m, const MenuMove& move) {
  Obj o = m.*move.object;
  if (!o) return {};
  const Vec3 at = o->position();
  return m.engine().tweens().move(o, {at.x, move.y, move.z}, move.seconds, Ease::OutQuart);
}
}  // namespace

Routine Main::ShowMenu() {
  const uint32_t opening = ++menuGeneration_;
  isPaused = true;
  engine().tweens().pauseAll();
  if (auto* sound = BoardSound()) sound->pause();
  TweenId last;
  for (const MenuMove& move : kOpenMoves) last = StartMove(*this, move);
  co_await waitTween(last);

  // Time stops only if the menu is still open as this opening left it: a close (or the
  // reload button) in the frame the last move ended must not be followed by a frozen game.
  if (opening == menuGeneration_ && isPaused) engine().clock().setTimeScale(0.0f);
}

Routine Main::HideMenu() {
  ++menuGeneration_;
  engine().clock().setTimeScale(1.0f);
  isPaused = false;
  engine().tweens().playAll();
  StartMove(*this, kCloseMoves[0]);
  StartMove(*this, kCloseMoves[1]);
  if (auto* sound = BoardSound()) sound->unpause();
  StartMove(*this, kCloseMoves[2]);
  const TweenId last = StartMove(*this, kCloseMoves[3]);
  co_await waitTween(last);
}

void Main::PauseWhenAway() {
  const Input& input = engine().input();
  if (input.wentToBackground())
    pauseWhenAble_ = true;
  else if (input.cameToForeground())
    pauseWhenAble_ = false;
  PauseIfAway();
}

void Main::onAppHidden() {
  // Called between frames (a hidden browser tab may get no frame until it is back), so the
  // pause is tried at once, under the same rule as the frame's own background event.
  pauseWhenAble_ = true;
  PauseIfAway();
}

void Main::PauseIfAway() {
  if (!pauseWhenAble_) return;
  if (isEnded || (isPaused && !MenuMoving())) {  // nothing to pause, or paused already
    pauseWhenAble_ = false;
    return;
  }
  if (!CanOpenMenu()) return;  // the pause button's own conditions: wait for them
  pauseWhenAble_ = false;
  // As a tap on the pause button, without its sound: the app is no longer heard.
  startRoutine(ShowMenu());
  if (_PauseButton) _PauseButton->setLocalScale({1.1f, 1.1f, 0});
}

}  // namespace gt
