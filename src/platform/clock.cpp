// Game time: real frame time, capped, times the global time scale.
#include "platform/clock.h"

#include <algorithm>

namespace gt {

void Clock::beginFrame(float realSeconds) {
  ++frame_;
  if (frame_ == 1) {
    // The first frame of a scene starts the clock at 0.
    unscaledDelta_ = 0;
    delta_ = 0;
    return;
  }
  unscaledDelta_ = std::clamp(realSeconds, 0.0f, kMaxFrameSeconds);
  delta_ = unscaledDelta_ * scale_;
  time_ += delta_;
}

void Clock::reset() {
  *this = Clock{};
}

}  // namespace gt
