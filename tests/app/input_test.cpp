// SDL events into the engine's input: mouse, touch (counted once), keys and window events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/sdl_input.h"

namespace gt {
namespace {

// Builds SDL events by hand and checks what translateEvent makes of them, with no window opened
// and no event queue read. Each table test walks its rows: it sends a row's events, together with
// the mapping from halfScale, into a fresh InputFrame, then compares the frame's flags and, in two
// of the tests, the returned EventEffect. A frame gathers what several events add to it, so events
// meant to fall in one frame share an InputFrame and separate rows must not.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  // SDL sets this to SDL_TOUCH_MOUSEID on mouse events it makes from a touch. The default 0 stands
  // for a real mouse, so a row names the id only when it tests that filter.
  e.button.which = which;
  return e;
}
SDL_Event motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}
// SDL gives touch positions as fractions of the window, 0 to 1, not in pixels. The default device
// only has to differ from SDL_MOUSE_TOUCHID, which marks touches made from the mouse.
SDL_Event finger(Uint32 type, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.touchId = device;
  return e;
}
// Only key-down events are built, identified by keycode; the scancode is not filled in. A repeat
// of 1 is how SDL marks the events of a key being held.
SDL_Event key(SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
// Window events all share one type and differ in this second code, so a translator has to look at
// both.
SDL_Event window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// A window twice the logical size, with a 10 px bar on the left: window (x, y) shows
// logical ((x - 10) / 2, y / 2).
PointerMapping halfScale() {
  PointerMapping m;
  // Window (210, 300) becomes ((210 - 10) / 2, 300 / 2) = (100, 150), the point the button rows
  // expect.
  m.windowToLogical = [](float x, float y) { return Vec2{(x - 10) / 2, y / 2}; };
  // The size turns a touch's fraction into window pixels before the mapping above applies: (0.5,
  // 0.25) is (550, 480) in the window, so logical (270, 240).
  m.windowWidth = 1100;
  m.windowHeight = 1920;
  return m;
}

struct Case {
  const char* what;
  // The events of one frame, in the order they arrive.
  std::vector<SDL_Event> events;
  bool fire1, down, up, escape, hasPointer;
  // Compared only when hasPointer is true; other rows leave it empty.
  Vec2 pointer;
  // The effect returned for the last event alone.
  EventEffect last;
};

// The keys of keyboard play: held arrows repeat so the cursor runs along the board; a held
// Space, Enter or P counts once; other keys are nothing.
TEST(InputTranslation, TheKeysOfKeyboardPlay) {
  struct KeyCase {
    SDL_Keycode sym;
    bool repeat;
    // The whole mask expected, 0 when the event adds no key. Escape and the back key set their own
    // flag and no bit here.
    uint32_t keys;
    bool escape;
  };
  const KeyCase cases[] = {
      {SDLK_LEFT, false, keyBit(Key::Left), false},
      {SDLK_RIGHT, true, keyBit(Key::Right), false},
      {SDLK_UP, false, keyBit(Key::Up), false},
      {SDLK_DOWN, true, keyBit(Key::Down), false},
      {SDLK_SPACE, false, keyBit(Key::Space), false},
      {SDLK_SPACE, true, 0, false},
      {SDLK_RETURN, false, keyBit(Key::Enter), false},
      {SDLK_KP_ENTER, false, keyBit(Key::Enter), false},
      {SDLK_RETURN, true, 0, false},
      {SDLK_p, false, keyBit(Key::P), false},
      {SDLK_p, true, 0, false},
      {SDLK_ESCAPE, false, 0, true},
      {SDLK_AC_BACK, false, 0, true},
      {SDLK_ESCAPE, true, 0, false},
      {SDLK_a, false, 0, false},
  };
  const PointerMapping map = halfScale();
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + (c.repeat ? " held" : ""));
    InputFrame in;
    // No key asks the caller for anything, Escape included: it is reported in the frame and does
    // not quit.
    EXPECT_EQ(translateEvent(key(c.sym, c.repeat), map, in), EventEffect::None);
    // The masks are compared whole, so a stray extra bit fails too.
    EXPECT_EQ(in.keys, c.keys);
    EXPECT_EQ(in.escape, c.escape);
    // Space and Enter arrive as keys only, never as a press of Fire1.
    EXPECT_FALSE(in.fire1);
  }
  // Two keys of one frame are both down in it.
  InputFrame in;
  // Both go into the same frame, so the second key must add its bit to the mask and not replace
  // it.
  translateEvent(key(SDLK_LEFT), map, in);
  translateEvent(key(SDLK_UP), map, in);
  EXPECT_EQ(in.keys, keyBit(Key::Left) | keyBit(Key::Up));
}

