// The desktop and phone frontend: an SDL2 window, its renderer and event polling.
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <thread>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/quit_signal.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/video_start.h"
#include "platform/sdl/window_fit.h"
#include "platform/sdl/x11_present.h"

namespace gt {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

SDL_Renderer* createRenderer(SDL_Window* window, bool software) {
  Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  return SDL_CreateRenderer(window, -1, flags);
}

// Asks OpenGL for its renderer name in this process.
std::string probeHere() {
  SDL_Window* w =
      SDL_CreateWindow("gemtap-probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return {};
  std::string name;
  if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
    using GetString = const unsigned char* (*)(unsigned);
    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
      if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
    SDL_GL_DeleteContext(c);
  }
  SDL_DestroyWindow(w);
  return name;
}

constexpr int kLogicalWidth = 540, kLogicalHeight = 960;
// Up to twice the logical size: on a big monitor a taller window only shows the same art
// larger.
constexpr float kMaxFitScale = 2.0f;
// Room left for a window manager's title bar and borders until the real ones are known.
constexpr WindowFrame kFrameGuess{32, 2, 2, 2};
// Frames a window manager is given to frame the new window before the guess stands.
constexpr int kRefitTries = 20;

#ifndef __EMSCRIPTEN__
// The free area of the first display (without panels and docks), in screen coordinates.
ScreenRect usableBounds() {
  SDL_Rect r{0, 0, kLogicalWidth, kLogicalHeight};
  if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w < 1 || r.h < 1) SDL_GetDisplayBounds(0, &r);
  return {r.x, r.y, std::max(1, r.w), std::max(1, r.h)};
}
#endif

// Once the window manager has framed the shown window, fits it again with the frame it
// really has, so that its title bar is on the screen too. Asked once a frame from the
// first one on, so that the first frame is not kept waiting for a window manager that
// may be slow to say or not there at all: true once done.
bool refit(SDL_Window* window, const ScreenRect& usable, const ScreenRect& guess, int tries,
           Log& log) {
  WindowFrame frame;
  const bool known =
      SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
      frame.top + frame.left + frame.bottom + frame.right > 0;
  if (!known && tries < kRefitTries) return false;
  if (!known) frame = kFrameGuess;
  const ScreenRect r = fitWindow(usable, frame, kLogicalWidth, kLogicalHeight, kMaxFitScale);
  if (r.w != guess.w || r.h != guess.h) SDL_SetWindowSize(window, r.w, r.h);
  if (r.x != guess.x || r.y != guess.y) SDL_SetWindowPosition(window, r.x, r.y);
  log.debug("window: " + std::to_string(r.w) + "x" + std::to_string(r.h) + " at " +
            std::to_string(r.x) + "," + std::to_string(r.y) + " in the free area " +
            std::to_string(usable.w) + "x" + std::to_string(usable.h) + "+" +
            std::to_string(usable.x) + "+" + std::to_string(usable.y) +
            (known ? "" : " (frame not known)"));
  return true;
}

// Starts SDL's video and events on a driver that shows a window (video_start.h). SDL's own
// choice is not used: it skips a driver whose display does not open at that moment without
// a word and goes on down its list to "offscreen". Right after the OpenGL probe's child
// has closed its own connection, the X display now and then refuses the game's ("x11 not
// available": 12 of 300 starts on one machine failed so, none of 300 without the probe);
// the next try 20 ms later opened it every time (7 of 300 starts needed it). When none
// starts, `error` holds what SDL said of each, and where it looked for a display.
bool startVideo(std::string& driver, std::string& error) {
  std::vector<std::string> available;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    if (const char* n = SDL_GetVideoDriver(i)) available.emplace_back(n);
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  auto tryStart = [](const std::string& name, std::string& why) {
    SDL_ClearError();
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    why = SDL_GetError();
    SDL_Delay(20);
    return false;
  };
  constexpr int kTries = 3;
  if (chooseVideoDriver(asked ? asked : "", available, tryStart, kTries, driver, error))
    return true;
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = SDL_getenv(var)) error += std::string(", ") + var + "=" + v;
  return false;
}

}  // namespace

