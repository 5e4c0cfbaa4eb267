// Blending a straight-alpha ARGB8888 picture over 32-bit pixels, four at a time.
#pragma once

#include <cstdint>

namespace gt::paint {

/// Whether this build blends through blendOver() (SSE2 on x86-64). Elsewhere the
/// painter leaves every copy to SDL's blitters.
bool blendOverAvailable();

/// Blends `w` by `h` pixels of `src` (ARGB8888, straight alpha) over `dst` (ARGB8888 or
/// XRGB8888); strides in pixels. The pixels are exactly those of SDL's own blend of such
/// a copy on x86 (its MMX blitter): alpha 0 leaves the pixel, alpha 255 copies it, and
/// otherwise each channel is (s·a >> 8) + (d·(255 − a) >> 8), the alpha channel
/// (a·255 >> 8) + (d·(255 − a) >> 8). Where blendOverAvailable() is false, it is that
/// formula one pixel at a time.
void blendOver(const uint32_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h);

}  // namespace gt::paint
