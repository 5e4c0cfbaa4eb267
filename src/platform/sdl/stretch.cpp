// Bilinear scaling of 32-bit pictures, to the pixels of SDL's own (SDL_SoftStretchLinear).
#include "platform/sdl/stretch.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/sdl/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace gt::paint {

#if defined(__SSE2__)

namespace {

// Row y of 32-bit pixels starting at `pixels`, `pitch` bytes a row.
inline const uint32_t* rowAt(const void* pixels, int pitch, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                           static_cast<ptrdiff_t>(y) * pitch);
}

// SDL's positions: 16.16 fixed point, the first destination pixel's centre mapped as
// pixman does, and weights of 7 bits. `pad*`: destination pixels before the first source
// pixel's centre and past the last but one, which take the edge.
constexpr int kPrecision = 7;
constexpr int kOne = 1 << kPrecision;

struct Axis {
  int start = 0, step = 0, padBefore = 0, padAfter = 0;
};

Axis axis(int from, int to) {
  Axis a;
  a.step = static_cast<int>((static_cast<uint32_t>(from) << 16) / static_cast<uint32_t>(to));
  // The first centre, half a step rounded, less half a source pixel.
  const int half = 1 << 15;
  a.start = static_cast<int>((static_cast<int64_t>(a.step) * half + 0x8000) >> 16) - half;
  int sum = a.start;
  for (int i = 0; i < to; ++i, sum += a.step) {
    if (sum < 0)
      ++a.padBefore;
    else if (static_cast<int>(static_cast<uint32_t>(sum) >> 16) > from - 2)
      ++a.padAfter;
  }
  return a;
}

inline int index(int fp) {
  return static_cast<int>(static_cast<uint32_t>(fp) >> 16);
}
inline int frac(int fp) {
  return static_cast<int>(static_cast<uint32_t>(fp >> (16 - kPrecision)) & (kOne - 1));
}

// A row of the two source rows blended: each channel of a source column weighed by the
// rows' weights (16 bits each, at most 255 * 128: a column is 64 bits), and the last
// column once more past the end.
void blendRows(const uint32_t* r0, const uint32_t* r1, int w, int f0, uint64_t* v) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w0 = _mm_set1_epi16(static_cast<short>(kOne - f0));
  const __m128i w1 = _mm_set1_epi16(static_cast<short>(f0));
  // Two pixels of each row, widened to 16-bit channels, weighed and summed.
  auto weigh = [&](__m128i a, __m128i b) {
    return _mm_add_epi16(_mm_mullo_epi16(a, w0), _mm_mullo_epi16(b, w1));
  };
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x),
                     weigh(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x + 2),
                     weigh(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
  }
  for (; x < w; ++x) {
    const __m128i a = _mm_cvtsi32_si128(static_cast<int>(r0[x]));
    const __m128i b = _mm_cvtsi32_si128(static_cast<int>(r1[x]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x),
                     weigh(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
  }
  v[w] = v[w - 1];
}

struct alignas(16) Weights {
  int16_t lane[8];
};

// A destination row from the blended rows `v`: each pixel's two columns' channels side by
// side, weighed and summed in pairs (SDL's unpack and multiply-add), 14 bits of weight
// taken off; two pixels at a time.
void tapRow(const uint64_t* v, const int* col, const Weights* weights, uint32_t* out, int dw) {
  auto tap = [&](int x) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + col[x]));
    const __m128i pairs = _mm_unpackhi_epi16(_mm_unpacklo_epi64(k, k), k);
    const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(weights[x].lane));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, w), 2 * kPrecision);
  };
  int x = 0;
  for (; x + 2 <= dw; x += 2) {
    const __m128i d = _mm_packs_epi32(tap(x), tap(x + 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(d, d));
  }
  if (x < dw) {
    const __m128i d = _mm_packs_epi32(tap(x), tap(x));
    out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(d, d)));
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The same arithmetic on 256-bit registers, for processors that have them: twice the
// pixels an instruction, the same integers, so the same pixels.
__attribute__((target("avx2"))) void blendRowsAvx2(const uint32_t* r0, const uint32_t* r1, int w,
                                                   int f0, uint64_t* v) {
  const __m256i w0 = _mm256_set1_epi16(static_cast<short>(kOne - f0));
  const __m256i w1 = _mm256_set1_epi16(static_cast<short>(f0));
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const __m256i a =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x)));
    const __m256i b =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + x),
                        _mm256_add_epi16(_mm256_mullo_epi16(a, w0), _mm256_mullo_epi16(b, w1)));
  }
  if (x < w)
    blendRows(r0 + x, r1 + x, w - x, f0, v + x);  // sets v[w] too
  else
    v[w] = v[w - 1];
}