std::string probeOpenGlRenderer() {
#if defined(__linux__) && !defined(__ANDROID__)
  // On a desktop the question is asked in a child process: the OpenGL driver (often
  // llvmpipe, a hundred megabytes) is then never loaded into the game, and a driver that
  // crashes or hangs cannot take the game with it. Only possible before SDL's video
  // starts here, since the child must open its own display connection.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      std::string name;
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) name = probeHere();
      ssize_t ignored = write(fds[1], name.data(), name.size());
      (void)ignored;
      _exit(0);
    }
    close(fds[1]);
    std::string name;
    if (child > 0) {
      pollfd p{fds[0], POLLIN, 0};
      char buf[256];
      // A probe that says nothing within two seconds counts as no OpenGL.
      while (poll(&p, 1, 2000) > 0) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        name.append(buf, static_cast<size_t>(n));
      }
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    close(fds[0]);
    return name;
  }
#endif
  return probeHere();
}

bool isSoftwareOpenGl(const std::string& glRenderer) {
  std::string s = glRenderer;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  if (s.empty()) return true;
  for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "swiftshader"})
    if (s.find(soft) != std::string::npos) return true;
  return false;
}

std::filesystem::path sdlPrefFolder() {
  char* p = SDL_GetPrefPath("gemtap", "gemtap");
  if (!p) return {};
  std::filesystem::path out(p);
  SDL_free(p);
  return out;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& o, Log& log, std::string* error) {
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  bool software = o.renderer == RendererChoice::Software;
  std::string why;
  if (o.renderer == RendererChoice::Auto) {
    const std::string gl = probeOpenGlRenderer();
    software = isSoftwareOpenGl(gl);
    why = gl.empty() ? " (no OpenGL)" : " (OpenGL is " + gl + ")";
  }
  const std::string advice =
      "run with --headless, or set SDL_VIDEODRIVER=offscreen for a window without a screen";
  std::string driver, refused;
  if (!startVideo(driver, refused)) {
    *error = "no display (" + refused + "): " + advice;
    return nullptr;
  }
  // A software renderer draws straight into the window's own framebuffer.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto flagsFor = [&o](bool softwareRenderer) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
#ifdef __EMSCRIPTEN__
    // In a page SDL's software framebuffer has the canvas's size in CSS pixels; a canvas
    // of device pixels would show it in its top-left corner only.
    if (softwareRenderer) flags &= ~Uint32(SDL_WINDOW_ALLOW_HIGHDPI);
#else
    (void)softwareRenderer;
#endif
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return flags;
  };
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->log_ = &log;
#ifdef __EMSCRIPTEN__
  // The page's style sizes the canvas, whatever size the window asks for.
  const bool fit = false;
  ScreenRect place{0, 0, kLogicalWidth, kLogicalHeight};
  const ScreenRect usable = place;
#else
  const bool fit = o.width <= 0 || o.height <= 0;
  const ScreenRect usable = usableBounds();
  ScreenRect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height};
  if (fit) place = fitWindow(usable, kFrameGuess, kLogicalWidth, kLogicalHeight, kMaxFitScale);
