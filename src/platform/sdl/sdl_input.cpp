// SDL events into the engine's input frame: mouse, touch, keys, window events.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <optional>

namespace gt {

namespace {

// Sets the flag along with the point, so a reader can tell a real position at (0, 0) from no
// position at all.
void pointAt(InputFrame& in, Vec2 p) {
  in.pointer = p;
  in.hasPointer = true;
}

// SDL gives finger positions as fractions of the window, so they are scaled to window units first:
// 0.5 across an 800 wide window becomes 400. From there a finger takes the same mapping as the
// mouse.
Vec2 fingerPoint(const SDL_TouchFingerEvent& f, const PointerMapping& map) {
  return map.windowToLogical(f.x * static_cast<float>(map.windowWidth),
                             f.y * static_cast<float>(map.windowHeight));
}

/// The keys of keyboard play. Held arrows repeat, so the cursor can run along the board;
/// the others count once per press.
std::optional<Key> playKey(SDL_Keycode sym, bool repeat) {
  switch (sym) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    default:
      break;
  }
  // The arrows have returned by now, so a repeat stops here only for the keys below: holding Space
  // yields one press.
  if (repeat) return std::nullopt;
  switch (sym) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_p:
      return Key::P;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Adds one event to `in` and tells the caller whether to quit, redraw or do nothing more. Flags
// are only ever set here, never cleared, so several events can gather in one frame; the pointer
// keeps the last position.
EventEffect translateEvent(const SDL_Event& e, const PointerMapping& map, InputFrame& in) {
  switch (e.type) {
    case SDL_QUIT:
      return EventEffect::Quit;
    case SDL_WINDOWEVENT:
      // Every branch returns, so no window event falls through into the app cases below.
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return EventEffect::Quit;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          in.background = true;
          return EventEffect::None;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          in.foreground = true;
          return EventEffect::None;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          in.foreground = true;
          return EventEffect::Redraw;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          return EventEffect::Redraw;
        default:
          return EventEffect::None;
      }
    // A phone sends these when another app takes the screen, and back.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      in.background = true;
      return EventEffect::None;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      in.foreground = true;
      return EventEffect::Redraw;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      return EventEffect::Redraw;
    case SDL_KEYDOWN:
      // A held Escape fails this test on its repeats, and playKey then drops them too, so it
      // counts once.
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
        in.escape = true;
      else if (const std::optional<Key> k = playKey(e.key.keysym.sym, e.key.repeat != 0))
        in.keys |= keyBit(*k);
      return EventEffect::None;
    case SDL_MOUSEMOTION:
      // SDL can also report a touch as a made-up mouse event; the finger cases handle that touch,
      // and taking both would count it twice.
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        pointAt(in, map.windowToLogical(static_cast<float>(e.motion.x),
                                        static_cast<float>(e.motion.y)));
      return EventEffect::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
        return EventEffect::None;
      // Buttons move the pointer too, so a click lands in the right place even with no motion
      // event before it.
      pointAt(in,
              map.windowToLogical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      if (e.type == SDL_MOUSEBUTTONDOWN)
        in.fire1 = in.pointerDown = true;
      else
        in.pointerUp = true;
      return EventEffect::None;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      // The reverse of the mouse check: skips touches SDL made up from the mouse.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return EventEffect::None;
      pointAt(in, fingerPoint(e.tfinger, map));
      // Separate flags let a quick tap that starts and ends within one frame keep both its press
      // and its release.
      if (e.type == SDL_FINGERDOWN) in.fire1 = in.pointerDown = true;
      if (e.type == SDL_FINGERUP) in.pointerUp = true;
      return EventEffect::None;
    default:
      return EventEffect::None;
  }
}

}  // namespace gt
