// What the game lets the X input method read at start: no compose table, as it takes no typed text.
#pragma once

#include <optional>
#include <string>

namespace gt {

/// The compose file to set before SDL starts, or nothing to leave it as it is. When SDL
/// opens its input method, Xlib (and xkbcommon under Wayland) reads the locale's compose
/// table: some 5,000 lines for a UTF-8 locale, about 5 ms of every start on X11. The game
/// takes no typed text (its keys are arrows, Space, Enter and Escape, which no compose
/// sequence changes), so an empty table serves it. `current`: XCOMPOSEFILE as found
/// (null: not set); a player's own setting, even an empty one, stands.
std::optional<std::string> composeFileOverride(const char* current);

/// Applies composeFileOverride() to this process's environment. Call before SDL starts.
void readNoComposeTable();

}  // namespace gt
