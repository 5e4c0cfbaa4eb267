// The desktop and phone frontend: an SDL2 window, its renderer and event polling.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/window_fit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;

namespace gt {

class Log;
class Painter;
class QuitSignal;
class X11Presenter;

enum class RendererChoice { Auto, Software, Accelerated };

struct WindowOptions {
  /// Window size in window coordinates (the scene stays 540 by 960); 0 by 0: the largest
  /// portrait window that fits the free area of the screen.
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  RendererChoice renderer = RendererChoice::Software;
};

/// A resizable, high-DPI aware window showing the logical 540 by 960 screen with its
/// aspect kept. The software renderer is the default: a frame at rest costs nothing, a
/// changed one only its repaired rectangles, and no OpenGL driver is loaded (asking
/// OpenGL what it runs on costs a tenth of a second and, with Mesa, 40 MB in a child
/// process). Renderer choice "auto" takes SDL's software renderer on the window
/// surface when the only OpenGL is a software one (Mesa llvmpipe or softpipe), which
/// costs a fraction of the memory and processor time, else the accelerated renderer.
///
/// present() skips drawing and showing a list equal to the last one shown, unless the
/// window was exposed or resized since: idle frames cost almost nothing. With the software
/// renderer, which draws into the window's own pixels, a frame that changes only part of
/// the screen draws and sends only that part (the accelerated renderer may swap buffers,
/// so it always draws the whole frame).
///
/// On an X11 display with MIT-SHM the software renderer draws into memory shared with
/// the server and the pictures go without waiting for it (x11_present.h), and the
/// window sleeps on the display's connection; GEMTAP_NO_X11_PRESENT set, or any failure,
/// leaves that to SDL's window surface.
class SdlWindow : public Backend {
 public:
  /// nullptr with a message in `error` when there is no display.
  static std::unique_ptr<SdlWindow> open(const WindowOptions& options, Log& log,
                                         std::string* error);
  ~SdlWindow() override;

  bool poll(Engine& engine) override;
  /// Sleeps until `deadline` (or up to a millisecond after it) or until an event comes,
  /// whichever is first; true when an event came (it stays queued for poll()). Where the
  /// video driver cannot wait for its events (offscreen, dummy) it sleeps to the deadline.
  bool waitUntil(std::chrono::steady_clock::time_point deadline);
  /// Nothing will be drawn for a while: the painter lets go of what only speeds up
  /// repairs (Painter::rest).
  void rest();
  void present(const DrawList& list) override;
  bool screenshot(const DrawList& list, const std::filesystem::path& png,
                  std::string* error) override;

  /// The window was exposed or resized since it was last drawn: the next present()
  /// draws the whole frame, whatever it shows.
  bool needsRedraw() const { return dirty_; }
  /// "software" or "accelerated (NAME)".
  const std::string& rendererName() const { return rendererName_; }
  /// Frames actually drawn and shown so far.
  uint64_t presented() const { return presented_; }
  /// Of those, the frames drawn and shown in part.
  uint64_t presentedInPart() const { return partial_; }
  /// The pictures go through MIT-SHM without a round trip (x11_present.h).
  bool presentsThroughSharedMemory() const { return presenter_ != nullptr; }
  /// The SDL window itself, for tests that read what the screen shows.
  SDL_Window* sdlWindow() const { return window_; }

 private:
  SdlWindow() = default;
  std::unique_ptr<Painter> makePainter();
  void fitPresenter();
  void show(const SDL_Rect* rects, int count);
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<X11Presenter> presenter_;  // what renderer_ draws into, if anything
  // SIGINT and SIGTERM wake the sleep and end the window, without SDL's pump (may be null).
  std::shared_ptr<QuitSignal> quitSignal_;
  std::unique_ptr<Painter> painter_;
  Log* log_ = nullptr;
  std::string rendererName_;
  DrawList last_;
  std::vector<DrawItem> lastSpare_;  // items of last_ that went, kept for those that come
  std::vector<SDL_Rect> rects_;      // the places a partial present sends, storage kept
  bool dirty_ = true;
  bool software_ = false;
  bool canWait_ = false;  // the video driver wakes SDL_WaitEventTimeout on its events
  // The last sleep ran to its end with nothing come in from the display (the presenter
  // watched the connection): poll() need not ask SDL to look again, unless SDL has not
  // looked for a while (see poll).
  bool quietWake_ = false;
  std::chrono::steady_clock::time_point lastPump_{};
  uint64_t presented_ = 0;
  uint64_t partial_ = 0;
  // The fit of a window opened at a guessed frame, until the window manager tells the
  // frame it really has (see poll).
  struct Refit {
    ScreenRect usable, guess;
    int tries = 0;
  };
  std::optional<Refit> refit_;
};

/// What OpenGL would run on here ("llvmpipe (LLVM 15.0.6, 256 bits)"), empty when there
/// is none. On Linux desktops it asks a child process when SDL video has not started yet.
std::string probeOpenGlRenderer();
/// Whether that renderer is a software rasteriser.
bool isSoftwareOpenGl(const std::string& glRenderer);

/// SDL's per-user data folder for the game, empty when SDL cannot give one.
std::filesystem::path sdlPrefFolder();

}  // namespace gt
