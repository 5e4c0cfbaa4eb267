// The scheduler of timed routines and repeating calls, per owning component.
#pragma once

#include <functional>
#include <vector>

#include "platform/routine.h"
#include "platform/slots.h"

namespace gt {

class Clock;
class Component;
class Input;
class Tweens;

/// Owns suspended routines and repeating calls. Each belongs to a component and ends
/// with it (forget()). Due items run in the order they became due: earlier due time
/// first, ties in the order they were scheduled.
class Scheduler {
 public:
  Scheduler(const Clock& clock, const Tweens& tweens, const Input& input)
      : clock_(clock), tweens_(tweens), input_(input) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Runs the routine's first step now and keeps it if it waits.
  RoutineId start(Component* owner, Routine routine);
  /// `shownOnBeat`: see Component::invokeRepeating.
  void repeat(Component* owner, std::function<void()> fn, float firstDelay, float period,
              float shownOnBeat = 0);
  bool alive(RoutineId id) const;
  /// Ends every routine and repeating call of the owner.
  void forget(Component* owner);
  /// Step 4 of the frame: resumes the due routines and runs the due repeating calls.
  void run();
  /// Whether every entry the last run() ran was a call marked `shownOnBeat` (none ran
  /// counts too): what changed in it may wait for its beat to be seen.
  bool ranOnlyDecoration() const { return onlyDecoration_; }
  void clear();
  size_t routineCount() const;
  /// Seconds of game time until the first routine or repeating call is due: 0 when one
  /// is due in the next frame, kForever when none waits on time. A routine waiting for a
  /// tween counts from the tween's end, which Tweens::idleSeconds answers for. A repeating
  /// call shown on a beat counts to the first beat at or after its due time.
  float idleSeconds() const;

 private:
  struct Entry {
    Component* owner = nullptr;
    Routine::Handle handle;  // null for a repeating call
    std::function<void()> call;
    float period = 0;
    float shownOnBeat = 0;  // steps a second; 0: shown when it runs
    Wait wait;
    double dueTime = 0;     // Seconds waits and repeating calls
    uint64_t dueFrame = 0;  // Frame waits
    uint64_t order = 0;
  };
  uint32_t allocate(Component* owner);
  void schedule(uint32_t index);
  bool due(uint32_t index) const;
  void finish(uint32_t index);

  // An entry due in this run(), in the order they run.
  struct Due {
    uint32_t index, generation;
    double time;
    uint64_t order;
  };

  const Clock& clock_;
  const Tweens& tweens_;
  const Input& input_;
  Slots<Entry> entries_;
  uint64_t nextOrder_ = 1;
  bool onlyDecoration_ = true;
  // The storage of run()'s list of due entries, lent to each run so that a frame
  // allocates nothing for it.
  std::vector<Due> dueSpare_;
};

}  // namespace gt
