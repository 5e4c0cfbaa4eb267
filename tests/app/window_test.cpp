// The window frontend: renderer choice, idle frames not presented, input through poll.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/video_start.h"
#include "platform/sdl/window_fit.h"

namespace gt {
namespace {

TEST(OpenGlProbe, SoftwareRasterisersAreRecognised) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 Software Rasterizer", true},
      {"Google SwiftShader", true},
      {"", true},  // no OpenGL at all
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
  };
  for (auto [name, software] : cases) EXPECT_EQ(isSoftwareOpenGl(name), software) << name;
}

TEST(WindowFit, TheLargestPortraitWindowThatFitsWithItsFrame) {
  struct Case {
    const char* screen;
    ScreenRect usable;
    WindowFrame frame;
    ScreenRect window;
  };
  const Case cases[] = {
      // A laptop: the height decides, the title bar included; centred across.
      {"1366x768, title bar 20", {0, 0, 1366, 768}, {20, 1, 5, 1}, {474, 20, 417, 743}},
      // A panel at the top takes its strip off the free area.
      {"1920x1080 below a 32 panel", {0, 32, 1920, 1048}, {30, 2, 2, 2}, {674, 62, 571, 1016}},
      // A phone held upright: the width decides.
      {"720x1600 without a frame", {0, 0, 720, 1600}, {}, {0, 160, 720, 1280}},
      // A second monitor to the right: placed on it.
      {"2560x1440 at x 1920", {1920, 0, 2560, 1440}, {}, {2795, 0, 810, 1440}},
      // A huge screen: no taller than twice the scene.
      {"7680x4320", {0, 0, 7680, 4320}, {}, {3300, 1200, 1080, 1920}},
      // No room at all still gives a window of at least a pixel.
      {"a frame larger than the screen", {0, 0, 10, 10}, {40, 40, 40, 40}, {40, 40, 1, 1}},
  };
  for (const Case& c : cases) {
    const ScreenRect r = fitWindow(c.usable, c.frame, 540, 960, 2.0f);
    EXPECT_EQ(r.x, c.window.x) << c.screen;
    EXPECT_EQ(r.y, c.window.y) << c.screen;
    EXPECT_EQ(r.w, c.window.w) << c.screen;
    EXPECT_EQ(r.h, c.window.h) << c.screen;
  }
}

// A window on SDL's offscreen video driver (no screen needed).
class WindowTest : public ::testing::Test {
 protected:
  Engine engine;
  std::unique_ptr<SdlWindow> window;
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine.log().setEcho(false);
    WindowOptions o;
    o.width = 270;
    o.height = 480;
    o.renderer = RendererChoice::Software;
    std::string error;
    window = SdlWindow::open(o, engine.log(), &error);
    ASSERT_NE(window, nullptr) << error;
  }
  static DrawList frame(float x) {
    DrawList l;
    DrawItem q;
    q.kind = DrawItem::Kind::Quad;
    q.center = {x, 100};
    q.size = {40, 40};
    l.items.push_back(q);
    return l;
  }
};

TEST_F(WindowTest, AnUnchangedFrameIsNotDrawnAgainUnlessTheWindowNeedsIt) {
  EXPECT_EQ(window->rendererName(), "software");
  EXPECT_TRUE(engine.log().contains("window: software renderer"));
  window->present(frame(100));
  window->present(frame(100));
  EXPECT_EQ(window->presented(), 1u) << "the same list again is skipped";
  window->present(frame(120));
  EXPECT_EQ(window->presented(), 2u) << "a changed list is drawn";
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  e.window.windowID = 0;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EXPECT_TRUE(window->poll(engine));
  window->present(frame(120));
  EXPECT_EQ(window->presented(), 3u) << "an exposed window is drawn again";
}

TEST_F(WindowTest, PollGathersInputAndReportsTheWindowClosing) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  EXPECT_TRUE(window->poll(engine));
  EXPECT_TRUE(engine.input().pending().escape);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_FALSE(window->poll(engine));
}

// The video driver: a display that refuses one connection is tried again rather than
// left for a driver that shows nothing; when nothing starts, what SDL said of each.
TEST(VideoStart, ADriverThatShowsAWindowOrWhatSdlSaidOfEach) {
  const std::vector<std::string> sdlOrder = {"x11",       "wayland", "KMSDRM",
                                             "offscreen", "dummy",   "evdev"};
  struct Case {
    const char* what;
    std::string asked;
    std::map<std::string, int> refusals;  // tries each driver fails before it starts; -1 never
    bool started;
    std::string driver;
    std::vector<std::string> inError;
  };
  const Case cases[] = {
      {"the X display refuses once", "", {{"x11", 1}}, true, "x11", {"x11: x11 refused"}},
      {"the X display refuses twice", "", {{"x11", 2}}, true, "x11", {"x11: x11 refused"}},
      {"no X, a Wayland display", "", {{"x11", -1}}, true, "wayland", {"x11: x11 refused"}},
      {"no display at all",
       "",
       {{"x11", -1}, {"wayland", -1}, {"KMSDRM", -1}},
       false,
       "",
       {"x11: x11 refused", "wayland: wayland refused", "KMSDRM: KMSDRM refused"}},
      {"offscreen only when asked for", "offscreen", {}, true, "offscreen", {}},
      {"an asked driver that fails", "x11", {{"x11", -1}}, false, "", {"x11: x11 refused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int> tried;
    auto tryStart = [&](const std::string& name, std::string& why) {
      const int n = tried[name]++;
      const auto it = c.refusals.find(name);
      const int refuse = it == c.refusals.end() ? 0 : it->second;
      if (refuse < 0 || n < refuse) {
        why = name + " refused";
        return false;
      }
      return true;
    };
    std::string driver, error;
    EXPECT_EQ(chooseVideoDriver(c.asked, sdlOrder, tryStart, 3, driver, error), c.started);
    if (c.started) {
      EXPECT_EQ(driver, c.driver);
      if (c.inError.empty()) {
        EXPECT_EQ(error, "") << "nothing refused";
      }
    }
    for (const std::string& part : c.inError)
      EXPECT_NE(error.find(part), std::string::npos) << error;
    if (c.asked.empty()) {
      for (const char* invisible : {"offscreen", "dummy", "evdev"})
        EXPECT_EQ(tried.count(invisible), 0u) << invisible << " is never chosen unasked";
    }
  }
  std::string driver, error;
  EXPECT_FALSE(chooseVideoDriver(
      "", {"offscreen", "dummy"}, [](const std::string&, std::string&) { return true; }, 3, driver,
      error));
  EXPECT_EQ(error, "SDL has no video driver that shows a window");
}

}  // namespace
}  // namespace gt
