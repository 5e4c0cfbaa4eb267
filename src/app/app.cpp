// The app's command line and its run loops: the window, a headless run, the driver.
#include "app/app.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <limits>
#include <ostream>
#include <random>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/demo.h"
#include "app/frame_pacer.h"
#include "app/monkey_mode.h"
#include "app/registry.h"
#include "driver/driver.h"
#include "platform/override_target.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_audio.h"

#ifdef __EMSCRIPTEN__
#include "app/browser_loop.h"
#include "platform/web/browser.h"
#endif

namespace gt {

namespace {

// Headless frames advance the game by exactly this much. In a window it is the length given to the
// first frame and the pace of the loop, while later frames get the time that really passed.
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kDefaultScreenshotFrame = 60;
constexpr int kMaxSide = 16384;

// The whole text must be the number: "12x" fails because from_chars stops before the end. Spaces
// in front, a plus sign, a value too large for T and, for an unsigned T, a minus sign are refused
// too. Look at `out` only after true, since "12x" has already stored 12 in it.
template <class T>
bool parseNumber(std::string_view s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" fails because "960x2"
// is not a number. The sides may have been overwritten even when this returns false.
bool parseSize(std::string_view s, int& w, int& h) {
  const size_t x = s.find('x');
  return x != std::string_view::npos && parseNumber(s.substr(0, x), w) &&
         parseNumber(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

// Options that take a value, and what each value must be.
enum class Value { None, Text, Count, Seed, Size, Renderer };
// One row per spelling. parseOptions asks only whether the kind is None, to know if a value
// follows; the value itself is checked by apply. A new option needs a row here and a branch there:
// without the row it is unknown, without the branch it is accepted and does nothing.
struct OptionDesc {
  std::string_view name;
  Value value;
};
constexpr OptionDesc kOptions[] = {
    {"--help", Value::None},       {"-h", Value::None},
    {"--fullscreen", Value::None}, {"--mute", Value::None},
    {"--headless", Value::None},   {"--driver", Value::None},
    {"--verbose", Value::None},    {"-v", Value::None},
    {"--scene", Value::Text},      {"--prefs", Value::Text},
    {"--assets", Value::Text},     {"--screenshot", Value::Text},
    {"--set", Value::Text},        {"--seed", Value::Seed},
    {"--frames", Value::Count},    {"--screenshot-frame", Value::Count},
    {"--size", Value::Size},       {"--renderer", Value::Renderer},
    {"--monkey", Value::Count},    {"--record", Value::Text},
    {"--replay", Value::Text},     {"--keep-going", Value::None},
};

// Stores one option and returns an empty string, or the message for a bad value. The name has been
// found in kOptions already. A repeated option replaces its earlier value, except --set, which
// adds to the list.
std::string apply(AppOptions& o, std::string_view name, std::string_view v) {
  int n = 0;
  if (name == "--help" || name == "-h")
    o.help = true;
  else if (name == "--fullscreen")
    o.window.fullscreen = true;
  else if (name == "--mute")
    o.mute = true;
  else if (name == "--headless")
    o.headless = true;
  else if (name == "--driver")
    o.driver = true;
  else if (name == "--verbose" || name == "-v")
    o.verbose = true;
  else if (name == "--keep-going")
    o.keepGoing = true;
  else if (name == "--scene")
    o.scene = v;
  else if ((name == "--prefs" || name == "--screenshot") && v.empty())
    // An empty path would mean the player's own records, or no picture at all.
    return std::string(name) + ": expected a file path, got ''";
  else if (name == "--prefs")
    o.prefs = std::string(v);
  else if (name == "--assets")
    o.assets = std::string(v);
  else if (name == "--screenshot")
    o.screenshot = std::string(v);
  else if (name == "--record" || name == "--replay") {
    // An empty path stands for "not asked for" in AppOptions, so accepting one would drop the
    // request without a word.
    if (v.empty()) return std::string(name) + ": expected a file, got ''";
    (name == "--record" ? o.record : o.replay) = std::string(v);
  } else if (name == "--set") {
    FieldOverride f;
    std::string error;
    if (!parseOverride(v, f, &error)) return error;
    o.overrides.push_back(std::move(f));
  } else if (name == "--seed") {
    // Zero is a seed like the others: the optional, not the number, tells whether one was given.
    uint64_t s = 0;
    if (!parseNumber(v, s)) return "--seed: expected a whole number, got '" + std::string(v) + "'";
    o.seed = s;
  } else if (name == "--monkey") {
    // Zero is refused because it is the stored value for "no monkey run".
    if (!parseNumber(v, o.monkey) || o.monkey < 1)
      return "--monkey: expected a count of events of at least 1, got '" + std::string(v) + "'";
  } else if (name == "--frames" || name == "--screenshot-frame") {
    // Tells a count that is too large from text that is no count: "3000000000" is all digits but
    // does not fit an int, so it gets the "too many" message, while "-3" and "ten" fall through to
    // the next check.
    const bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits && !parseNumber(v, n))
      return std::string(name) + ": " + std::string(v) + " is too many (at most " +
             std::to_string(std::numeric_limits<int>::max()) + ")";
    // Zero is refused here as well, since in both fields it means that the option was not given.
    if (!parseNumber(v, n) || n < 1)
      return std::string(name) + ": expected a count of at least 1, got '" + std::string(v) + "'";
    (name == "--frames" ? o.frames : o.screenshotFrame) = n;
  } else if (name == "--size") {
    if (!parseSize(v, o.window.width, o.window.height))
      return "--size: expected WIDTHxHEIGHT such as 540x960, got '" + std::string(v) + "'";
  } else if (name == "--renderer") {
    if (v == "auto")
      o.window.renderer = RendererChoice::Auto;
    else if (v == "software")
      o.window.renderer = RendererChoice::Software;
    else if (v == "accelerated")
      o.window.renderer = RendererChoice::Accelerated;
    else
      return "--renderer: expected auto, software or accelerated, got '" + std::string(v) + "'";
  }
  return {};
}

uint64_t freshSeed() {
  // Two draws fill the high and the low half of the seed. The clock is mixed in because the
  // standard lets random_device repeat the same sequence in each run.
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device() ^
         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::filesystem::path defaultPrefsFile() {
#ifdef __EMSCRIPTEN__
  return browserPrefsFile();
#endif
  // Desktops keep records in the XDG data folder; where there is no home (phones),
  // SDL knows the app's own folder.
  std::filesystem::path p = Prefs::defaultFile();
  // When SDL has no folder to offer either, the relative path stays and the records go under the
  // working directory.
  if (p.is_relative())
    if (auto sdl = sdlPrefFolder(); !sdl.empty()) p = sdl / "prefs.json";
  return p;
}

// The start scene: the one asked for, else "MainMenu", else the first there is.
bool pickScene(Engine& engine, const AppOptions& o, std::string& name, std::string& error) {
  const auto names = engine.sceneNames();
  std::string list;
  for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
  // A scene asked for by name must exist: there is no falling back to the menu, so a misspelt name
  // ends the run with the list of scenes to choose from.
  if (!o.scene.empty()) {
    name = o.scene;
    if (engine.hasScene(name)) return true;
    error = "no scene '" + name + "' (scenes: " + (list.empty() ? "none" : list) + ")";
    return false;
  }
  name = "MainMenu";
  if (engine.hasScene(name)) return true;
  if (names.empty()) {
    error = "no scene files under " + (engine.assets().root() / "scenes").string();
    return false;
  }
  name = names.front();
  return true;
}

int runDriverMode(const AppOptions& o, const std::filesystem::path& assets, std::ostream& err) {
  DriverOptions d;
  d.assets = assets;
  d.seed = o.seed.value_or(1);
  d.verbose = o.verbose;
  d.host = gameDriverHost();
  d.host.setup = [](Engine& engine) {
    registerGameComponents(engine);
    registerDemoComponents(engine.components());
  };
  std::ofstream record;
  if (!openRecordFile(o.record, record, err)) return 1;
  if (record.is_open()) d.record = &record;
  return runDriver(std::cin, std::cout, d);
}

bool takeScreenshot(Engine& engine, const AppOptions& o, std::ostream& err) {
  std::string error;
  if (renderPng(engine.draw(), o.screenshot, &error)) return true;
  err << "gemtap: " << error << "\n";
  return false;
}

// Needs a frame count above zero, which parseOptions makes sure of. Frames count from 1, as
// --screenshot-frame does, and the picture is taken after the step, so frame 60 shows the game
// after 60 steps. A picture that fails does not stop the run, it only turns the exit code to 1.
int runHeadless(Engine& engine, const AppOptions& o, std::ostream& err) {
  bool ok = true;
  for (int f = 1; f <= o.frames && !engine.quitRequested(); ++f) {
    engine.frame(kFrameSeconds);
    if (!o.screenshot.empty() && f == o.screenshotFrame) ok = takeScreenshot(engine, o, err) && ok;
  }
  return ok ? 0 : 1;
}

// Game steps of 1/60 s on the real clock: the game timer counts steps, so a faster display
// must not make the game faster. While the engine says nothing new will be drawn for a
// while, the window sleeps (an event wakes it), then runs the steps it owes and draws the
// last: the game is the same, only the drawing and the wake-ups are saved. Frames that
// draw the same picture are not presented either.
int runWindow(Engine& engine, SdlWindow& window, MixerAudio* mixer, const AppOptions& o,
              std::ostream& err) {
  using Clock = std::chrono::steady_clock;
  const auto origin = Clock::now();
  auto seconds = [origin](Clock::time_point t) {
    return std::chrono::duration<double>(t - origin).count();
  };
  // The sound device goes idle on the mixer's clock: ticked at least this often.
  constexpr float kMixerTickSeconds = 0.25f;
  const int shotFrame = o.screenshot.empty() ? 0 : o.screenshotFrame;
  const int lastFrame = o.frames ? o.frames : shotFrame;  // 0: until closed
  FramePacer::Config pace;
  pace.stepSeconds = kFrameSeconds;
  FramePacer pacer(0, pace);
  bool ok = true;
  bool done = false;
  int f = 0;
  DrawList list;  // kept: each frame reuses its storage
  auto show = [&] {
    engine.draw(list);
    window.present(list);
  };
  while (!done) {
    const int due = pacer.stepsDue(seconds(Clock::now()));
    for (int i = 0; i < due && !done; ++i) {
      // What came in since the last step goes to the last step owed: the one at its time.
      if (i + 1 == due && !window.poll(engine)) {
        done = true;
        break;
      }
      engine.frame(kFrameSeconds);
      ++f;
      if (f == shotFrame) {
        show();
        std::string error;
        if (!window.screenshot(list, o.screenshot, &error)) {
          err << "gemtap: " << error << "\n";
          ok = false;
        }
      }
      done = engine.quitRequested() || (lastFrame && f >= lastFrame);
    }
    if (due == 0) {  // woken early: keep the events for the step
      if (!window.poll(engine)) break;
      window.waitUntil(origin + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(pacer.nextStep())));
      continue;
    }
    if (mixer) mixer->tick(due * kFrameSeconds);
    show();  // the last frame of a run is shown too
    if (done) break;
    float idle = engine.idleSeconds();
    if (mixer && mixer->isOpen()) idle = std::min(idle, kMixerTickSeconds);
    // Nothing due for a long while (paused, a still menu): no repairs are coming soon, so
    // what speeds them up need not stay in memory. (Not for the few seconds the menu's
    // logo rests between its swings: the next swing would make it all again.)
    constexpr float kRestAfterSeconds = 5;
    if (idle >= kRestAfterSeconds) window.rest();
    const double wake = pacer.wakeAt(idle);
    window.waitUntil(
        origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wake)));
  }
  engine.log().debug("window: drew " + std::to_string(window.presented()) + " of " +
                     std::to_string(f) + " frames (" + std::to_string(window.presentedInPart()) +
                     " of them in part; the others showed nothing new)");
  return ok ? 0 : 1;
}

}  // namespace

bool openRecordFile(const std::filesystem::path& path, std::ofstream& file, std::ostream& err) {
  if (path.empty()) return true;
  file.open(path, std::ios::binary);
  if (file) return true;
  err << "gemtap: --record " << path.string() << ": cannot be written\n";
  return false;
}

DriverHost gameDriverHost() {
  return {registerGameComponents, renderPng};
}

// Cuts at the first equals sign, so the JSON may hold others: "Main._timerCoef=2" gives the target
// "Main._timerCoef" and the JSON "2". An empty value is refused along with a missing sign. The
// JSON is stored as text, not parsed here. `error` must not be null, and `out` is complete only
// after true.
bool parseOverride(std::string_view text, FieldOverride& out, std::string* error) {
  const size_t eq = text.find('=');
  const auto split = eq == std::string_view::npos || eq + 1 == text.size()
                         ? OverrideTargetError::Shape
                         : splitOverrideTarget(text.substr(0, eq), out);
  if (split == OverrideTargetError::Shape)
    *error = "--set: expected Component.field=JSON or Object/Component.field=JSON, got '" +
             std::string(text) + "'";
  else if (split == OverrideTargetError::MissingName)
    *error = "--set: missing the component or object name in '" + std::string(text) + "'";
  else
    out.json = std::string(text.substr(eq + 1));
  return split == OverrideTargetError::None;
}

// Works in two passes: each argument is read by itself, then the combinations are checked and the
// defaults filled in. The first error ends the work, and the options returned with it are
// incomplete. `args` must not hold the program's name, which would be an unknown option.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions r;
  AppOptions& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i], value;
    const size_t eq = a.find('=');
    // Only the first equals sign separates name and value, so "--set=Main._timerCoef=2" passes
    // "Main._timerCoef=2" on whole. Short options have no such form: "-v=1" is looked up as it
    // stands and is unknown.
    const bool inlineValue = a.starts_with("--") && eq != std::string_view::npos;
    const std::string_view name = inlineValue ? a.substr(0, eq) : a;
    const OptionDesc* d = nullptr;
    for (const auto& opt : kOptions)
      if (opt.name == name) d = &opt;
    if (!d) {
      r.error = "unknown option '" + std::string(a) + "'";
      return r;
    }
    if (d->value == Value::None && inlineValue) {
      r.error = std::string(name) + " takes no value";
      return r;
    }
    // The next argument is taken as the value whatever it looks like, even with dashes in front,
    // and the index moves past it so that it is not read as an option.
    if (d->value != Value::None) {
      if (inlineValue)
        value = a.substr(eq + 1);
      else if (i + 1 < args.size())
        value = args[++i];
      else {
        r.error = std::string(name) + " needs a value";
        return r;
      }
    }
    if (std::string e = apply(o, name, value); !e.empty()) {
      r.error = e;
      return r;
    }
  }
  // These rules wait for the end of the list because options may come in any order.
  if (o.screenshotFrame && o.screenshot.empty())
    r.error = "--screenshot-frame needs --screenshot";
  else if (!o.record.empty() && !o.monkey && !o.driver)
    r.error = "--record needs --monkey or --driver";
  else if (o.frames && o.screenshotFrame > o.frames)
    r.error = "--screenshot-frame " + std::to_string(o.screenshotFrame) +
              " is after the last frame (--frames " + std::to_string(o.frames) + ")";
  if (!r.error.empty()) return r;
  // With --frames 90 the picture is of frame 90; without a count it is of frame 60.
  if (!o.screenshot.empty() && !o.screenshotFrame)
    o.screenshotFrame = o.frames ? o.frames : kDefaultScreenshotFrame;
  // Has to follow the default above: a headless run with only --screenshot copies the frame just
  // filled in and so stops at 60.
  if (o.headless && !o.frames) {
    if (o.screenshot.empty())
      r.error = "--headless needs --frames N (or a --screenshot)";
    else
      o.frames = o.screenshotFrame;
  }
  return r;
}

