// Which SDL video driver the window starts on, tried in order, each a few times.
#include "platform/sdl/video_start.h"

namespace gt {

// Starts the first video driver that accepts, giving each name several tries and gathering the
// refusals; one that shows nothing is skipped unless it was asked for.
bool isInvisibleVideoDriver(const std::string& name) {
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

bool chooseVideoDriver(const std::string& asked, const std::vector<std::string>& available,
                       const TryVideoDriver& tryStart, int tries, std::string& driver,
                       std::string& error) {
  std::vector<std::string> names;
  if (!asked.empty()) {
    // A driver asked for is tried alone, with no fallback to the others.
    names.push_back(asked);
  } else {
    for (const std::string& n : available)
      if (!isInvisibleVideoDriver(n)) names.push_back(n);
  }
  error.clear();
  for (const std::string& name : names) {
    std::string why;
    for (int attempt = 0; attempt < tries; ++attempt) {
      std::string refused;
      if (tryStart(name, refused)) {
        driver = name;
        if (!why.empty()) error += (error.empty() ? "" : "; ") + name + ": " + why;
        return true;
      }
      // Only a name's last refusal is kept, and never as an empty text, so a filled `why` on
      // success means an earlier try failed.
      why = refused.empty() ? "it did not start" : refused;
    }
    error += (error.empty() ? "" : "; ") + name + ": " + why;
  }
  if (names.empty()) error = "SDL has no video driver that shows a window";
  return false;
}

}  // namespace gt