TEST(InputTranslation, EventsBecomeTheFramesInput) {
  // Each row reads: text, events, fire1, down, up, escape, hasPointer, pointer, last. The rows on
  // ignored events use a second position that would show if it got through: the mouse event at
  // (10, 10) would move the pointer from (270, 240) to (0, 5). The keys mask is not compared here,
  // so the Space row says only that Space leaves these fields alone.
  const Case cases[] = {
      {"left button down is Fire1 and a press, at the logical point",
       {mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 210, 300)},
       true,
       true,
       false,
       false,
       true,
       {100, 150},
       EventEffect::None},
      {"left button up is a release",
       {mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40)},
       false,
       false,
       true,
       false,
       true,
       {10, 20},
       EventEffect::None},
      {"the right button is no press",
       {mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 210, 300)},
       false,
       false,
       false,
       false,
       false,
       {},
       EventEffect::None},
      {"motion moves the pointer only",
       {motion(110, 60)},
       false,
       false,
       false,
       false,
       true,
       {50, 30},
       EventEffect::None},
      {"a touch going down is Fire1 at its fraction of the window",
       {finger(SDL_FINGERDOWN, 0.5f, 0.25f)},
       true,
       true,
       false,
       false,
       true,
       {270, 240},
       EventEffect::None},
      {"a touch counts once: the mouse events SDL makes from it are ignored",
       {finger(SDL_FINGERDOWN, 0.5f, 0.25f),
        mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID),
        motion(10, 10, SDL_TOUCH_MOUSEID)},
       true,
       true,
       false,
       false,
       true,
       {270, 240},
       EventEffect::None},
      {"touch events SDL makes from the mouse are ignored",
       {mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 210, 300),
        finger(SDL_FINGERDOWN, 0.9f, 0.9f, SDL_MOUSE_TOUCHID)},
       true,
       true,
       false,
       false,
       true,
       {100, 150},
       EventEffect::None},
      {"a touch lifting is a release",
       {finger(SDL_FINGERUP, 0.1f, 0.5f)},
       false,
       false,
       true,
       false,
       true,
       {50, 480},
       EventEffect::None},
      {"a tap within one frame is both press and release",
       {mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 210, 300),
        mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 210, 300)},
       true,
       true,
       true,
       false,
       true,
       {100, 150},
       EventEffect::None},
      {"Escape", {key(SDLK_ESCAPE)}, false, false, false, true, false, {}, EventEffect::None},
      {"the Android back key is Escape",
       {key(SDLK_AC_BACK)},
       false,
       false,
       false,
       true,
       false,
       {},
       EventEffect::None},
      {"a held key repeating is not a new Escape",
       {key(SDLK_ESCAPE, true)},
       false,
       false,
       false,
       false,
       false,
       {},
       EventEffect::None},
      {"other keys do nothing",
       {key(SDLK_SPACE)},
       false,
       false,
       false,
       false,
       false,
       {},
       EventEffect::None},
      {"closing the window quits",
       {window(SDL_WINDOWEVENT_CLOSE)},
       false,
       false,
       false,
       false,
       false,
       {},
       EventEffect::Quit},
      {"quit", {plain(SDL_QUIT)}, false, false, false, false, false, {}, EventEffect::Quit},
      {"exposed needs a redraw",
       {window(SDL_WINDOWEVENT_EXPOSED)},
       false,
       false,
       false,
       false,
       false,
       {},
       EventEffect::Redraw},
      {"resized needs a redraw",
       {window(SDL_WINDOWEVENT_SIZE_CHANGED)},
       false,
       false,
       false,
       false,
       false,
       {},
       EventEffect::Redraw},
      {"lost textures need a redraw",
       {plain(SDL_RENDER_TARGETS_RESET)},
       false,
       false,
       false,
       false,
       false,
       {},
       EventEffect::Redraw},
  };
  const PointerMapping map = halfScale();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputFrame in;
    EventEffect last = EventEffect::None;
    // Each call overwrites the effect of the one before, so in a row of several events the one
    // whose effect matters must come last.
    for (const SDL_Event& e : c.events) last = translateEvent(e, map, in);
    EXPECT_EQ(in.fire1, c.fire1);
    EXPECT_EQ(in.pointerDown, c.down);
    EXPECT_EQ(in.pointerUp, c.up);
    EXPECT_EQ(in.escape, c.escape);
    EXPECT_EQ(in.hasPointer, c.hasPointer);
    if (c.hasPointer) {
      // Touch positions come from float fractions such as 0.1f times the window's width, so an
      // exact comparison could fail on rounding.
      EXPECT_FLOAT_EQ(in.pointer.x, c.pointer.x);
      EXPECT_FLOAT_EQ(in.pointer.y, c.pointer.y);
    }
    EXPECT_EQ(last, c.last);
  }
}

// Every way of leaving the player's sight, and of coming back, on the desktop, in a browser
// tab (SDL reports a hidden tab as a hidden, unfocused window) and on a phone.
TEST(InputTranslation, GoingToTheBackgroundAndBack) {
  struct Away {
    const char* what;
    SDL_Event event;
    // Two separate flags, as an event may mean neither: a moved window leaves both false.
    bool background, foreground;
  };
  const Away cases[] = {
      {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), true, false},
      {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), true, false},
      {"hidden (a browser tab out of sight)", window(SDL_WINDOWEVENT_HIDDEN), true, false},
      {"a phone's app about to go", plain(SDL_APP_WILLENTERBACKGROUND), true, false},
      {"a phone's app gone", plain(SDL_APP_DIDENTERBACKGROUND), true, false},
      {"focus gained", window(SDL_WINDOWEVENT_FOCUS_GAINED), false, true},
      {"restored", window(SDL_WINDOWEVENT_RESTORED), false, true},
      {"shown again", window(SDL_WINDOWEVENT_SHOWN), false, true},
      {"a phone's app back", plain(SDL_APP_DIDENTERFOREGROUND), false, true},
      {"moved: neither", window(SDL_WINDOWEVENT_MOVED), false, false},
  };
  const PointerMapping map = halfScale();
  for (const Away& c : cases) {
    SCOPED_TRACE(c.what);
    InputFrame in;
    // The returned effect is not checked here; this test fixes only what lands in the frame.
    translateEvent(c.event, map, in);
    // Both flags are compared for every row, so an event that sets the right one and also the
    // opposite one fails.
    EXPECT_EQ(in.background, c.background);
    EXPECT_EQ(in.foreground, c.foreground);
    EXPECT_FALSE(in.fire1 || in.escape || in.hasPointer) << "no other input";
  }
}

}  // namespace
}  // namespace gt