std::string usage() {
  // Names and defaults are written out here, not taken from kOptions or kDefaultScreenshotFrame,
  // so a change there must be made in this text too.
  return "usage: gemtap [options]\n"
         "\n"
         "  --scene NAME            start scene (default \"MainMenu\", else the first scene there "
         "is)\n"
         "  --seed N                seed of the run's random numbers (default: a fresh one, "
         "shown\n"
         "                          with --verbose)\n"
         "  --prefs PATH            the records file (default: the user's data folder)\n"
         "  --size WxH              window size (default: the largest portrait window the screen\n"
         "                          holds; the scene keeps its aspect)\n"
         "  --fullscreen            fill the screen (the game centred, bars beside it)\n"
         "  --mute                  no sound\n"
         "  --renderer KIND         software, accelerated or auto (default software: the\n"
         "                          lightest here; auto asks OpenGL first and takes it unless\n"
         "                          it is a software one)\n"
         "  --headless              no window: fixed 1/60 s frames (needs --frames or "
         "--screenshot)\n"
         "  --frames N              stop after N frames (headless or in a window)\n"
         "  --screenshot PATH       write frame --screenshot-frame as a PNG; in a window the run\n"
         "                          then stops unless --frames asks for more\n"
         "  --screenshot-frame N    the frame to write (default: the last of --frames, else 60)\n"
         "  --set C.field=JSON      set a component field in every scene loaded (repeatable;\n"
         "                          also Object/C.field=JSON), e.g. --set Main._timerCoef=2\n"
         "  --driver                the automation protocol: JSON lines on stdin and stdout\n"
         "  -v, --verbose           also log what goes on (gems matched, the renderer chosen);\n"
         "                          by default stderr holds only warnings and errors\n"
         "  --monkey N              N pseudo-random events over the whole app, every frame\n"
         "                          checked; one summary line (seeded by --seed)\n"
         "  --keep-going            with --monkey: count violations and go on with a fresh game\n"
         "  --record PATH           write the --monkey or --driver run as a replay file\n"
         "  --replay PATH           play a replay file again and compare every frame\n"
         "  --assets DIR            the assets folder (default: found beside the program,\n"
         "                          or $GEMTAP_ASSETS)\n"
         "  --help                  this text\n";
}

