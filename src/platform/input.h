// Input of one frame: keys, the "Fire1" button, the pointer, and injection for tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace gt {

/// The keys the game reads. Escape stands for the Android back key too; Enter for both
/// Return keys.
enum class Key { Escape, Left, Right, Up, Down, Space, Enter, P };

/// A UI pointer event aimed at one UI element's object (the driver's way of pressing a
/// named button without knowing where it is drawn).
struct UIEvent {
  enum class Kind { PointerDown, PointerUp, Click } kind = Kind::Click;
  Obj target;
};

/// What happened since the last frame. Backends and tests fill one of these with
/// Input::pending(); the engine makes it current at the start of the next frame.
struct InputFrame {
  bool escape = false;       ///< Escape (or the Android back key) went down
  uint32_t keys = 0;         ///< the other keys that went down, one bit per Key (keyBit)
  bool fire1 = false;        ///< left mouse button or a touch went down ("Fire1")
  bool pointerDown = false;  ///< the primary pointer button went down
  bool pointerUp = false;    ///< the primary pointer button went up
  bool hasPointer = false;   ///< `pointer` below was set this frame
  Vec2 pointer;              ///< logical screen pixels
  std::vector<UIEvent> ui;   ///< UI events aimed at named elements
  bool background = false;   ///< the app left the player's sight: focus lost, minimised, hidden
  bool foreground = false;   ///< the app is back in front of the player
  /// Nothing came in: no key, button, pointer motion, UI event or change of sight.
  bool empty() const {
    return !escape && !keys && !fire1 && !pointerDown && !pointerUp && !hasPointer && ui.empty() &&
           !background && !foreground;
  }
};

/// The bit of a key in InputFrame::keys.
constexpr uint32_t keyBit(Key k) {
  return uint32_t(1) << static_cast<int>(k);
}

class Input {
 public:
  bool keyDown(Key k) const {
    return k == Key::Escape ? current_.escape : (current_.keys & keyBit(k)) != 0;
  }
  /// "Fire1" is the only button name; others never go down.
  bool buttonDown(std::string_view name) const { return name == "Fire1" && current_.fire1; }
  /// Button 0 is the primary pointer button (left mouse button or a touch).
  bool pointerButtonDown(int button) const { return button == 0 && current_.pointerDown; }
  bool pointerButtonUp(int button) const { return button == 0 && current_.pointerUp; }
  /// The pointer's last known position in logical screen pixels.
  Vec2 pointerPosition() const { return pointer_; }
  const InputFrame& current() const { return current_; }
  /// Whether the app went to the background (or came back) since the last frame.
  bool wentToBackground() const { return current_.background; }
  bool cameToForeground() const { return current_.foreground; }

  /// The input being gathered for the next frame.
  InputFrame& pending() { return pending_; }
  /// Convenience for tests and the driver: a tap at a screen point in the next frame.
  void injectTap(Vec2 screen);
  void injectKey(Key k);

  /// Step 1 of the frame: the pending input becomes current.
  void beginFrame();

 private:
  InputFrame current_;
  InputFrame pending_;
  Vec2 pointer_;
};

}  // namespace gt
