// The browser's run loop: the page's animation frames drive the game in fixed 1/60 s steps.
#ifdef __EMSCRIPTEN__
#include "app/browser_loop.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "app/browser_probe.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"

namespace gt {

namespace {

constexpr double kStep = 1.0 / 60.0;
// A display frame that comes a little early still takes its step; the debt carries over,
// so the game keeps 60 steps a second on average.
constexpr double kEarly = 0.25 * kStep;
// After a hidden tab or a long stall the game goes on from where it was, without catching up.
constexpr double kMaxOwed = 0.25;
constexpr int kMaxSteps = 4;

struct Loop {
  std::unique_ptr<Engine> owner;
  std::unique_ptr<SdlWindow> window;
  MixerAudio* mixer;
  Engine& engine = *owner;
  double last = -1;
  double owed = 0;
  bool drawn = false;
  double drawAt = 0;   // the page's time, seconds, by which the picture may have changed
  DrawList list = {};  // kept: each draw reuses its storage
};

// The page's one loop, for the calls the page makes into the game between frames.
Loop* running = nullptr;
// For the page's tests and measurements (Module._gemtap_steps()).
unsigned stepsTaken = 0;

void onDisplayFrame(void* arg) {
  Loop& l = *static_cast<Loop*>(arg);
  const double now = emscripten_get_now() / 1000.0;
  l.owed = l.last < 0 ? kStep : l.owed + (now - l.last);
  l.last = now;
  if (l.owed > kMaxOwed) l.owed = kStep;
  if (l.owed < kStep - kEarly) return;
  // A page cannot close itself: a quit request (a window close, a quit button) is ignored.
  l.window->poll(l.engine);
  for (int steps = 0; l.owed >= kStep - kEarly && steps < kMaxSteps; ++steps) {
    l.engine.frame(static_cast<float>(kStep));
    if (l.mixer) l.mixer->tick(kStep);
    l.owed -= kStep;
    ++stepsTaken;
  }
  // Drawn only when something may have changed, as the desktop window does: a page at
  // rest costs the phone next to nothing between its animation frames.
  const float idle = l.engine.idleSeconds();
  if (!l.drawn || idle <= 0 || now + 1e-3 >= l.drawAt || l.window->needsRedraw()) {
    l.engine.draw(l.list);
    l.window->present(l.list);
    l.drawAt = now + idle;
  } else {
    l.drawAt = std::min(l.drawAt, now + static_cast<double>(idle));
  }
  if (!l.drawn) {
    l.drawn = true;
    // The page takes its loading cover away once there is a picture.
    EM_ASM({
      if (Module["gemtapFirstFrame"]) Module["gemtapFirstFrame"]();
    });
  }
}

}  // namespace

void startBrowserLoop(std::unique_ptr<Engine> engine, std::unique_ptr<SdlWindow> window,
                      MixerAudio* mixer) {
  // Lives as long as the page: the browser calls it back until the tab closes.
  auto* loop = new Loop{std::move(engine), std::move(window), mixer};
  running = loop;
  // 0 frames a second: the browser's animation frames; 0: go on here, which returns to main.
  emscripten_set_main_loop_arg(onDisplayFrame, loop, 0, 0);
}

}  // namespace gt

/// Fixed 1/60 s steps taken so far.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned gemtap_steps() {
  return gt::stepsTaken;
}

/// The tab was hidden (web/pre.js): a running game pauses as its pause button would.
extern "C" EMSCRIPTEN_KEEPALIVE void gemtap_app_hidden() {
  if (gt::running) gt::running->engine.appHidden();
}

/// A look at the game for the page's tests (see browserProbe); `names` lists objects.
/// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gemtap_probe(const char* names) {
  static std::string reply;
  reply = gt::running ? gt::browserProbe(gt::running->engine, names ? names : "") : "null";
  return reply.c_str();
}
#endif
