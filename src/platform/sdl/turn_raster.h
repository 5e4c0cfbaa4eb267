// Turned rasters in software: where a turned copy lands, and its pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/sdl/damage.h"

namespace gt::paint {

// A turned copy: where SDL's software renderer puts a copy of w by h turned by an angle
// (degrees, clockwise) about a pivot: the box of the turned texel centres, in whole pixels
// from the destination's corner, as SDL finds it (so that a turned raster lands where
// SDL's own turned copy would).
struct Turn {
  PixelRect box;
  double cos = 1, sin = 0;
  int quarter = -1;  // 0..3: a whole number of quarter turns; -1: any other angle
};

// Where a copy of w by h turned by `angle` about `pivot` (pixels from its corner) lands.
Turn turnOf(int w, int h, double angle, Vec2 pivot);

// The raster `from` (w by h ARGB8888 texels, `pitch` texels a row) turned as `turn` says
// about `pivot`, flipped first (`flip`: SDL's bits, 1 left to right, 2 upside down), its
// colours and alpha modulated by `tint` (r, g, b, a), into every pixel of `out` (turn.box's
// size, `outPitch` texels a row). Bilinear between texels weighted by their alpha, so that
// a transparent texel's colour does not darken the edge it blends into; past the raster's
// edge everything is transparent, so the rim fades over a pixel; a pixel of alpha 0 is 0.
// A whole number of quarter turns moves texels only, tinted exactly; any other turn is
// within a level or two of the same sums in real numbers. `scratch` is working room the
// caller keeps, so that its storage serves the next call.
void turnRaster(const uint32_t* from, int pitch, int w, int h, const Turn& turn, Vec2 pivot,
                int flip, const uint8_t tint[4], uint32_t* out, int outPitch,
                std::vector<uint64_t>& scratch);

}  // namespace gt::paint