int runApp(const std::vector<std::string>& args, const std::filesystem::path& executable,
           std::ostream& out, std::ostream& err) {
  ParsedOptions parsed = parseOptions(args);
  if (!parsed.error.empty()) {
    err << "gemtap: " << parsed.error << "\n\n" << usage();
    return 2;
  }
  const AppOptions& o = parsed.options;
  if (o.help) {
    out << usage();
    return 0;
  }
  const std::filesystem::path assets = o.assets.empty() ? Assets::findRoot(executable) : o.assets;
  std::error_code ec;
  if (!std::filesystem::is_directory(assets / "scenes", ec)) {
    err << "gemtap: no scenes folder in the assets folder " << assets.string()
        << " (give --assets DIR or set GEMTAP_ASSETS)\n";
    return 1;
  }
  if (o.driver) return runDriverMode(o, assets, err);
  if (o.monkey) return runMonkeyMode(o, assets, out, err);
  if (!o.replay.empty()) return runReplayMode(o, assets, out, err);
  if (!o.screenshot.empty()) {
    const auto folder = o.screenshot.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      err << "gemtap: screenshot " << o.screenshot.string() << ": the folder " << folder.string()
          << " does not exist\n";
      return 1;
    }
  }

  const uint64_t seed = o.seed ? *o.seed : freshSeed();
  auto owned = std::make_unique<Engine>(EngineConfig{assets, seed});
  Engine& engine = *owned;
  engine.log().setVerbose(o.verbose);
  registerGameComponents(engine);
  registerDemoComponents(engine.components());
  if (!o.seed) engine.log().debug("seed " + std::to_string(seed));
  auto prefs =
      std::make_unique<Prefs>(o.prefs.empty() ? defaultPrefsFile() : o.prefs, &engine.log());