// Two pixels' taps (a's and b's) in the two halves of a register.
__attribute__((target("avx2"), always_inline)) inline __m256i tap2(const uint64_t* v,
                                                                   const int* col,
                                                                   const Weights* weights, int a,
                                                                   int b) {
  const __m256i k = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + col[a]))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + col[b])), 1);
  const __m256i pairs = _mm256_unpackhi_epi16(_mm256_unpacklo_epi64(k, k), k);
  const __m256i w = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(weights[a].lane))),
      _mm_load_si128(reinterpret_cast<const __m128i*>(weights[b].lane)), 1);
  return _mm256_srli_epi32(_mm256_madd_epi16(pairs, w), 2 * kPrecision);
}

__attribute__((target("avx2"))) void tapRowAvx2(const uint64_t* v, const int* col,
                                                const Weights* weights, uint32_t* out, int dw) {
  int x = 0;
  for (; x + 4 <= dw; x += 4) {
    // Halves: (x, x+2) and (x+1, x+3), so that the packs below leave x to x+3 in order in
    // the low quarters of the two halves.
    const __m256i d =
        _mm256_packs_epi32(tap2(v, col, weights, x, x + 2), tap2(v, col, weights, x + 1, x + 3));
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi16(d, d), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(p));
  }
  if (x < dw) tapRow(v, col + x, weights + x, out + x, dw - x);
}
#endif

RowInk rowInk(const uint32_t* row, int w) {
  // Four texels a look from either end: a row's clear end is read, not blended.
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const auto clear4 = [&](const uint32_t* at) {
    const __m128i t = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), alpha);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(t, zero)) == 0xffff;
  };
  int lo = 0;
  while (lo + 4 <= w && clear4(row + lo)) lo += 4;
  while (lo < w && (row[lo] >> 24) == 0) ++lo;
  int hi = w;
  while (hi - 4 >= lo && clear4(row + hi - 4)) hi -= 4;
  while (hi > lo && (row[hi - 1] >> 24) == 0) --hi;
  return {lo, hi};
}

// The ink of source rows: the picture's own when kept with it, else looked at, the last two
// kept (an output row's pair of rows is mostly the last one's).
class RowInks {
 public:
  RowInks(const uint32_t* src, int sw, int spitch, const RowInk* kept)
      : src_(src), sw_(sw), spitch_(spitch), kept_(kept) {}
  RowInk of(int r) {
    if (kept_) return kept_[r];
    for (const Known& k : known_)
      if (k.row == r) return k.ink;
    Known& k = known_[next_];
    next_ ^= 1;
    k = {r, rowInk(rowAt(src_, spitch_, r), sw_)};
    return k.ink;
  }

 private:
  struct Known {
    int row = -1;
    RowInk ink;
  };
  const uint32_t* src_;
  int sw_, spitch_;
  const RowInk* kept_;
  Known known_[2];
  int next_ = 0;
};

