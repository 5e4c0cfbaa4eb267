// The automation protocol: JSON command lines in, one JSON reply line out, headless frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace gt {

class Engine;
struct DrawList;

/// What the driver needs from the app that runs it, handed in with its options, so that
/// the driver depends only on the layers below it (app -> driver -> game -> platform).
struct DriverHost {
  /// Readies every fresh engine before its scene loads: the app registers the game's
  /// components here (and a test its own).
  std::function<void(Engine&)> setup;
  /// Draws a frame into a PNG file for "screenshot"; false with a message in `error`.
  std::function<bool(const DrawList&, const std::filesystem::path&, std::string* error)> writePng;
};

struct DriverOptions {
  std::filesystem::path assets;  ///< the assets folder (scenes/, sprites/, sounds/)
  uint64_t seed = 1;             ///< the seed of a "load" that gives none
  bool echoLog = true;           ///< the engine's warnings also go to stderr
  bool verbose = false;          ///< and its debug lines too
  DriverHost host;
  /// When given, the run is recorded there as a replay file (driver/record.h): every
  /// command line, and a digest of the board after every frame.
  std::ostream* record = nullptr;
};

/// Reads one command a line from `in` until its end and writes exactly one reply line per
/// command to `out`, flushed. Blank lines are skipped. Returns 0 at the end of the input
/// or after an "exit" command.
int runDriver(std::istream& in, std::ostream& out, const DriverOptions& options);

}  // namespace gt
