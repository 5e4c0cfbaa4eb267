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

// Where a raster's texels are not wholly clear, in texels from its centre (negative: not
// measured): half the width and the height of the box about the centre that holds them,
// and the farthest of their corners.
struct Ink {
  float halfW = -1, halfH = -1, reach = -1;
};
// The ink of w by h ARGB8888 texels, `pitch` texels a row. Each row is looked at from both
// ends up to its first such texel, so an opaque raster costs a look a row.
Ink inkOf(const uint32_t* texels, int pitch, int w, int h);
// Cuts the box of a turn (not a whole number of quarters) of a raster about its centre,
// `pivot`, to the pixels its ink of `reach` may touch: those turnRaster() leaves clear go.
// The filtering reaches a pixel past the ink; half a pixel more is to spare.
void cutToReach(Turn& turn, Vec2 pivot, float reach);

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
