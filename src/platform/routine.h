// Timed routines: C++20 coroutines owned by a component, resumed by the engine's scheduler.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/tween.h"

namespace gt {

/// What a suspended routine waits for.
struct Wait {
  enum class Kind { None, Seconds, Frame, Tween, Input } kind = Kind::None;
  float seconds = 0;  ///< Kind::Seconds: seconds of game time from the moment of the wait
  TweenId tween;      ///< Kind::Tween: resumes in the frame after the tween completes or dies
};

/// The return type of a timed routine:
///
///   Routine Main::Init() { ...; co_await waitSeconds(0.7f); ... }
///   startRoutine(Init());
///
/// A routine does nothing until Component::startRoutine() takes it; that call runs the
/// first step at once, up to the first wait. Later steps run in step 4 of the frame
/// (see engine.h). A routine ends when its body returns or when its component ends.
///
/// Write routines as member functions (or free functions taking what they need by value):
/// a lambda coroutine keeps its captures in the closure object, which is gone once the
/// expression that called it ends.
class Routine {
 public:
  struct promise_type {
    Wait wait;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  /// Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes in the first frame whose game time is at least `seconds` after now.
/// Waits of 0 resume in the next frame. Held while the time scale is 0.
inline detail::WaitAwaiter waitSeconds(float seconds) {
  return {Wait{Wait::Kind::Seconds, seconds, {}}};
}
/// Resumes in the next frame, whatever the time scale.
inline detail::WaitAwaiter waitFrame() {
  return {Wait{Wait::Kind::Frame, 0, {}}};
}
/// Resumes in the next frame that took input (a key, a button, the pointer moving, a UI
/// event, the app leaving or coming back), whatever the time scale. A routine that waits
/// for a press this way, instead of looking every frame, lets a window at rest sleep.
inline detail::WaitAwaiter waitInput() {
  return {Wait{Wait::Kind::Input, 0, {}}};
}
/// Resumes in the frame after the tween completed (or was killed); at once next frame
/// when the id is already stale.
inline detail::WaitAwaiter waitTween(TweenId id) {
  return {Wait{Wait::Kind::Tween, 0, id}};
}

/// Identifies a started routine (slot + generation); stale once it has ended.
struct RoutineId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(RoutineId, RoutineId) = default;
};

}  // namespace gt
