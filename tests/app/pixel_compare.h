// Where two 32-bit pictures of one size differ: for the tests of the painter's pixel work.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace gt::test {

/// "" when SDL's picture and ours agree on every pixel in the bits of `shown`; else how
/// many pixels differ and the first of them, with both values.
inline std::string pixelsDiffer(const SDL_Surface* bySdl, const SDL_Surface* ours,
                                uint32_t shown = 0xffffffffu) {
  int wrong = 0;
  std::string first;
  for (int y = 0; y < ours->h; ++y)
    for (int x = 0; x < ours->w; ++x) {
      const uint32_t a = static_cast<const uint32_t*>(bySdl->pixels)[y * bySdl->pitch / 4 + x];
      const uint32_t b = static_cast<const uint32_t*>(ours->pixels)[y * ours->pitch / 4 + x];
      if ((a & shown) != (b & shown) && wrong++ == 0)
        first = " first at " + std::to_string(x) + "," + std::to_string(y) + ": SDL " +
                std::to_string(a) + ", ours " + std::to_string(b);
    }
  return wrong ? std::to_string(wrong) + " pixels differ," + first : "";
}

}  // namespace gt::test
