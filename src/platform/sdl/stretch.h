// Bilinear scaling of 32-bit pictures, to the pixels of SDL's own (SDL_SoftStretchLinear).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/damage.h"

struct SDL_Surface;
struct SDL_Rect;

namespace gt::paint {

/// Scales all of `src` into all of `dst` (both 32 bits a pixel, in one format), bilinearly:
/// the same pixels as SDL_SoftStretchLinear on x86, about twice as fast, since the
/// blend of two rows is made once for each source column rather than twice for each
/// destination pixel. Elsewhere, and for pictures it does not take, it is SDL's.
/// False (with SDL's error) when neither could scale. `kernel`: the widest registers the
/// processor has (AVX2 where there is, else SSE2), or SSE2 always (tests compare the two).
enum class StretchKernel { Widest, Sse2 };
bool stretchLinear(SDL_Surface* src, SDL_Surface* dst,
                   StretchKernel kernel = StretchKernel::Widest);
/// Where a row's texels are not wholly clear (alpha 0): from `lo` to before `hi`, lo == hi
/// when none are.
struct RowInk {
  int lo = 0, hi = 0;
};
/// Each row's ink of a 32-bit picture whose alpha is its top byte; empty for others, and
/// where there are no kernels to use it.
std::vector<RowInk> rowInks(const SDL_Surface* src);
/// A rectangle of a 32-bit picture (alpha its top byte) whose texels are all opaque, about
/// its centre: as large as a walk out from the centre row finds (not always the largest
/// there is). Empty when the centre texel is not opaque.
PixelRect opaqueCore(const SDL_Surface* src);
/// The pixels of the sw by sh picture scaled to dw by dh, as stretchLinear() scales it,
/// made of texels of `core` alone (opaque there when the core's texels are): empty where
/// the kernels are SDL's.
PixelRect opaqueScaled(const PixelRect& core, int sw, int sh, int dw, int dh);
/// The `part` of `src` (ARGB8888) scaled to dw by dh, as stretchLinear() makes it, blended
/// over `out` (whose first pixel lies under part's corner; `outPitch` bytes a row) as
/// blendOver() blends: the same pixels as that part of the whole scaling blended so, made a
/// row at a time through working room that stays in the caches. False, and nothing done,
/// where it cannot be (no such kernels or blending here, another format, a part outside).
/// Texels of `src` wholly clear are not blended (a pixel made of them only would change
/// nothing): `inks`, when given, are src's rowInks(), kept with a picture scaled often;
/// otherwise (or when they are not one a row) each row is looked at.
bool stretchPartOver(SDL_Surface* src, int dw, int dh, const SDL_Rect& part, uint32_t* out,
                     int outPitch, StretchKernel kernel = StretchKernel::Widest,
                     const std::vector<RowInk>* inks = nullptr);

}  // namespace gt::paint
