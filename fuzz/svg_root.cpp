// Fuzzes the reading and restating of an SVG's root element: any bytes as a picture. Its
// declared size is positive where there is one, and a strip of it declares the strip's
// size in pixels, with the text after the root element as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/svg_size.h"

namespace {

// Where the root element's tag ends: the '>' after the first "<svg" that a space or '>'
// follows.
size_t rootEnd(std::string_view text) {
  for (size_t at = text.find("<svg"); at != std::string_view::npos;
       at = text.find("<svg", at + 1)) {
    const size_t after = at + 4;
    if (after < text.size() && (std::strchr(" \t\r\n\f\v>", text[after]) && text[after] != 0))
      return text.find('>', after);
  }
  return std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first bytes choose the strip: a scale, a width, the top row and the rows.
  if (size < 4) return 0;
  const float scale = 0.25f + data[0] / 32.0f;
  const int width = 1 + data[1] * 4, top = data[2] * 3, rows = 1 + data[3] * 2;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  if (const auto own = gt::declaredSvgSize(text))
    if (!(own->width > 0) || !(own->height > 0) || !std::isfinite(own->width) ||
        !std::isfinite(own->height))
      __builtin_trap();
  const auto strip = gt::svgStrip(text, scale, width, top, rows);
  if (!strip) return 0;
  const auto said = gt::declaredSvgSize(*strip);
  if (!said || said->width != static_cast<float>(width) || said->height != static_cast<float>(rows))
    __builtin_trap();
  // What follows the root element's '>' is untouched.
  const size_t end = rootEnd(text);
  if (end == std::string_view::npos || !std::string_view(*strip).ends_with(text.substr(end)))
    __builtin_trap();
  return 0;
}
