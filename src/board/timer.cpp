// The game timer: one tick per frame step that reaches it, the time bar, and time-up.
#include <algorithm>

#include "board/main.h"

namespace gt {

namespace {
constexpr float kTick = 0.001f;     // added to `timing` per frame step, not per second
constexpr float kBannerY = -0.85f;  // where the time-up banner comes to rest
constexpr float kBannerZ = -6.0f;
constexpr float kBannerSeconds = 0.5f;
}  // namespace

void Main::TimerStep() {
  timing += kTick;
  progress = timing * _timerCoef;

  if (_Time) {
    // The bar keeps the designer's y scale; a negative time shows empty, an overrun full.
    const float fill = progress < 0.0f ? 0.0f : std::min(progress, 1.0f);
    _Time->setLocalScale({fill, _Time->localScale().y, 0.0f});
  }

  // Time is up once: from here on the frame step stops before the timer, and the
  // isEnded guard keeps a second time-up out even if something cleared isPaused.
  if (!(progress >= 1.0f) || isEnded) return;
  isPaused = true;
  isEnded = true;
  if (_TimeIsUp) {
    const Vec3 at = _TimeIsUp->position();
    engine().tweens().move(_TimeIsUp, {at.x, kBannerY, kBannerZ}, kBannerSeconds, Ease::OutQuart);
  }
  startRoutine(ShowBoardScore());
}

}  // namespace gt
