// Bilinear scaling of 32-bit pictures, to the pixels of SDL's own (SDL_SoftStretchLinear).
#pragma once

struct SDL_Surface;

namespace gt::paint {

/// Scales all of `src` into all of `dst` (both 32 bits a pixel, in one format), bilinearly:
/// the same pixels as SDL_SoftStretchLinear on x86, about twice as fast, since the
/// blend of two rows is made once for each source column rather than twice for each
/// destination pixel. Elsewhere, and for pictures it does not take, it is SDL's.
/// False (with SDL's error) when neither could scale.
bool stretchLinear(SDL_Surface* src, SDL_Surface* dst);

}  // namespace gt::paint