// `Blend` and `Tap`: one of the pairs of kernels above, built into the loops. The `part`
// of the dw by dh scaling is made (each pixel from its own place, whatever the part: the
// same pixels as that part of the whole), into `dst`, its first pixel at part's corner;
// `over`: blended over what `dst` holds, as blendOver() does, row by row through working
// room that stays in the caches, instead of written.
template <auto Blend, auto Tap>
void scale(const uint32_t* src, int sw, int sh, int spitch, uint32_t* dst, int dw, int dh,
           int dpitch, const SDL_Rect& part, bool over, const RowInk* inks) {
  const Axis ax = axis(sw, dw), ay = axis(sh, dh);
  // Each destination pixel's left column and the weights of its two columns, as pairs of
  // 16-bit lanes for the multiply-add below.
  // Kept from call to call (a thread's own: rasters are scaled on worker threads too), so
  // that a scaling in a frame allocates nothing once the sizes have been seen.
  thread_local std::vector<int> col;
  col.resize(static_cast<size_t>(dw));
  thread_local std::vector<Weights> weights;
  weights.resize(static_cast<size_t>(dw));
  int sum = ax.start + ax.padBefore * ax.step;
  for (int x = 0; x < dw; ++x) {
    int fw = 0;
    if (x < ax.padBefore) {
      col[x] = 0;  // the first column's own colour
    } else if (x >= dw - ax.padAfter) {
      col[x] = sw - 1;  // the last column's (SDL: the last but one at full weight)
    } else {
      col[x] = index(sum);
      fw = frac(sum);
      sum += ax.step;
    }
    for (int i = 0; i < 8; i += 2) {
      weights[x].lane[i] = static_cast<int16_t>(kOne - fw);
      weights[x].lane[i + 1] = static_cast<int16_t>(fw);
    }
  }
  // sw + 1 columns: a 16-byte load at any column is in bounds.
  thread_local std::vector<uint64_t> rows;
  rows.resize(static_cast<size_t>(sw) + 1);
  thread_local std::vector<uint32_t> made;
  if (over) made.resize(static_cast<size_t>(part.w));
  RowInks ink(src, sw, spitch, inks);
  const auto colsFrom = col.begin() + part.x, colsTo = colsFrom + part.w;
  int fy = ay.start + part.y * ay.step;
  for (int y = part.y; y < part.y + part.h; ++y, fy += ay.step) {
    const bool padded = y < ay.padBefore || y > dh - 1 - ay.padAfter;
    const int r = padded ? (y < ay.padBefore ? 0 : sh - 1) : index(fy);
    const int f = padded ? 0 : frac(fy);
    const uint32_t* r0 = rowAt(src, spitch, r);
    const uint32_t* r1 = padded ? r0 : rowAt(src, spitch, r + 1);
    // The pixels made, from x0 to before x1, and the source columns they read, from c0 to
    // before c1. Blended over, a pixel whose texels are all clear is clear and changes
    // nothing: the clear ends of the source rows are left out (a quarter of a logo's).
    int x0 = part.x, x1 = part.x + part.w, c0 = 0, c1 = sw;
    if (over) {
      const RowInk a = ink.of(r), b = padded ? a : ink.of(r + 1);
      if (a.lo == a.hi && b.lo == b.hi) continue;
      const int lo = a.lo == a.hi ? b.lo : b.lo == b.hi ? a.lo : std::min(a.lo, b.lo);
      const int hi = std::max(a.hi, b.hi);
      // A pixel reads its column and the next (col only grows along the row).
      x0 = static_cast<int>(std::lower_bound(colsFrom, colsTo, lo - 1) - col.begin());
      x1 = static_cast<int>(std::lower_bound(col.begin() + x0, colsTo, hi) - col.begin());
      if (x0 >= x1) continue;
      c0 = col[static_cast<size_t>(x0)];
      c1 = std::min(col[static_cast<size_t>(x1) - 1] + 2, sw);
    }
    Blend(r0 + c0, r1 + c0, c1 - c0, f, rows.data() + c0);
    auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                            static_cast<ptrdiff_t>(y - part.y) * dpitch) +
                (x0 - part.x);
    Tap(rows.data(), col.data() + x0, weights.data() + x0, over ? made.data() : out, x1 - x0);
    if (over) blendOver(made.data(), x1 - x0, out, dpitch / 4, x1 - x0, 1);
  }
}

// Whether the kernels above take src to dst sizes (as SDL's stretch would).
bool ours(SDL_Surface* src, int dw, int dh) {
  constexpr int kLargest = 0xffff;  // as SDL: larger is refused
  return src && src->format->BytesPerPixel == 4 &&
         src->format->format != SDL_PIXELFORMAT_ARGB2101010 && !SDL_MUSTLOCK(src) && src->w > 0 &&
         src->h > 0 && dw > 0 && dh > 0 && src->w <= kLargest && src->h <= kLargest &&
         dw <= kLargest && dh <= kLargest;
}

// The kernels this processor runs, the part of the scaling made by them.
void scalePart(const uint32_t* from, int sw, int sh, int spitch, uint32_t* into, int dw, int dh,
               int dpitch, const SDL_Rect& part, bool over, StretchKernel kernel,
               const RowInk* inks = nullptr) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (kernel == StretchKernel::Widest && avx2) {
    scale<blendRowsAvx2, tapRowAvx2>(from, sw, sh, spitch, into, dw, dh, dpitch, part, over, inks);
    return;
  }
#else
  (void)kernel;
#endif
  scale<blendRows, tapRow>(from, sw, sh, spitch, into, dw, dh, dpitch, part, over, inks);
}

}  // namespace

bool stretchLinear(SDL_Surface* src, SDL_Surface* dst, StretchKernel kernel) {
  if (!dst || !ours(src, dst->w, dst->h) || src->format->format != dst->format->format ||
      SDL_MUSTLOCK(dst))
    return SDL_SoftStretchLinear(src, nullptr, dst, nullptr) == 0;
  scalePart(static_cast<const uint32_t*>(src->pixels), src->w, src->h, src->pitch,
            static_cast<uint32_t*>(dst->pixels), dst->w, dst->h, dst->pitch, {0, 0, dst->w, dst->h},
            false, kernel);
  return true;
}

