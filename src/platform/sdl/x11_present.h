// Showing the software renderer's pictures in an X11 window through MIT-SHM, without a round trip.
#pragma once

#include <chrono>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace gt {

/// A picture of the window's size in memory shared with the X server, which a software
/// renderer draws into (surface()) and show() puts on the window, one rectangle at a time,
/// without waiting for the server and without asking it for any answer: SDL's window
/// surface waits for a round trip after every picture, and the server's answer wakes the
/// game once more and costs the server a write, four times a second at rest.
///
/// Before the next drawing, beforeDraw() makes sure the server has read what was put, so
/// that the renderer does not write pixels it may still be reading: a picture drawn within
/// kReadWithin of the last one sent (a game's moves at sixty frames a second, a tap) waits
/// for a round trip first. One drawn later does not (the menu's pulse at 24 steps a
/// second, a board at rest at ten): a server that has not read a request it was sent that
/// long ago is stalled, and what it would then show is part of the next picture a moment
/// early, put right by that picture itself.
///
/// Only on SDL's x11 video driver with MIT-SHM; open() says why not otherwise, and then
/// SDL's own window surface is used. Builds without X11 (the web build) always say no.
class X11Presenter {
 public:
  /// nullptr with the reason in `why` when the window is not an X11 one, the server has
  /// no MIT-SHM, the segment cannot be attached or the visual's pixels are not ones SDL
  /// draws.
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

  /// How long after it was sent a picture is taken to have been read.
  static constexpr std::chrono::milliseconds kReadWithin{30};

  /// Makes sure the X server has read the pictures sent (see above): call before drawing.
  void beforeDraw();
  /// Puts these rectangles of the picture on the window (all of it when `count` is 0)
  /// and sends them off; returns at once.
  void show(const SDL_Rect* rects, int count);
  /// Sleeps on the display's connection for up to `ms` milliseconds, or until an event
  /// for SDL is queued, `alsoFd` (when not -1) is readable, or a signal came: then true,
  /// and the event is left for SDL to read.
  bool waitForEvents(int ms, int alsoFd = -1);

  /// Times beforeDraw() waited for a round trip.
  unsigned long waits() const;

  struct State;

 private:
  explicit X11Presenter(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

}  // namespace gt