#endif
  auto create = [&](bool softwareRenderer) {
    SDL_Window* window =
        SDL_CreateWindow("gemtap", place.x, place.y, place.w, place.h, flagsFor(softwareRenderer));
    if (window) SDL_ShowWindow(window);
    return window;
  };
  w->window_ = create(software);
  if (!w->window_) {
    *error =
        std::string("cannot open a window (") + SDL_GetError() +
        "): run with --headless, or set SDL_VIDEODRIVER=offscreen for a window without a screen";
    return nullptr;
  }
  // The software renderer draws into memory shared with the X server where it can; SDL's
  // window surface is then never made.
  std::string shownBy = "SDL's window surface";
  if (software && driver == "x11") {
    std::string no;
    if (SDL_getenv("GEMTAP_NO_X11_PRESENT"))
      no = "GEMTAP_NO_X11_PRESENT is set";
    else if ((w->presenter_ = X11Presenter::open(w->window_, &no)))
      w->renderer_ = SDL_CreateSoftwareRenderer(w->presenter_->surface());
    if (w->renderer_)
      shownBy = "MIT-SHM";
    else
      shownBy += " (" + (no.empty() ? std::string(SDL_GetError()) : no) + ")";
    if (!w->renderer_) w->presenter_.reset();
  }
  if (!w->renderer_) w->renderer_ = createRenderer(w->window_, software);
  if (!w->renderer_ && !software) {
    log.write(std::string("window: no accelerated renderer (") + SDL_GetError() +
              "), using software");
    software = true;
    if (flagsFor(true) != flagsFor(false)) {
      SDL_DestroyWindow(w->window_);
      w->window_ = create(true);
    }
    w->renderer_ = w->window_ ? createRenderer(w->window_, true) : nullptr;
  }
  if (!w->renderer_) {
    *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(w->renderer_, &info);
  w->software_ = software;
  // The offscreen and dummy drivers cannot wait: SDL would poll them every millisecond.
  w->canWait_ = driver != "offscreen" && driver != "dummy";
  w->rendererName_ =
      software ? "software" : std::string("accelerated (") + (info.name ? info.name : "?") + ")";
  log.debug("window: " + w->rendererName_ + " renderer" + why + ", video driver " + driver +
            (refused.empty() ? "" : " (refused before: " + refused + ")") +
            (software ? ", shown through " + shownBy : ""));
  w->quitSignal_ = QuitSignal::acquire();  // over the handlers SDL's events put in
  w->painter_ = w->makePainter();
  if (fit && !o.fullscreen) w->refit_ = Refit{usable, place};
  return w;
}

