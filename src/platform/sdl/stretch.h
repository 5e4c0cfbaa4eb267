// Bilinear scaling of 32-bit pictures, to the pixels of SDL's own (SDL_SoftStretchLinear).
#pragma once

struct SDL_Surface;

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

}  // namespace gt::paint
