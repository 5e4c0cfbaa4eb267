// The driver's session: the engine of the loaded scene and every command carried out on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/args.h"
#include "driver/driver.h"
#include "platform/engine.h"

namespace gt {
class Main;
}

namespace gt::driver {

/// One frame of the driver: always 1/60 s of real time.
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

/// Holds the engine that the commands work on. Before the first "load" it is a fresh
/// engine with no scene, so that every command has something to answer from.
class Session {
 public:
  explicit Session(const DriverOptions& options);
  ~Session();

  /// Carries out one command; throws CommandError for a bad one. The reply's "ok" is
  /// added by the caller.
  Json run(const std::string& cmd, const Args& args);
  bool exitRequested() const { return exit_; }

  // Frames and scenes (session.cpp).
  Json load(const Args& a);
  Json step(const Args& a);
  Json platform(const Args& a);
  Json scenes(const Args& a);
  Json exit(const Args& a);
  Json log(const Args& a);
  Json sounds(const Args& a);
  Json screenshot(const Args& a);

  // Input (input_commands.cpp).
  Json tap(const Args& a);
  Json press(const Args& a);
  Json release(const Args& a);
  Json key(const Args& a);

  // The board (board_commands.cpp).
  Json grid(const Args& a);
  Json moves(const Args& a);
  Json place(const Args& a);
  /// Steps at most `frames` frames, until the board of the first Main has ended two frames
  /// in a row unpaused with no cell moving: the second of them ran a match check on the
  /// board at rest and started nothing. Whether that happened.
  bool stepUntilSettled(const Args& a, int64_t frames);

  // Objects and components (object_commands.cpp).
  Json get(const Args& a);
  Json set(const Args& a);
  Json objects(const Args& a);
  Json find(const Args& a);
  Json call(const Args& a);
  Json describe(const Args& a);

  // Preferences (object_commands.cpp).
  Json prefs(const Args& a);
  Json setpref(const Args& a);

  Engine& engine() { return *engine_; }

  /// Called after every frame the session runs (loads and steps alike). Returning false
  /// ends the frames of the running command early; its reply is given as usual. The
  /// recorder and the monkey's checks hang here.
  void setFrameHook(std::function<bool()> hook) { frameHook_ = std::move(hook); }

 private:
  /// Runs one frame and the hook; false when the hook asks to stop.
  bool runFrame();
  std::unique_ptr<Engine> freshEngine(uint64_t seed);
  /// The first Main of the scene; fails the command when there is none.
  Main& firstMain(const Args& a);
  /// The live object named by argument `key`; fails the command when there is none.
  Obj namedObject(const Args& a, std::string_view key);
  /// The component named by "component" (on "object" when given, else the first in
  /// scene order); fails the command when there is none.
  Component& namedComponent(const Args& a);
  const ComponentType& componentType(const Args& a);

  DriverOptions options_;
  std::unique_ptr<Engine> engine_;
  // What engines replaced by a load had not handed out yet.
  std::vector<std::string> carriedLog_;
  std::vector<std::string> carriedSounds_;
  bool exit_ = false;
  std::function<bool()> frameHook_;
};

/// Carries out one command line and gives its reply line (without the newline).
std::string replyTo(Session& session, const std::string& line);

/// A world vector as a JSON array.
Json toJson(Vec3 v);
Json toJson(Color c);

}  // namespace gt::driver
