// The monkey: a seeded stream of pseudo-random events over the whole app, checked every frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "monkey/invariants.h"
#include "platform/engine.h"

namespace gt {

struct MonkeyOptions {
  int64_t events = 1000;
  uint64_t seed = 1;  ///< the monkey's own stream; every load it makes gets a seed drawn from it
  std::filesystem::path assets;
  /// Called on every fresh engine before its scene loads: the app registers the game's
  /// components (and its demo components) here, as for the driver (DriverHost::setup).
  std::function<void(Engine&)> setup;
  /// When given, the whole run is recorded there as it goes (a replay file).
  std::ostream* record = nullptr;
  InvariantLimits limits;
  /// Fields set in every scene the monkey loads (as --set gives them): a tuned game, or a
  /// fault put in on purpose. The load lines carry them, so a replay sets them too.
  std::vector<FieldOverride> overrides;
  /// Go on after a violation with a fresh game, counting them, instead of stopping.
  bool keepGoing = false;
  /// Called with the figures so far every `progressEvery` events (0: never).
  int64_t progressEvery = 0;
  std::function<void(const struct MonkeyResult&)> progress;
};

struct MonkeyResult {
  uint64_t seed = 0;
  int64_t events = 0;         ///< events carried out
  int64_t frames = 0;         ///< frames run
  int64_t checkedFrames = 0;  ///< frames checked with a game running
  int64_t loads = 0;          ///< fresh engines (loads of a scene by the monkey)
  int64_t moves = 0;          ///< swaps of the move finder played
  int64_t powers = 0;         ///< taps on special gems
  int64_t refused = 0;        ///< commands the driver refused (there should be none)
  std::string firstRefusal;   ///< the first of them, with its reply
  size_t maxObjects = 0;
  size_t heapStart = 0, heapEnd = 0, heapMax = 0;
  double seconds = 0;
  /// Empty when every check held; else what broke, at `violationFrame` of event
  /// `violationEvent` in scene `violationScene`.
  std::string violation;
  int64_t violationFrame = 0;
  int64_t violationEvent = 0;
  std::string violationScene;
  /// On a violation with no `record` stream: a replay file of the run since its last load.
  std::string replay;
  /// Violations in all (more than one only with keepGoing), and how many of each kind
  /// (the message with its numbers left out).
  int64_t violations = 0;
  std::map<std::string, int64_t> kinds;
};

MonkeyResult runMonkey(const MonkeyOptions& options);

/// The one summary line of a run.
std::string monkeySummary(const MonkeyResult& r);

}  // namespace gt