SdlWindow::~SdlWindow() {
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  presenter_.reset();  // while the display is open
  if (window_) SDL_DestroyWindow(window_);
  quitSignal_.reset();  // SDL's handlers back before SDL takes them out
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindow::poll(Engine& engine) {
  PointerMapping map;
  SDL_GetWindowSize(window_, &map.windowWidth, &map.windowHeight);
  // Window coordinates to output pixels (more of them on a high-density screen), then
  // to the logical screen as the last frame was drawn.
  int ow = map.windowWidth, oh = map.windowHeight;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const float fx = map.windowWidth > 0 ? static_cast<float>(ow) / map.windowWidth : 1;
  const float fy = map.windowHeight > 0 ? static_cast<float>(oh) / map.windowHeight : 1;
  map.windowToLogical = [this, fx, fy](float x, float y) {
    return painter_->outputToLogical({x * fx, y * fy});
  };
  // The logical screen fits the output whole (letterboxed): its pixels to the output's.
  const Camera& camera = engine.camera();
  if (camera.screenWidth() > 0 && camera.screenHeight() > 0)
    engine.setOutputScale(
        std::min(static_cast<float>(ow) / static_cast<float>(camera.screenWidth()),
                 static_cast<float>(oh) / static_cast<float>(camera.screenHeight())));
  // A quit asked by SIGINT or SIGTERM, which also ended the sleep.
  bool open = !(quitSignal_ && quitSignal_->asked());
  // After a sleep the presenter saw end with nothing from the display and nothing queued,
  // SDL's pump (a flush and several reads of the connection, on every wake of a game at
  // rest) would find nothing either. It still runs now and then, as SDL keeps the screen
  // saver off only when it pumps (it tells the server every 30 s), and where the signals
  // are SDL's, turns SIGTERM into SDL_QUIT only then.
  const auto pumpAtLeastEvery =
      quitSignal_ ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(250);
  const auto now = std::chrono::steady_clock::now();
  const bool pump = !quietWake_ || now - lastPump_ >= pumpAtLeastEvery;
  quietWake_ = false;
  if (pump) lastPump_ = now;
  SDL_Event e;
  while (pump && SDL_PollEvent(&e)) {
    if (e.type == SDL_RENDER_DEVICE_RESET) {
      // The renderer lost its textures: start the caches afresh.
      painter_ = makePainter();
    }
    switch (translateEvent(e, map, engine.input().pending())) {
      case EventEffect::Quit:
        open = false;
        break;
      case EventEffect::Redraw:
        dirty_ = true;
        break;
      case EventEffect::None:
        break;
    }
  }
  if (refit_ && refit(window_, refit_->usable, refit_->guess, ++refit_->tries, *log_))
    refit_.reset();
  return open;
}

void SdlWindow::rest() {
  painter_->rest();
}

bool SdlWindow::waitUntil(std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  if (canWait_) {
    // Rounded up to the next whole millisecond: one wake a frame, a hair late, instead of
    // a wait to the last whole millisecond and a second sleep through what is left of it.
    const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    // SDL's wait pumps its events first: a flush and several reads of the connection
    // that find nothing, on every wake. The presenter only polls the connection.
    const int ms = static_cast<int>(left.count());
    if (ms >= 1 && presenter_) {
      if (presenter_->waitForEvents(ms, quitSignal_ ? quitSignal_->fd() : -1)) return true;
      quietWake_ = true;
    } else if (ms >= 1 && SDL_WaitEventTimeout(nullptr, ms)) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
  std::this_thread::sleep_until(deadline);  // SDL's millisecond clock woke it a hair early
  return false;
}

// A painter on the renderer, which blends straight into the presenter's picture too.
std::unique_ptr<Painter> SdlWindow::makePainter() {
  return std::make_unique<Painter>(
      renderer_, [this](const std::string& m) { log_->write(m); },
      presenter_ ? presenter_->surface() : nullptr);
}

// The window's size changed: a picture of the new size, and a renderer and painter for
// it. When no picture of that size can be had, SDL's window surface takes over.
void SdlWindow::fitPresenter() {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (presenter_->fits(w, h)) return;
  painter_.reset();
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  std::string why;
  if (!presenter_->resize(w, h, &why)) {
    log_->write("window: shown through SDL's window surface from now on (" + why + ")");
    renderer_ = createRenderer(window_, true);
    if (renderer_)
      presenter_.reset();
    else  // the old picture, cut to the window or short of it, rather than none
      log_->write(std::string("window: no renderer on the window surface: ") + SDL_GetError());
  }
  if (!renderer_) renderer_ = SDL_CreateSoftwareRenderer(presenter_->surface());
  painter_ = makePainter();
  dirty_ = true;
}

// Sends what the renderer drew: these rectangles, or all of it when `count` is 0.
void SdlWindow::show(const SDL_Rect* rects, int count) {
  if (!presenter_ && count == 0) {
    SDL_RenderPresent(renderer_);
    return;
  }
  SDL_RenderFlush(renderer_);  // the window's pixels are read as they stand
  if (presenter_)
    presenter_->show(rects, count);
  else
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
}

void SdlWindow::present(const DrawList& list) {
  if (presenter_) fitPresenter();
  // A frame that differs from the one shown by less than an output pixel shows nothing new.
  if (!dirty_ && presented_ > 0 && painter_->looksSame(last_, list)) return;
  // Never a pixel drawn that the X server may still be reading.
  if (presenter_) presenter_->beforeDraw();
  if (software_ && !dirty_ && presented_ > 0) {
    // The window's pixels still hold the last frame: draw and send only what changed.
    const Damage& d = painter_->drawChanges(last_, list);
    if (d.full) {
      show(nullptr, 0);
    } else if (!d.rects.empty()) {
      std::vector<SDL_Rect>& rects = rects_;
      rects.clear();
      for (const PixelRect& r : d.rects) rects.push_back({r.x, r.y, r.w, r.h});
      show(rects.data(), static_cast<int>(rects.size()));
      ++partial_;
    }
  } else {
    painter_->draw(list);
    show(nullptr, 0);
  }
  copyKeepingRoom(list, last_, lastSpare_);
  dirty_ = false;
  ++presented_;
}

bool SdlWindow::screenshot(const DrawList& list, const std::filesystem::path& png,
                           std::string* error) {
  return renderPng(list, png, error);
}

}  // namespace gt
