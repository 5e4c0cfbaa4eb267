// The scheduler of timed routines and repeating calls.
#include "platform/scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/tween.h"

namespace gt {

namespace {
// Game time is a sum of float frame lengths: 42 frames of 1/60 s land a hair off 0.7.
// A wait is due once the clock is within this of its end.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::~Scheduler() {
  clear();
}

uint32_t Scheduler::allocate(Component* owner) {
  const uint32_t index = entries_.acquire();
  entries_[index].owner = owner;
  return index;
}

RoutineId Scheduler::start(Component* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  h.resume();  // the first step runs inside the call that starts the routine
  if (h.done()) {
    h.destroy();
    return {};
  }
  uint32_t index = allocate(owner);
  Entry& e = entries_[index];
  e.handle = h;
  e.call = nullptr;
  schedule(index);
  return {index, entries_.generation(index)};
}

void Scheduler::repeat(Component* owner, std::function<void()> fn, float firstDelay, float period,
                       float shownOnBeat) {
  uint32_t index = allocate(owner);
  Entry& e = entries_[index];
  e.handle = {};
  e.call = std::move(fn);
  e.period = period;
  e.shownOnBeat = shownOnBeat > 0 && std::isfinite(shownOnBeat) ? shownOnBeat : 0;
  e.wait = Wait{Wait::Kind::Seconds, firstDelay, {}};
  e.dueTime = clock_.time() + firstDelay;
  e.order = nextOrder_++;
}

void Scheduler::schedule(uint32_t index) {
  Entry& e = entries_[index];
  e.wait = e.handle.promise().wait;
  e.order = nextOrder_++;
  switch (e.wait.kind) {
    case Wait::Kind::Seconds:
      e.dueTime = clock_.time() + e.wait.seconds;
      e.dueFrame = clock_.frame() + 1;  // never in the frame of the wait itself
      break;
    case Wait::Kind::Frame:
    case Wait::Kind::Tween:
    case Wait::Kind::Input:
    case Wait::Kind::None:
      e.dueTime = clock_.time();
      e.dueFrame = clock_.frame() + 1;
      break;
  }
}

bool Scheduler::due(uint32_t index) const {
  if (!entries_.live(index)) return false;
  const Entry& e = entries_[index];
  if (!e.handle) return clock_.time() + kTimeEpsilon >= e.dueTime;  // repeating call
  if (clock_.frame() < e.dueFrame) return false;
  switch (e.wait.kind) {
    case Wait::Kind::Seconds:
      return clock_.time() + kTimeEpsilon >= e.dueTime;
    case Wait::Kind::Tween:
      return !tweens_.alive(e.wait.tween);
    case Wait::Kind::Input:
      return !input_.current().empty();
    default:
      return true;
  }
}

float Scheduler::idleSeconds() const {
  float idle = kForever;
  for (uint32_t i = 0; i < entries_.size() && idle > 0; ++i) {
    if (!entries_.live(i)) continue;
    const Entry& e = entries_[i];
    float wait = 0;
    if (!e.handle && e.shownOnBeat > 0) {
      // The first beat at or after the call: it runs in the steps caught up on waking.
      const double beat = -beatAt(-e.dueTime, e.shownOnBeat) / e.shownOnBeat;
      wait = static_cast<float>(std::max(beat - clock_.time() - kTimeEpsilon, 0.0));
    } else if (!e.handle || e.wait.kind == Wait::Kind::Seconds) {
      wait = static_cast<float>(std::max(e.dueTime - clock_.time() - kTimeEpsilon, 0.0));
    } else if (e.wait.kind == Wait::Kind::Input ||
               (e.wait.kind == Wait::Kind::Tween && tweens_.alive(e.wait.tween)))
      wait = kForever;
    idle = std::min(idle, wait);
  }
  return idle;
}

bool Scheduler::alive(RoutineId id) const {
  return entries_.live(id.index, id.generation);
}

void Scheduler::finish(uint32_t index) {
  Entry& e = entries_[index];
  if (e.handle) e.handle.destroy();
  e.handle = {};
  e.call = nullptr;
  e.owner = nullptr;
  entries_.release(index);
}

void Scheduler::forget(Component* owner) {
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_.live(i) && entries_[i].owner == owner) finish(i);
}

void Scheduler::run() {
  std::vector<Due> due;
  due.swap(dueSpare_);  // a run started by a routine of this one finds no storage to lend
  due.clear();
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (this->due(i))
      due.push_back({i, entries_.generation(i), entries_[i].dueTime, entries_[i].order});
  }
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    return a.time != b.time ? a.time < b.time : a.order < b.order;
  });
  onlyDecoration_ = true;
  for (const Due& d : due) {
    // An earlier item of this batch may have ended this one (its component went away).
    if (!entries_.live(d.index, d.generation)) continue;
    Entry& e = entries_[d.index];
    if (e.handle || !(e.shownOnBeat > 0)) onlyDecoration_ = false;
    if (e.handle) {
      Routine::Handle h = e.handle;
      h.resume();
      if (!entries_.live(d.index, d.generation)) continue;  // ended while it ran
      if (h.done())
        finish(d.index);
      else
        schedule(d.index);
    } else {
      auto call = e.call;  // the call may start routines and grow entries_
      Entry& cur = entries_[d.index];
      cur.dueTime += std::max(cur.period, 1e-4f);
      cur.order = nextOrder_++;
      call();
    }
  }
  due.clear();
  if (due.capacity() > dueSpare_.capacity()) due.swap(dueSpare_);
}

void Scheduler::clear() {
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_.live(i)) finish(i);
}

size_t Scheduler::routineCount() const {
  size_t n = 0;
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_.live(i) && entries_[i].handle) ++n;
  return n;
}

}  // namespace gt
