// What the game lets the X input method read at start: no compose table, as it takes no typed text.
#include "platform/sdl/compose_table.h"

#include <cstdlib>

namespace gt {

std::optional<std::string> composeFileOverride(const char* current) {
  if (current) return std::nullopt;
  return std::string("/dev/null");  // read as a table without a line
}

void readNoComposeTable() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
  if (auto file = composeFileOverride(std::getenv("XCOMPOSEFILE")))
    setenv("XCOMPOSEFILE", file->c_str(), 0);
#endif
}

}  // namespace gt
