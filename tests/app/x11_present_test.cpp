// Pictures through MIT-SHM against SDL's window surface: the pixels an X server shows, the wakes.
#include "platform/sdl/x11_present.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/sdl/sdl_window.h"

#ifdef GEMTAP_X11_PRESENT
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#endif

namespace gt {
namespace {

#ifdef GEMTAP_X11_PRESENT

// The window's pixels as the X server has them, read over SDL's own connection (so after
// every picture sent on it), 24 bits each.
struct Shown {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

Shown readBack(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Shown s;
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return s;
  SDL_GetWindowSizeInPixels(window, &s.w, &s.h);
  XImage* img =
      XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(s.w),
                static_cast<unsigned>(s.h), AllPlanes, ZPixmap);
  if (!img) return s;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      s.px.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xffffff);
  XDestroyImage(img);
  return s;
}

// Does this X server offer MIT-SHM? Asked on a connection of our own.
// Whether the server offers MIT-SHM: as tests/e2e/x11_present.sh, which started it, says
// (GEMTAP_EXPECT_SHM), else as the server answers.
bool serverHasShm() {
  if (const char* expect = std::getenv("GEMTAP_EXPECT_SHM")) return std::string(expect) == "1";
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  const bool has = XShmQueryVersion(d, &major, &minor, &pixmaps);
  XCloseDisplay(d);
  return has;
}

// Quads of several colours, some translucent and some turned, one of them at `x`.
DrawList scene(float x, float turn) {
  DrawList l;
  l.background = {0.1f, 0.05f, 0.2f, 1};
  auto quad = [&l](Vec2 c, Vec2 size, Color color, float angle) {
    DrawItem q;
    q.kind = DrawItem::Kind::Quad;
    q.center = c;
    q.size = size;
    q.color = color;
    q.angle = angle;
    l.items.push_back(q);
  };
  quad({270, 480}, {500, 900}, {0.2f, 0.3f, 0.6f, 1}, 0);
  for (int i = 0; i < 6; ++i)
    quad({60.0f + 80 * i, 200.0f + 90 * i}, {70, 50}, {1, 0.2f * i, 0.1f, 0.7f}, 15.0f * i);
  quad({x, 700}, {60, 60}, {0.9f, 0.9f, 0.2f, 0.8f}, turn);
  return l;
}

// Events of the window's first moments (map, expose) handled and the frame drawn again
// as they ask: what follows is drawn on a settled window.
void settle(SdlWindow& w, Engine& engine, const DrawList& shown) {
  for (int i = 0; i < 20; ++i) {
    w.poll(engine);
    w.present(shown);
    SDL_Delay(10);
  }
}

// Runs through: a first frame, a partial repair, a resize and a repair at the new size,
// taking the screen's pixels after each.
struct Playthrough {
  std::vector<Shown> shots;
  bool sharedMemory = false;
  uint64_t inPart = 0;
  std::string log;
};

// A 270 by 480 window with the software renderer, logging to the engine's log.
std::unique_ptr<SdlWindow> openWindow(Engine& engine, std::string* error) {
  engine.log().setEcho(false);
  WindowOptions o;
  o.width = 270;
  o.height = 480;
  o.renderer = RendererChoice::Software;
  return SdlWindow::open(o, engine.log(), error);
}

Playthrough play(bool turnedOff) {
  if (turnedOff)
    ::setenv("GEMTAP_NO_X11_PRESENT", "1", 1);
  else
    ::unsetenv("GEMTAP_NO_X11_PRESENT");
  Playthrough r;
  Engine engine;
  std::string error;
  auto w = openWindow(engine, &error);
  ::unsetenv("GEMTAP_NO_X11_PRESENT");
  if (!w) {
    ADD_FAILURE() << error;
    return r;
  }
  r.sharedMemory = w->presentsThroughSharedMemory();
  settle(*w, engine, scene(100, 0));
  r.shots.push_back(readBack(w->sdlWindow()));
  const uint64_t before = w->presentedInPart();
  w->present(scene(140, 20));
  EXPECT_EQ(w->presentedInPart(), before + 1) << "the moved quad is a repair";
  r.shots.push_back(readBack(w->sdlWindow()));
  SDL_SetWindowSize(w->sdlWindow(), 320, 400);
  for (int i = 0; i < 100; ++i) {
    int pw = 0, ph = 0;
    w->poll(engine);
    SDL_GetWindowSizeInPixels(w->sdlWindow(), &pw, &ph);
    if (pw == 320 && ph == 400) break;
    SDL_Delay(10);
  }
  settle(*w, engine, scene(140, 20));
  r.shots.push_back(readBack(w->sdlWindow()));
  w->present(scene(180, 40));
  r.inPart = w->presentedInPart() - before;
  r.shots.push_back(readBack(w->sdlWindow()));
  for (const auto& line : engine.log().lines()) r.log += line + "\n";
  return r;
}

class X11PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "x11" || !std::getenv("DISPLAY"))
      GTEST_SKIP() << "runs under Xvfb: tests/e2e/x11_present.sh";
  }
};

