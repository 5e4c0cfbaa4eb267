// The window's pace: whole steps owed on the real clock, and the next wake-up.
#include "app/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace gt {

int FramePacer::stepsDue(double now) {
  const double step = config_.stepSeconds;
  // A hair of slack: a wake-up a microsecond early still runs the step it woke for.
  if (now + 1e-6 < next_) return 0;
  int due = static_cast<int>(std::floor((now - next_) / step + 1e-6)) + 1;
  const int cap = planned_ + config_.catchUpSteps;
  if (due > cap) {
    due = cap;
    next_ = now - (cap - 1) * step;  // the time beyond the cap is dropped
  }
  next_ += due * step;
  return due;
}

double FramePacer::wakeAt(float idleSeconds) {
  const double step = config_.stepSeconds;
  const double idle = std::min(static_cast<double>(idleSeconds), config_.maxIdleSeconds);
  // Game time moves in whole steps: a change due within k steps shows after step k, which
  // is drawn. A hair of slack keeps a float's rounding from adding a step.
  planned_ = std::max(1, static_cast<int>(std::ceil(idle / step - 0.01)));
  return next_ + (planned_ - 1) * step;
}

}  // namespace gt
