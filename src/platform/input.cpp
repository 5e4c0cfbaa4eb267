// Input of one frame, and injection for tests and the driver.
#include "platform/input.h"

namespace gt {

void Input::injectTap(Vec2 screen) {
  pending_.fire1 = true;
  pending_.pointerDown = true;
  pending_.pointerUp = true;
  pending_.hasPointer = true;
  pending_.pointer = screen;
}

void Input::injectKey(Key k) {
  if (k == Key::Escape)
    pending_.escape = true;
  else
    pending_.keys |= keyBit(k);
}

void Input::beginFrame() {
  current_ = std::move(pending_);
  pending_ = InputFrame{};
  if (current_.hasPointer) pointer_ = current_.pointer;
}

}  // namespace gt