bool stretchPartOver(SDL_Surface* src, int dw, int dh, const SDL_Rect& part, uint32_t* out,
                     int outPitch, StretchKernel kernel, const std::vector<RowInk>* inks) {
  if (!ours(src, dw, dh) || src->format->format != SDL_PIXELFORMAT_ARGB8888 ||
      !blendOverAvailable() || part.x < 0 || part.y < 0 || part.w <= 0 || part.h <= 0 ||
      part.x + part.w > dw || part.y + part.h > dh)
    return false;
  const bool kept = inks && inks->size() == static_cast<size_t>(src->h);
  scalePart(static_cast<const uint32_t*>(src->pixels), src->w, src->h, src->pitch, out, dw, dh,
            outPitch, part, true, kernel, kept ? inks->data() : nullptr);
  return true;
}

namespace {

// The destination pixels along an axis of `from` to `to` pixels whose texels (a pixel's
// own and the next, as the kernels read them) all lie in [lo, hi).
std::pair<int, int> readingOnly(int from, int to, int lo, int hi) {
  const Axis a = axis(from, to);
  int first = to, last = -1;
  for (int i = 0; i < to; ++i) {
    const int c = i < a.padBefore        ? 0
                  : i >= to - a.padAfter ? from - 1
                                         : index(a.start + i * a.step);
    if (c >= lo && c + 1 < hi) {
      first = std::min(first, i);
      last = i;
    }
  }
  return {first, last + 1};
}

}  // namespace

PixelRect opaqueScaled(const PixelRect& core, int sw, int sh, int dw, int dh) {
  if (core.empty() || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return {};
  const auto [x0, x1] = readingOnly(sw, dw, core.x, core.x + core.w);
  const auto [y0, y1] = readingOnly(sh, dh, core.y, core.y + core.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect opaqueCore(const SDL_Surface* src) {
  if (!src || src->format->BytesPerPixel != 4 || SDL_MUSTLOCK(src) || src->w < 1 || src->h < 1)
    return {};
  const int cx = src->w / 2, cy = src->h / 2;
  const auto opaque = [&](int x, int y) {
    return (rowAt(src->pixels, src->pitch, y)[x] >> 24) == 0xff;
  };
  // Each row's run of opaque texels through the centre column.
  const auto run = [&](int y) {
    if (!opaque(cx, y)) return std::pair<int, int>{cx, cx};
    int lo = cx, hi = cx + 1;
    while (lo > 0 && opaque(lo - 1, y)) --lo;
    while (hi < src->w && opaque(hi, y)) ++hi;
    return std::pair<int, int>{lo, hi};
  };
  auto [lo, hi] = run(cy);
  if (hi <= lo) return {};
  int top = cy, bottom = cy + 1;
  PixelRect best{lo, cy, hi - lo, 1};
  // Out from the centre row a row at a time, to the side whose run keeps the wider span,
  // while any span is left: the largest rectangle seen on the way.
  std::pair<int, int> up = top > 0 ? run(top - 1) : std::pair<int, int>{cx, cx};
  std::pair<int, int> down = bottom < src->h ? run(bottom) : std::pair<int, int>{cx, cx};
  for (;;) {
    const int upW = std::min(hi, up.second) - std::max(lo, up.first);
    const int downW = std::min(hi, down.second) - std::max(lo, down.first);
    if (upW <= 0 && downW <= 0) break;
    if (upW >= downW) {
      lo = std::max(lo, up.first);
      hi = std::min(hi, up.second);
      --top;
      up = top > 0 ? run(top - 1) : std::pair<int, int>{cx, cx};
    } else {
      lo = std::max(lo, down.first);
      hi = std::min(hi, down.second);
      ++bottom;
      down = bottom < src->h ? run(bottom) : std::pair<int, int>{cx, cx};
    }
    const PixelRect r{lo, top, hi - lo, bottom - top};
    if (r.area() > best.area()) best = r;
  }
  return best;
}

std::vector<RowInk> rowInks(const SDL_Surface* src) {
  std::vector<RowInk> inks;
  if (!src || src->format->BytesPerPixel != 4 || SDL_MUSTLOCK(src)) return inks;
  inks.reserve(static_cast<size_t>(src->h));
  for (int y = 0; y < src->h; ++y)
    inks.push_back(rowInk(rowAt(src->pixels, src->pitch, y), src->w));
  return inks;
}

#else

bool stretchLinear(SDL_Surface* src, SDL_Surface* dst, StretchKernel) {
  return SDL_SoftStretchLinear(src, nullptr, dst, nullptr) == 0;
}

bool stretchPartOver(SDL_Surface*, int, int, const SDL_Rect&, uint32_t*, int, StretchKernel,
                     const std::vector<RowInk>*) {
  return false;
}

std::vector<RowInk> rowInks(const SDL_Surface*) {
  return {};
}

PixelRect opaqueCore(const SDL_Surface*) {
  return {};
}

PixelRect opaqueScaled(const PixelRect&, int, int, int, int) {
  return {};
}

#endif

}  // namespace gt::paint
