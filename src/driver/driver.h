// The automation protocol: JSON command lines in, one JSON reply line out, headless frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>

namespace gt {

class Engine;

struct DriverOptions {
  std::filesystem::path assets;  ///< the assets folder (scenes/, sprites/, sounds/)
  uint64_t seed = 1;             ///< the seed of a "load" that gives none
  bool echoLog = true;           ///< the engine's warnings also go to stderr
  bool verbose = false;          ///< and its debug lines too
  /// Called on every fresh engine after the game's components are registered and before
  /// its scene loads (tests add their own components here).
  std::function<void(Engine&)> setup;
  /// When given, the run is recorded there as a replay file (driver/record.h): every
  /// command line, and a digest of the board after every frame.
  std::ostream* record = nullptr;
};

/// Reads one command a line from `in` until its end and writes exactly one reply line per
/// command to `out`, flushed. Blank lines are skipped. Returns 0 at the end of the input
/// or after an "exit" command.
int runDriver(std::istream& in, std::ostream& out, const DriverOptions& options);

}  // namespace gt
