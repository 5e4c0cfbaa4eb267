// What must hold after every frame of a running game, checked by the monkey and by replays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/object.h"

namespace gt {

class Engine;
class Main;

struct InvariantLimits {
  /// Live scene objects, templates included. A game holds about 250; a leak of spawned
  /// copies passes this within minutes.
  size_t maxObjects = 3000;
  /// How far the heap in use may rise above what it was once the run had warmed up.
  size_t heapSlack = size_t(64) << 20;
  /// Frames between two looks at the heap (it is the costly check).
  int64_t heapEvery = 4096;
  /// Checked frames before the heap's baseline is taken.
  int64_t heapWarmup = 20000;
};

/// The checks, with what they remember between frames (the score seen last, the heap's
/// baseline). While the scene has a board that has started:
///  - every cell holds a live object, and no two cells hold the same one;
///  - a cell at rest (no transform tween on its object) lies at its own position (x, y, -1),
///    empty placeholders aside (they are never drawn);
///  - the number of scene objects stays under the limit;
///  - the score never goes down, and never wraps below 0;
///  - at most one announcement is listed;
///  - the heap in use stays within the slack of its baseline.
class Invariants {
 public:
  explicit Invariants(InvariantLimits limits = {}) : limits_(limits) {}
  /// A fresh engine: forget the board and the score seen last (the heap baseline stays).
  void reset();
  /// Checks the engine after a frame: empty when everything holds, else what broke.
  std::string check(Engine& engine);
  /// The same, given the scene's first Main (or null).
  std::string check(Engine& engine, Main* board);

  /// Frames checked with a board running.
  int64_t checkedFrames() const { return checked_; }
  size_t maxObjectsSeen() const { return maxObjects_; }
  size_t heapBaseline() const { return heapBaseline_; }
  size_t heapLast() const { return heapLast_; }
  size_t heapMax() const { return heapMax_; }

 private:
  std::string checkHeap();

  InvariantLimits limits_;
  ObjectId board_;
  int32_t lastScore_ = 0;
  int64_t checked_ = 0;
  size_t maxObjects_ = 0;
  size_t heapBaseline_ = 0, heapLast_ = 0, heapMax_ = 0;
};

}  // namespace gt