TEST_F(X11PresentTest, BothPathsShowTheSamePixelsThroughARepairAndAResize) {
  const Playthrough shm = play(false);
  const Playthrough surface = play(true);
  EXPECT_EQ(shm.sharedMemory, serverHasShm()) << shm.log;
  EXPECT_FALSE(surface.sharedMemory) << "GEMTAP_NO_X11_PRESENT turns it off";
  EXPECT_NE(shm.log.find(shm.sharedMemory ? "shown through MIT-SHM" : "SDL's window surface ("),
            std::string::npos)
      << shm.log;
  ASSERT_EQ(shm.shots.size(), 4u);
  ASSERT_EQ(surface.shots.size(), 4u);
  const char* steps[] = {"the first frame", "a repair", "after the resize", "a repair after it"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(steps[i]);
    const Shown& a = shm.shots[i];
    const Shown& b = surface.shots[i];
    ASSERT_EQ(a.w, b.w);
    ASSERT_EQ(a.h, b.h);
    ASSERT_EQ(a.px.size(), static_cast<size_t>(a.w) * a.h) << "the window could not be read";
    size_t differ = 0, first = 0;
    for (size_t k = 0; k < a.px.size(); ++k)
      if (a.px[k] != b.px[k] && differ++ == 0) first = k;
    EXPECT_EQ(differ, 0u) << "first at " << first % a.w << "," << first / a.w;
  }
  EXPECT_EQ(shm.shots[2].w, 320) << "the window was resized";
  EXPECT_NE(shm.shots[0].px, shm.shots[1].px) << "the repair shows";
  EXPECT_NE(shm.shots[2].px, shm.shots[3].px) << "the repair after the resize shows";
  EXPECT_EQ(shm.inPart, 2u);
}

// Sleeping on the connection: a picture sent just before does not end the sleep (the
// server is asked for no answer), a button pressed during it does, at once.
TEST_F(X11PresentTest, TheSleepEndsForInputNotForThePictureSent) {
  Engine engine;
  std::string error;
  auto w = openWindow(engine, &error);
  ASSERT_NE(w, nullptr) << error;
  settle(*w, engine, scene(100, 0));
  w->poll(engine);
  using Clock = std::chrono::steady_clock;
  w->present(scene(160, 10));
  auto start = Clock::now();
  EXPECT_FALSE(w->waitUntil(start + std::chrono::milliseconds(150)));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));

  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(w->sdlWindow(), &info));
  const Window target = info.info.x11.window;
  std::thread tap([target] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.window = target;
    e.xbutton.button = Button1;
    e.xbutton.x = 135;
    e.xbutton.y = 240;
    e.xbutton.same_screen = True;
    XSendEvent(d, target, False, ButtonPressMask, &e);
    XCloseDisplay(d);
  });
  start = Clock::now();
  const bool woken = w->waitUntil(start + std::chrono::milliseconds(1000));
  const auto slept = Clock::now() - start;
  tap.join();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(slept).count();
  EXPECT_TRUE(woken);
  EXPECT_GE(ms, 45) << "woken before the press";
  EXPECT_LT(ms, 500) << "not woken by the press";
  // SDL's own wait leaves its poll's end mark ahead of the press: a second poll gets it.
  for (int i = 0; i < 2 && !engine.input().pending().fire1; ++i) EXPECT_TRUE(w->poll(engine));
  EXPECT_TRUE(engine.input().pending().fire1) << "the press reached the input";
}

// A picture drawn soon after the last one sent waits for the server to have read it (a
// round trip); one drawn after a rest does not, and neither does the first.
TEST_F(X11PresentTest, ADrawingSoonAfterAPictureWaitsForTheServerOneAfterARestDoesNot) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("x11 present", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  std::string why;
  auto p = X11Presenter::open(window, &why);
  if (!p) {
    EXPECT_FALSE(serverHasShm()) << why;
  } else {
    using Clock = std::chrono::steady_clock;
    const SDL_Rect r{4, 4, 10, 10};
    p->beforeDraw();
    EXPECT_EQ(p->waits(), 0u) << "nothing sent yet";
    // Drawn at once after a picture (tried again should the machine have held the test
    // up for longer than the rule's time between the two calls).
    bool soon = false;
    for (int tries = 0; tries < 5 && !soon; ++tries) {
      const unsigned long before = p->waits();
      const auto start = Clock::now();
      p->show(&r, 1);
      p->beforeDraw();
      soon = Clock::now() - start < X11Presenter::kReadWithin;
      if (soon) {
        EXPECT_EQ(p->waits(), before + 1) << "drawn at once after a picture";
      }
    }
    EXPECT_TRUE(soon) << "the machine never let two calls run within "
                      << X11Presenter::kReadWithin.count() << " ms";
    const unsigned long waited = p->waits();
    p->beforeDraw();
    EXPECT_EQ(p->waits(), waited) << "read already";
    p->show(&r, 1);
    std::this_thread::sleep_for(X11Presenter::kReadWithin + std::chrono::milliseconds(10));
    p->beforeDraw();
    EXPECT_EQ(p->waits(), waited) << "drawn after a rest";
    p.reset();
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

#endif

}  // namespace
}  // namespace gt
