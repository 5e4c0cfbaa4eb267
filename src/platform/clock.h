// Game time: real frame time, capped, times the global time scale.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace gt {

/// A span of time without end, in seconds (as in "idle for ever").
inline constexpr float kForever = std::numeric_limits<float>::infinity();

/// The beats of decoration that moves `steps` times a second of game time: the number of
/// the last beat at or before `time` (beat k falls at k / steps s). Every stepped tween and
/// particle burst of one rate shares them, so they change in the same frames. A hair of
/// slack keeps a sum of float frame times on its beat.
inline double beatAt(double time, double steps) {
  return std::floor(time * steps + 1e-4);
}

class Clock {
 public:
  /// Longest real time one frame may count, in seconds: a stall (a breakpoint, a
  /// suspended app) never makes the game jump ahead.
  static constexpr float kMaxFrameSeconds = 0.1f;

  /// Starts frame `frame()+1`; `realSeconds` is the real time since the last frame.
  /// Game time advances by min(realSeconds, kMaxFrameSeconds) * timeScale.
  void beginFrame(float realSeconds);

  /// Game time in seconds since the run started (0 in frame 1).
  double time() const { return time_; }
  /// Scaled seconds the current frame added to time() (0 while the time scale is 0).
  float deltaTime() const { return delta_; }
  /// Real seconds of the current frame, capped.
  float unscaledDeltaTime() const { return unscaledDelta_; }
  float timeScale() const { return scale_; }
  /// The global time scale; 0 stops waits, delayed destroys, repeating calls and tweens.
  void setTimeScale(float s) { scale_ = s < 0 ? 0 : s; }
  /// Frames begun so far (1 during the first frame).
  uint64_t frame() const { return frame_; }
  void reset();

 private:
  double time_ = 0;
  float delta_ = 0;
  float unscaledDelta_ = 0;
  float scale_ = 1;
  uint64_t frame_ = 0;
};

}  // namespace gt
