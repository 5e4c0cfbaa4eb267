// Showing the software renderer's pictures in an X11 window through MIT-SHM, without a round trip.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace gt {

/// A picture of the window's size in memory shared with the X server, which a software
/// renderer draws into (surface()) and show() puts on the window, one rectangle at a time,
/// without waiting for the server. Before the next drawing, beforeDraw() makes sure the
/// server has read every picture put since (the completion events MIT-SHM sends), so the
/// renderer never writes pixels the server may still be reading.
///
/// Only on SDL's x11 video driver with MIT-SHM; open() says why not otherwise, and then
/// SDL's own window surface is used. Builds without X11 (the web build) always say no.
class X11Presenter {
 public:
  /// nullptr with the reason in `why` when the window is not an X11 one, the server has
  /// no MIT-SHM, the segment cannot be attached or the visual's pixels are not ones SDL
  /// draws. Takes SDL's raw X events (SDL_SYSWMEVENT) on, so that see() gets the
  /// completions SDL reads.
  static std::unique_ptr<X11Presenter> open(SDL_Window* window, std::string* why);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  /// The picture the renderer draws into: the window's size in pixels when made.
  SDL_Surface* surface() const;
  bool fits(int width, int height) const;
  /// A new picture of that size; the old surface goes, so its renderer must have gone
  /// before. False with the reason in `why`, and the old picture stays.
  bool resize(int width, int height, std::string* why);

  /// Waits until the X server has read every picture sent: call before drawing.
  void beforeDraw();
  /// Puts these rectangles of the picture on the window (all of it when `count` is 0)
  /// and sends them off; returns at once.
  void show(const SDL_Rect* rects, int count);
  /// True when `e` was one of SDL's raw X events (SDL_SYSWMEVENT): it is then taken.
  bool see(const SDL_Event& e);
  /// Sleeps on the display's connection for up to `ms` milliseconds, or until an event
  /// for SDL is queued (or a signal came): then true, and the event is left for SDL to
  /// read. Completions that come meanwhile are taken without waking the caller.
  bool waitForEvents(int ms);

  /// Times beforeDraw() found a picture not yet read and had to wait for the server.
  unsigned long waits() const;

  struct State;

 private:
  explicit X11Presenter(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

}  // namespace gt
