// Real runs of the gemtap program: help, bad options, failures, and screenshots of the demo.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string slurp(const fs::path& f) {
  std::ifstream in(f);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Binary : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("gemtap_binary_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program with `args` under the environment assignments `env`.
  Outcome run(const std::string& args, const std::string& env = "SDL_AUDIODRIVER=dummy",
              const std::string& input = "") {
    const fs::path in = dir / "in.txt", out = dir / "out.txt", err = dir / "err.txt";
    std::ofstream(in) << input;
    const std::string cmd = "env " + env + " " + GEMTAP_BINARY + " " + args + " <" + in.string() +
                            " >" + out.string() + " 2>" + err.string();
    Outcome r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  std::string prefs() const { return "--prefs " + (dir / "prefs.json").string(); }
};

TEST_F(Binary, HelpListsTheOptionsOnStandardOutput) {
  Outcome r = run("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("usage: gemtap"), std::string::npos) << r.out;
  for (const char* o : {"--scene", "--seed", "--prefs", "--size", "--fullscreen", "--mute",
                        "--headless", "--frames", "--driver", "--screenshot", "--set", "--assets"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
  EXPECT_EQ(r.err, "");
}

TEST_F(Binary, BadOptionsSayWhatIsWrongShowTheUsageAndExitWithTwo) {
  const std::pair<const char*, const char*> cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--frames 0 --headless", "--frames: expected a count of at least 1"},
      {"--renderer metal", "--renderer: expected auto, software or accelerated"},
      {"--headless", "--headless needs --frames"},
      {"--set nonsense", "--set: expected Component.field=JSON"},
      {"--headless --frames 999999999999", "--frames: 999999999999 is too many"},
      {"--headless --frames 2 --screenshot ''", "--screenshot: expected a file path"},
      {"--headless --frames 2 --prefs ''", "--prefs: expected a file path"},
  };
  for (auto [args, says] : cases) {
    Outcome r = run(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err.find(says), std::string::npos) << args << ": " << r.err;
    EXPECT_NE(r.err.find("usage: gemtap"), std::string::npos) << args;
  }
}

TEST_F(Binary, FailuresToStartAreClearMessagesNotCrashes) {
  struct Case {
    std::string args, env;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"--headless --frames 1 --assets " + (dir / "nowhere").string(),
       "",
       {"no scenes folder", "--assets"}},
      {"--headless --frames 1 --scene NoSuchScene " + prefs(),
       "",
       {"no scene 'NoSuchScene'", "Demo"}},
      {"--frames 1 --scene Demo " + prefs(),
       "SDL_VIDEODRIVER=no-such-display SDL_AUDIODRIVER=dummy",
       {"--headless", "SDL_VIDEODRIVER=offscreen"}},
      {"--frames 1 --scene Demo " + prefs(),
       "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy",
       {"no display", "--headless", "SDL_VIDEODRIVER=offscreen"}},
      // An X display that is not there: what SDL said of each driver it tried, and where
      // it looked; never a silent start on a driver that shows nothing.
      {"--frames 1 --scene Demo " + prefs(),
       "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:1999 SDL_AUDIODRIVER=dummy",
       {"no display (x11: ", "DISPLAY=:1999", "SDL_VIDEODRIVER=offscreen"}},
      {"--headless --scene Demo --screenshot " + (dir / "no" / "dir" / "x.png").string() + " " +
           prefs(),
       "",
       {"screenshot", "x.png"}},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.args, c.env.empty() ? "SDL_AUDIODRIVER=dummy" : c.env);
    EXPECT_EQ(r.code, 1) << c.args << "\n" << r.err;
    for (const auto& s : c.says)
      EXPECT_NE(r.err.find(s), std::string::npos) << c.args << ": " << r.err;
  }
}

// A run that goes well says nothing on stderr; --verbose tells what went on.
TEST_F(Binary, StderrHoldsOnlyWarningsUnlessVerbose) {
  const std::string args = "--scene Game --mute --frames 30 " + prefs();
  const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
  Outcome quiet = run(args, env);
  EXPECT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  Outcome verbose = run(args + " --verbose", env);
  EXPECT_EQ(verbose.code, 0) << verbose.err;
  for (const char* line :
       {"seed ", "window: software renderer", ", video driver ", "window: drew "})
    EXPECT_NE(verbose.err.find(line), std::string::npos) << line << " in " << verbose.err;
}

TEST_F(Binary, AWindowRunOfFewFramesShowsItsLastFrame) {
  // A run of --frames N ends on a frame that is drawn, however short: the window's sleep
  // at rest must not end the run before its picture.
  for (const char* frames : {"1", "2"}) {
    Outcome r =
        run(std::string("--scene MainMenu --mute --verbose --frames ") + frames + " " + prefs(),
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("window: drew 0 "), std::string::npos) << frames << ": " << r.err;
    EXPECT_NE(r.err.find(std::string(" of ") + frames + " frames"), std::string::npos) << r.err;
  }
}

// The component type is what stands after the last '/': the object may be a path.
TEST_F(Binary, AnOverrideOnAnObjectPathReachesItsObject) {
  Outcome r = run("--headless --scene Game --seed 1 --frames 2 " + prefs() +
                  " --set 'TimeBar/TimeFill/SpriteRenderer.size=[2,2]'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("override"), std::string::npos) << r.err;
  // The driver reads it alike, and the field is set on that object.
  Outcome d = run("--driver", "SDL_AUDIODRIVER=dummy",
                  "{\"cmd\":\"load\",\"scene\":\"Game\",\"set\":"
                  "{\"TimeBar/TimeFill/SpriteRenderer.size\":[2,2]}}\n"
                  "{\"cmd\":\"get\",\"component\":\"SpriteRenderer\",\"object\":"
                  "\"TimeFill\",\"fields\":[\"size\"]}\n");
  EXPECT_EQ(d.code, 0) << d.err;
  EXPECT_NE(d.out.find("{\"ok\":true,\"values\":{\"size\":[2,2]}}"), std::string::npos) << d.out;
}

TEST_F(Binary, TheDriverSpeaksTheProtocolAndKnowsTheDemo) {
  const std::string session =
      "{\"cmd\":\"load\",\"scene\":\"Demo\"}\n"
      "{\"cmd\":\"tap\",\"ui\":\"TapButton\"}\n"
      "{\"cmd\":\"step\",\"frames\":2}\n"
      "{\"cmd\":\"get\",\"component\":\"DemoCounter\",\"fields\":[\"count\"]}\n";
  Outcome r = run("--driver", "SDL_AUDIODRIVER=dummy", session);
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream replies(r.out);
  for (std::string line; std::getline(replies, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << r.out << r.err;
  EXPECT_EQ(lines[0], "{\"ok\":true,\"scene\":\"Demo\",\"frame\":1}");
  EXPECT_EQ(lines[1], "{\"ok\":true}");
  EXPECT_NE(lines[2].find("\"frame\":3"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "{\"ok\":true,\"values\":{\"count\":1}}")
      << "the tap reached the demo's counter";
}

// How a run's game time relates to its frames. Headless frames are fixed 1/60 s steps; a
// window's follow the real clock, so on a loaded machine frame 100 may fall anywhere in the
// title's pulse and the sparkle burst's loop, and only what holds at every moment is checked.
enum class Clock { Fixed, Real };

// The demo scene's picture at frame 100: what must show where (logical 540 by 960 pixels).
void expectDemo(const fs::path& png, Clock clock) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 540);
  ASSERT_EQ(s->h, 960);
  auto at = [s](int x, int y) {
    const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(at(x, y));
    return n;
  };
  auto gold = [](std::array<int, 3> c) {
    return c[0] > 200 && c[1] > 140 && c[1] < 230 && c[2] < 120;
  };
  auto white = [](std::array<int, 3> c) { return c[0] > 220 && c[1] > 220 && c[2] > 220; };
  auto blue = [](std::array<int, 3> c) { return c[2] > 180 && c[0] < 120; };
  auto indigo = [](std::array<int, 3> c) {
    return c[0] < 70 && c[1] < 50 && c[2] > c[0] && c[2] < 110;
  };
  // The deep indigo backdrop in an empty stretch at the side.
  EXPECT_GT(count(5, 460, 25, 480, indigo), 350) << "backdrop";
  // The gold title near the top, 100 frames into its fading pulse.
  if (clock == Clock::Fixed) {
    EXPECT_GT(count(100, 60, 440, 160, gold), 400) << "title";
  }
  // The red gem at the left of the row of gems, the blue one fifth.
  auto red = [](std::array<int, 3> c) { return c[0] > 200 && c[1] < 120 && c[2] < 140; };
  EXPECT_GT(count(30, 260, 60, 290, red), 600) << "red gem";
  EXPECT_GT(count(390, 260, 420, 290, blue), 600) << "blue gem";
  // The ball fell from y 348 and rests on the floor (top edge at 618): its body shows just
  // above the floor, and nothing blue is left where it started.
  EXPECT_GT(count(176, 575, 196, 600, blue), 300) << "ball resting on the floor";
  EXPECT_EQ(count(176, 330, 196, 360, blue), 0) << "the ball is no longer where it started";
  // The floor's purple panel colour.
  auto panel = [](std::array<int, 3> c) {
    return std::abs(c[0] - 0x3a) < 20 && std::abs(c[1] - 0x24) < 20 && std::abs(c[2] - 0x70) < 24;
  };
  EXPECT_GT(count(80, 632, 460, 640, panel), 1500) << "floor";
  // Sparkles of the looping burst around its centre (270, 426), 100 frames into the loop.
  if (clock == Clock::Fixed) {
    EXPECT_GT(count(150, 300, 390, 560, gold), 20) << "particles";
  }
  // The gold button with its white label, and the white counter text above the panel.
  EXPECT_GT(count(160, 850, 380, 880, gold), 2000) << "button";
  EXPECT_GT(count(190, 815, 350, 860, white), 200) << "button label";
  EXPECT_GT(count(180, 695, 360, 740, white), 200) << "Taps label";
  SDL_FreeSurface(s);
}

TEST_F(Binary, HeadlessScreenshotOfTheDemoShowsTheScene) {
  const fs::path png = dir / "demo.png";
  Outcome r = run("--headless --scene Demo --seed 3 --screenshot " + png.string() +
                  " --screenshot-frame 100 " + prefs());
  ASSERT_EQ(r.code, 0) << r.err;
  expectDemo(png, Clock::Fixed);
}

TEST_F(Binary, WindowScreenshotOfTheDemoShowsTheScene) {
  const fs::path png = dir / "demo.png";
  Outcome r = run("--scene Demo --seed 3 --mute --verbose --screenshot " + png.string() +
                      " --screenshot-frame 100 " + prefs(),
                  "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("window: "), std::string::npos)
      << "the renderer choice is logged: " << r.err;
  expectDemo(png, Clock::Real);
}

}  // namespace

namespace {

// A damaged sprite is one clear line and the run goes on; in the sanitizer build too, where
// the system SVG reader's leak on such a file used to abort the run at exit.
TEST_F(Binary, DamagedSpritesAreNamedAndTheRunGoesOn) {
  const fs::path assets = dir / "assets";
  fs::copy(GEMTAP_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
  const std::pair<const char*, const char*> damage[] = {
      {"sprites/demo/backdrop.svg", "<svg garbage"},
      {"sprites/demo/floor.svg", ""},
      {"sprites/demo/ball.svg", "\x89PNG\r\n\x1a\n not really"},
  };
  for (auto [file, text] : damage) std::ofstream(assets / file, std::ios::trunc) << text;
  Outcome r =
      run("--scene Demo --seed 3 --mute --frames 20 --assets " + assets.string() + " " + prefs(),
          "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(r.code, 0) << r.err;
  for (auto [file, text] : damage)
    EXPECT_NE(r.err.find(std::string("sprite '") + file + "': cannot decode"), std::string::npos)
        << file << "\n"
        << r.err;
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
}

}  // namespace
