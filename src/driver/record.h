// Recording a driver run: the command lines as run and a digest of the board after each frame.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "driver/args.h"

namespace gt {
class Engine;
class Main;
}  // namespace gt

namespace gt::driver {

/// What a frame left: the scene, the frame, the number of objects and, when the scene has a
/// board, every cell (name, tag, exact position, moving), the score, level, timer and flags.
/// Two runs that give the same digests frame by frame played the same game.
uint64_t boardDigest(Engine& engine);
/// The same, given the scene's first Main (or null): finding it is most of the cost.
uint64_t boardDigest(Engine& engine, const Main* board);
/// A digest as 16 hexadecimal digits, as replay files hold it.
std::string digestText(uint64_t digest);

/// Whether a command line is a "load".
bool isLoadLine(const std::string& line);

/// A replay file is JSON lines:
///   {"gemtap_replay":1,"source":"monkey","seed":7,...}    the header
///   {"cmd":"load","scene":"Game","seed":123}               a driver command, as run
///   {"boards":["3f09c2...", ...]}                          the digest of each frame it ran
///   {"violation":{"frame":812,"what":"..."}}               the run stopped on a broken check
/// The command lines alone make a driver script: `gemtap --driver` plays them.
class Recorder {
 public:
  /// With a stream every line goes there as it comes. Without one, only the lines since
  /// the last load that ran are kept (a fresh engine forgets everything before it), so a
  /// long run keeps little, and write() gives a file that replays the end of the run.
  explicit Recorder(std::ostream* stream = nullptr) : stream_(stream) {}
  void header(const Json& header);
  /// A command line about to run; `isLoad` when it is a "load".
  void command(const std::string& line, bool isLoad);
  /// A frame the running command ran, by its digest.
  void frame(uint64_t digest);
  void violation(int64_t frame, const std::string& what);
  /// Ends the boards line of the last command.
  void finish();
  /// The header and the kept lines.
  void write(std::ostream& out);

 private:
  void emit(std::string line);
  void flushBoards();

  std::ostream* stream_;
  std::string header_;
  std::vector<std::string> kept_;
  std::vector<std::string> boards_;
  size_t loadLine_ = 0;  // index in kept_ of a load command that has not run a frame yet
  bool loadPending_ = false;
};

}  // namespace gt::driver