#ifdef __EMSCRIPTEN__
  // The page keeps the records folder in the browser's storage.
  prefs->onSaved(persistBrowserStorage);
#endif
  engine.setPrefs(std::move(prefs));
  engine.setStandingOverrides(o.overrides);

  std::unique_ptr<SdlWindow> window;
  MixerAudio* mixer = nullptr;  // owned by the engine's sound service
  engine.audio().setMuted(o.mute);
  if (!o.headless) {
    std::string error;
#if defined(__GLIBC__)
    // Pictures of 64 KB and more get pages of their own, given back as soon as they
    // are freed: a scene change or an evicted raster then lowers the resident memory.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    // The sound thread allocates little: it shares the one heap instead of starting an
    // arena of its own that stays resident.
    mallopt(M_ARENA_MAX, 1);
#endif
    window = SdlWindow::open(o.window, engine.log(), &error);
    if (!window) {
      err << "gemtap: " << error << "\n";
      return 1;
    }
    // The device opens on the first clip played (never when muted) and closes when quiet.
    auto device = openMixerAudio(engine.log());
    mixer = device.get();
    engine.audio().setDevice(std::move(device));
  }

  std::string scene, error;
  if (!pickScene(engine, o, scene, error) || !engine.loadScene(scene, {}, &error)) {
    // A scene that cannot be built is in the engine's log already: said once.
    const auto& said = engine.log().lines();
    if (said.empty() || said.back() != error) err << "gemtap: " << error << "\n";
    return 1;
  }
#ifdef __EMSCRIPTEN__
  // The page's animation frames drive the game from here on.
  if (window) {
    startBrowserLoop(std::move(owned), std::move(window), mixer);
    return 0;
  }
#endif
  if (!window) return runHeadless(engine, o, err);
  const int code = runWindow(engine, *window, mixer, o, err);
  // A sound device still closing quits SDL's sound on its own thread: done before the
  // window quits SDL's video, as SDL starts and quits its parts one thread at a time.
  mixer->settle();
  return code;
}

}  // namespace gt
