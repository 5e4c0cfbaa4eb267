// Numbered slots reused under a new generation: the allocator behind every platform handle.
#pragma once

#include <cstdint>
#include <vector>

namespace gt {

/// A table of values in numbered slots (objects, routines and tweens). acquire() hands out a free
/// slot (the one released last, else a new one at the end); release() ends that use of the slot and
/// moves its generation on, so every (index, generation) pair kept from the use tests stale from
/// then on. No live slot has generation 0, so a zero id is always stale.
///
/// The table grows inside acquire(): keep indices, not references, across a call that
/// may acquire.
template <class T>
class Slots {
 public:
  /// A free slot, now live. A reused slot holds what its last use left there: the caller
  /// sets what it needs.
  uint32_t acquire() {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = uint32_t(slots_.size());
      slots_.emplace_back();
    }
    slots_[index].live = true;
    ++live_;
    return index;
  }

  /// Ends the slot's use: it is no longer live, its generation moves on and its index can
  /// be handed out again. A slot that is not live is left as it is.
  void release(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.live) return;
    s.live = false;
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(index);
    --live_;
  }

  bool live(uint32_t index) const { return index < slots_.size() && slots_[index].live; }
  /// Whether the pair names the slot's current use.
  bool live(uint32_t index, uint32_t generation) const {
    return live(index) && slots_[index].generation == generation;
  }
  uint32_t generation(uint32_t index) const { return slots_[index].generation; }

  T& operator[](uint32_t index) { return slots_[index].value; }
  const T& operator[](uint32_t index) const { return slots_[index].value; }
  /// Slots ever made, live or free: indices run below this.
  uint32_t size() const { return uint32_t(slots_.size()); }
  size_t liveCount() const { return live_; }

 private:
  struct Slot {
    T value{};
    uint32_t generation = 1;
    bool live = false;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace gt
