// The app's command line and its run loops: the window, a headless run, the driver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_window.h"

namespace gt {

struct AppOptions {
  bool help = false;
  std::string scene;  ///< empty: "MainMenu", or the first scene when there is none of that name
  std::optional<uint64_t> seed;  ///< none: a fresh seed, written to the log
  std::filesystem::path prefs;   ///< empty: the user's data folder
  std::filesystem::path assets;  ///< empty: Assets::findRoot
  WindowOptions window;
  bool mute = false;
  bool headless = false;
  int frames = 0;  ///< 0: run until the window closes (headless needs a count)
  std::filesystem::path screenshot;
  int screenshotFrame = 0;  ///< 0: the last frame of --frames, else frame 60
  bool driver = false;
  bool verbose = false;  ///< debug lines of the log on stderr too
  std::vector<FieldOverride> overrides;
  int64_t monkey = 0;            ///< events of a monkey run (0: none)
  bool keepGoing = false;        ///< the monkey goes on after a violation
  std::filesystem::path record;  ///< a monkey or driver run recorded as a replay file
  std::filesystem::path replay;  ///< a replay file to play again
};

/// The options, or a message naming the bad one.
struct ParsedOptions {
  AppOptions options;
  std::string error;
};
ParsedOptions parseOptions(const std::vector<std::string>& args);
/// The --help text.
std::string usage();
/// "Main._timerCoef=2" or "Board/Main._timerCoef=2" into an override; false with a message.
bool parseOverride(std::string_view text, FieldOverride& out, std::string* error);

/// The driver's host for this game: fresh engines get the game's components, screenshots
/// are drawn by the offscreen renderer.
DriverHost gameDriverHost();

/// Runs the app as the command line says. Exit codes: 0 done, 1 the run failed (no
/// display, no assets, a scene that does not load), 2 bad options.
int runApp(const std::vector<std::string>& args, const std::filesystem::path& executable,
           std::ostream& out, std::ostream& err);

}  // namespace gt
