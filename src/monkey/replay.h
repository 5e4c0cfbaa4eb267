// Replaying a recorded monkey or driver run, frame by frame, against its recorded boards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "monkey/invariants.h"

namespace gt {

class Engine;

struct ReplayOptions {
  std::filesystem::path assets;
  std::function<void(Engine&)> setup;  ///< as for the monkey and the driver
  InvariantLimits limits;
};

struct ReplayResult {
  /// Every frame gave the recorded board, and a recorded violation came again at its frame
  /// (or none was recorded and none came).
  bool matched = false;
  int64_t commands = 0;
  int64_t frames = 0;
  std::string violation;  ///< what broke in the replay, if anything
  int64_t violationFrame = 0;
  std::string message;  ///< one line: what the replay showed
};

/// Plays the command lines of a replay file through a fresh driver session, checking the
/// invariants and comparing the digest of every frame with the recorded one.
ReplayResult runReplay(std::istream& in, const ReplayOptions& options);

}  // namespace gt
