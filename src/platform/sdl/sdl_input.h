// SDL events into the engine's input frame: mouse, touch, keys, window events.
#pragma once

#include <functional>

#include "platform/input.h"

union SDL_Event;

namespace gt {

/// What an event means for the window beyond input.
enum class EventEffect { None, Quit, Redraw };

/// How window coordinates become logical 540 by 960 screen coordinates.
struct PointerMapping {
  std::function<Vec2(float windowX, float windowY)> windowToLogical;
  int windowWidth = 540;  ///< in window coordinates (touch positions are fractions of it)
  int windowHeight = 960;
};

/// Adds one event to the input being gathered. A left mouse button or a touch going
/// down is "Fire1" and a pointer press; going up is a pointer release. Mouse events that
/// SDL makes up from touches are ignored, so one touch counts once. Escape and the
/// Android back key are Escape; key repeats are ignored. Losing the focus, being minimised
/// or hidden (a browser tab out of sight too) and a phone's app going to the background
/// are `background`; gaining the focus, being restored or shown again are `foreground`.
EventEffect translateEvent(const SDL_Event& event, const PointerMapping& map, InputFrame& in);

}  // namespace gt
