// Blending a straight-alpha ARGB8888 picture over 32-bit pixels, four at a time.
#include "platform/sdl/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gt::paint {

namespace {

// One pixel as SDL's MMX blitter does it: every channel weighed in 8.8 fixed point and
// truncated, the weights a and 255 − a (255 for the alpha channel's own).
inline uint32_t blendPixel(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
    const uint32_t weight = shift == 24 ? 255 : a;
    out |= (((sc * weight) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
  }
  return out;
}

}  // namespace

#if defined(__SSE2__)

bool blendOverAvailable() {
  return true;
}

namespace {

// Two pixels widened to 16-bit lanes: each channel weighed as blendPixel() does.
inline __m128i blendWide(__m128i s, __m128i d) {
  // Each pixel's alpha in its four lanes; the alpha lane's own weight is 255.
  __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i ownAlpha = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
  const __m128i sw = _mm_or_si128(a, ownAlpha);
  const __m128i dw = _mm_xor_si128(a, _mm_set1_epi16(0xff));
  return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, sw), 8),
                       _mm_srli_epi16(_mm_mullo_epi16(d, dw), 8));
}

}  // namespace

void blendOver(const uint32_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  for (int y = 0; y < h; ++y, src += srcStride, dst += dstStride) {
    int x = 0;
    for (; x + 4 <= w; x += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      const __m128i alpha = _mm_and_si128(s, alphaMask);
      const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
      // Four clear pixels leave the destination as it is; four opaque ones replace it.
      if (_mm_movemask_epi8(clear) == 0xffff) continue;
      const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask);
      __m128i* out = reinterpret_cast<__m128i*>(dst + x);
      if (_mm_movemask_epi8(opaque) == 0xffff) {
        _mm_storeu_si128(out, s);
        continue;
      }
      const __m128i d = _mm_loadu_si128(out);
      const __m128i lo = blendWide(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
      const __m128i hi = blendWide(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
      __m128i mixed = _mm_packus_epi16(lo, hi);
      mixed = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, mixed));
      mixed = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, mixed));
      _mm_storeu_si128(out, mixed);
    }
    for (; x < w; ++x) dst[x] = blendPixel(src[x], dst[x]);
  }
}

#else

bool blendOverAvailable() {
  return false;
}

void blendOver(const uint32_t* src, int srcStride, uint32_t* dst, int dstStride, int w, int h) {
  for (int y = 0; y < h; ++y, src += srcStride, dst += dstStride)
    for (int x = 0; x < w; ++x) dst[x] = blendPixel(src[x], dst[x]);
}

#endif

}  // namespace gt::paint
