// The window's pace: game steps of a fixed length on the real clock, drawn only when the picture
// may change.
#pragma once

namespace gt {

/// Game steps of `stepSeconds` each, laid on the real clock: the game runs at the same
/// speed whatever the display. While the engine says nothing new would be drawn for a
/// while (Engine::idleSeconds), the window sleeps that long, then runs the steps it owes
/// at once and draws once. The steps are the same either way; only the drawing and the
/// wake-ups are saved. Times are real seconds on one steady clock.
class FramePacer {
 public:
  struct Config {
    double stepSeconds = 1.0 / 60;  ///< one game step, seconds
    double maxIdleSeconds = 2;      ///< the longest sleep, seconds (a bound on the batch)
    int catchUpSteps = 6;           ///< steps owed beyond the planned ones that still run
  };
  /// The first step is due at `start`.
  explicit FramePacer(double start) : FramePacer(start, Config{}) {}
  FramePacer(double start, Config config) : config_(config), next_(start) {}

  /// The steps due at `now`, counted as run: the whole steps since the last one ran. A
  /// stall (a suspended program, a slow frame) owes at most the steps the last sleep
  /// planned plus Config::catchUpSteps; the time beyond is dropped, not made up.
  int stepsDue(double now);
  /// When to wake next, after steps that leave nothing new to draw for `idleSeconds`
  /// (0: the next step may): at the next step, or at the step that ends the idle time
  /// (at most Config::maxIdleSeconds away). An event may wake the window sooner.
  double wakeAt(float idleSeconds);
  /// When the next step is due.
  double nextStep() const { return next_; }

 private:
  Config config_;
  double next_;
  int planned_ = 1;  // the steps the last wakeAt planned to run at once
};

}  // namespace gt
