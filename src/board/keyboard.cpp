// Keyboard play: the arrows move a cursor over the board, Space and Enter tap under it, P pauses.
#include <algorithm>

#include "board/main.h"

namespace gt {

namespace {
// The cursor lies over the gems and the choice marker, under the effects.
constexpr float kCursorDepth = -1.5f;

struct Arrow {
  Key key;
  int dx, dy;
};
constexpr Arrow kArrows[] = {
    {Key::Left, -1, 0},
    {Key::Right, 1, 0},
    {Key::Up, 0, 1},
    {Key::Down, 0, -1},
};
}  // namespace

Obj Main::KeyboardStep() {
  const Input& in = engine().input();
  // The pointer took over: the cursor goes until the next key.
  if (in.buttonDown("Fire1") && _currentCursor) {
    destroy(_currentCursor);
    _currentCursor = {};
  }
  // P is the pause button: it pauses a running game and resumes a paused one.
  Obj tapped = in.keyDown(Key::P) ? _PauseButton : Obj{};

  int dx = 0, dy = 0;
  bool arrow = false;
  for (const Arrow& a : kArrows)
    if (in.keyDown(a.key)) {
      dx += a.dx;
      dy += a.dy;
      arrow = true;
    }
  const bool press = in.keyDown(Key::Space) || in.keyDown(Key::Enter);
  const Grid& cells = _arrayOfShapes;
  if ((!arrow && !press) || !_keyCursor || cells.width() == 0 || cells.height() == 0) return tapped;

  if (!_currentCursor) {
    // The first key only shows the cursor, where it was left or in the middle of the board,
    // so that nothing is tapped that the player has not seen.
    if (!cells.inside(cursorX_, cursorY_)) {
      cursorX_ = cells.width() / 2;
      cursorY_ = cells.height() / 2;
    }
    _currentCursor = SpawnOnBoard(_keyCursor, {float(cursorX_), float(cursorY_), kCursorDepth});
    return tapped;
  }
  cursorX_ = std::clamp(cursorX_ + dx, 0, cells.width() - 1);
  cursorY_ = std::clamp(cursorY_ + dy, 0, cells.height() - 1);
  _currentCursor->setPosition({float(cursorX_), float(cursorY_), kCursorDepth});
  if (press && !tapped) tapped = cells.at(cursorX_, cursorY_);
  return tapped;
}

}  // namespace gt
