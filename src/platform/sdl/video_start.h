// Which SDL video driver the window starts on, tried in order, each a few times.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace gt {

/// SDL's drivers that show nothing on a screen ("evdev" is the dummy one reading input).
bool isInvisibleVideoDriver(const std::string& name);

/// Starts one driver: true on success, else `why` says what SDL said.
using TryVideoDriver = std::function<bool(const std::string& name, std::string& why)>;

/// Starts the driver the player asked for (`asked`, SDL_VIDEODRIVER), else the first of
/// `available` (SDL's own order) that starts, never one that shows nothing. Each gets
/// `tries` tries, since a display can refuse one connection and take the next. On success
/// `driver` names the one that started and `error` what SDL said of the tries that failed
/// before (empty when the first try started); on failure `error` holds what SDL said of each.
bool chooseVideoDriver(const std::string& asked, const std::vector<std::string>& available,
                       const TryVideoDriver& tryStart, int tries, std::string& driver,
                       std::string& error);

}  // namespace gt
