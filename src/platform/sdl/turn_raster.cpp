// Turned rasters in software: texels moved for quarter turns, else a fixed-point bilinear.
#include "platform/sdl/turn_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace gt::paint {

namespace {

constexpr int64_t kOne = 1 << 16;  // texel coordinates in 16.16 fixed point

// x / 255 rounded, for x up to 65535.
constexpr uint32_t div255(uint32_t x) {
  return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// 255 / A in 10.22 fixed point for A, an alpha sum in 8.8, in [64 i, 64 i + 64): the
// colour sums are divided by a product, not a division. The table's steps are finer than
// a level of the opaque colours they give.
constexpr int kRecipShift = 22;
constexpr auto kRecip = [] {
  std::array<uint32_t, 1024> r{};
  for (uint64_t i = 0; i < r.size(); ++i)
    r[i] = static_cast<uint32_t>(((255ull << kRecipShift) + 32 * i + 16) / (64 * i + 32));
  return r;
}();

// The pixels x of [0, n) whose coordinate p + x * d (16.16) lies in (0, end), as [lo, hi).
std::pair<int, int> within(int64_t p, int64_t d, int64_t end, int n) {
  if (d < 0) p = end - p, d = -d;  // the same pixels, counted from the other end
  if (d == 0) return p > 0 && p < end ? std::pair{0, n} : std::pair{0, 0};
  const auto floorDiv = [](int64_t a, int64_t b) { return a / b - (a % b != 0 && a < 0); };
  const int64_t lo = -floorDiv(p - 1, d), hi = floorDiv(end - 1 - p, d) + 1;
  return {static_cast<int>(std::clamp<int64_t>(lo, 0, n)),
          static_cast<int>(std::clamp<int64_t>(hi, 0, n))};
}

}  // namespace

Turn turnOf(int w, int h, double angle, Vec2 pivot) {
  Turn t;
  const double rad = angle * (3.14159265358979323846 / 180.0);
  const double s = std::sin(rad), c = std::cos(rad);
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (const double x : {0.5, w - 0.5})
    for (const double y : {0.5, h - 0.5}) {
      const double dx = x - pivot.x, dy = y - pivot.y;
      const double tx = c * dx - s * dy + pivot.x, ty = s * dx + c * dy + pivot.y;
      minX = std::min(minX, tx), maxX = std::max(maxX, tx);
      minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    }
  t.box.x = static_cast<int>(std::floor(minX));
  t.box.y = static_cast<int>(std::floor(minY));
  t.box.w = static_cast<int>(std::ceil(maxX)) - t.box.x;
  t.box.h = static_cast<int>(std::ceil(maxY)) - t.box.y;
  t.cos = c;
  t.sin = s;
  const int q = static_cast<int>(angle / 90);
  if (q == angle / 90) {
    t.quarter = ((q % 4) + 4) % 4;
    t.box.w = t.quarter & 1 ? h : w;
    t.box.h = t.quarter & 1 ? w : h;
  }
  return t;
}

Ink inkOf(const uint32_t* texels, int pitch, int w, int h) {
  const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
  float halfW = 0, halfH = 0, reach2 = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = texels + static_cast<ptrdiff_t>(y) * pitch;
    int first = 0, last = w - 1;
    while (first < w && !(row[first] >> 24)) ++first;
    if (first == w) continue;
    while (!(row[last] >> 24)) --last;
    // The farthest corners of the row's first and last such texels.
    const float dx = std::max(cx - static_cast<float>(first), static_cast<float>(last + 1) - cx);
    const float dy = std::max(cy - static_cast<float>(y), static_cast<float>(y + 1) - cy);
    halfW = std::max(halfW, dx);
    halfH = std::max(halfH, dy);
    reach2 = std::max(reach2, dx * dx + dy * dy);
  }
  return {halfW, halfH, std::sqrt(reach2)};
}

void cutToReach(Turn& turn, Vec2 pivot, float reach) {
  const float r = reach + 1.5f;
  const int x0 = static_cast<int>(std::floor(pivot.x - r)),
            y0 = static_cast<int>(std::floor(pivot.y - r));
  turn.box = intersect(turn.box, {x0, y0, static_cast<int>(std::ceil(pivot.x + r)) - x0,
                                  static_cast<int>(std::ceil(pivot.y + r)) - y0});
}

// Any other turn works on the texels premultiplied once, tint and flips applied, with a
// transparent texel around them: every pixel whose texel coordinates lie in (-1, w) by
// (-1, h), worked out per row, reads its four texels without a test, and the rest of the
// row is transparent. Each texel holds its four channels a 16-bit lane apiece, so that one
// product per texel weighs all four by the 8-bit bilinear fractions (weights summing to
// 256: a lane stays below 65536).
void turnRaster(const uint32_t* from, int pitch, int w, int h, const Turn& turn, Vec2 pivot,
                int flip, const uint8_t tint[4], uint32_t* out, int outPitch,
                std::vector<uint64_t>& scratch) {
  const bool fx = flip & 1, fy = flip & 2;
  if (turn.quarter >= 0) {
    const auto texel = [&](int x, int y) {
      return from[(fy ? h - 1 - y : y) * pitch + (fx ? w - 1 - x : x)];
    };
    for (int y = 0; y < turn.box.h; ++y)
      for (int x = 0; x < turn.box.w; ++x) {
        int sx = 0, sy = 0;
        switch (turn.quarter) {  // clockwise quarter turns of the flipped picture
          case 0:
            sx = x, sy = y;
            break;
          case 1:
            sx = y, sy = h - 1 - x;
            break;
          case 2:
            sx = w - 1 - x, sy = h - 1 - y;
            break;
          default:
            sx = w - 1 - y, sy = x;
            break;
        }
        const uint32_t p = texel(sx, sy), a = p >> 24;
        out[y * outPitch + x] =
            a == 0 ? 0
                   : div255(a * tint[3]) << 24 | div255(((p >> 16) & 255) * tint[0]) << 16 |
                         div255(((p >> 8) & 255) * tint[1]) << 8 | div255((p & 255) * tint[2]);
      }
    return;
  }
  const int pw = w + 2;  // the premultiplied texels, lanes b, r, g, a from the lowest
  scratch.assign(static_cast<size_t>(pw) * (h + 2), 0);
  const uint32_t tr = 2u * tint[0], tg = 2u * tint[1], tb = 2u * tint[2], ta = tint[3];
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = from + (fy ? h - 1 - y : y) * pitch + (fx ? w - 1 : 0);
    const int step = fx ? -1 : 1;
    uint64_t* into = scratch.data() + static_cast<size_t>(y + 1) * pw + 1;
    for (int x = 0; x < w; ++x, row += step) {
      const uint32_t p = *row, a = p >> 24;
      if (a == 0) continue;
      // a * c * tint / 255², rounded
      const auto times = [&](int shift, uint32_t k) {
        return uint64_t{(a * ((p >> shift) & 255) * k + 65025) / 130050};
      };
      into[x] = times(0, tb) | times(16, tr) << 16 | times(8, tg) << 32 | uint64_t{a} << 48;
    }
  }
  const uint64_t* tex = scratch.data();
  const double c = turn.cos, s = turn.sin;
  const auto fixed = [](double v) { return static_cast<int64_t>(std::floor(v * kOne + 0.5)); };
  const int64_t du = fixed(c), dv = fixed(-s), endU = (w + 1) * kOne, endV = (h + 1) * kOne;
  for (int y = 0; y < turn.box.h; ++y) {
    const double py = turn.box.y + y + 0.5 - pivot.y, px = turn.box.x + 0.5 - pivot.x;
    // The texel coordinates (centres on whole numbers, one more for the transparent rim)
    // the row's first pixel centre comes from.
    const int64_t u0 = fixed(c * px + s * py + pivot.x + 0.5);
    const int64_t v0 = fixed(-s * px + c * py + pivot.y + 0.5);
    const auto [uLo, uHi] = within(u0, du, endU, turn.box.w);
    const auto [vLo, vHi] = within(v0, dv, endV, turn.box.w);
    const int lo = std::max(uLo, vLo), hi = std::max(lo, std::min(uHi, vHi));
    uint32_t* o = out + y * outPitch;
    std::fill(o, o + lo, 0u);
    std::fill(o + hi, o + turn.box.w, 0u);
    auto u = static_cast<int32_t>(u0 + lo * du), v = static_cast<int32_t>(v0 + lo * dv);
    for (int x = lo; x < hi; ++x, u += static_cast<int32_t>(du), v += static_cast<int32_t>(dv)) {
      const uint32_t ex = (u >> 8) & 255, ey = (v >> 8) & 255;
      const uint32_t w11 = (ex * ey + 128) >> 8, w01 = ex - w11, w10 = ey - w11;
      const uint32_t w00 = 256 - ex - ey + w11;
      const uint64_t* t = tex + static_cast<ptrdiff_t>(v >> 16) * pw + (u >> 16);
      const uint64_t sum = t[0] * w00 + t[1] * w01 + t[pw] * w10 + t[pw + 1] * w11;
      const auto alpha = static_cast<uint32_t>(sum >> 48);  // 8.8
      const uint32_t a = (alpha * ta + 32640) / 65280;
      if (a == 0) {
        o[x] = 0;
        continue;
      }
      if (alpha == 65280) {  // four opaque texels: the colour sums are the colours
        const uint64_t rgb = ((sum + 0x0080008000800080u) >> 8) & 0x00ff00ff00ff00ffu;
        o[x] = a << 24 | (static_cast<uint32_t>(rgb | rgb >> 24) & 0xffffffu);
        continue;
      }
      const uint64_t k = kRecip[alpha >> 6];
      const auto straight = [&](int shift) {
        return std::min<uint32_t>(
            255, static_cast<uint32_t>((((sum >> shift) & 0xffff) * k + (1 << (kRecipShift - 1))) >>
                                       kRecipShift));
      };
      o[x] = a << 24 | straight(16) << 16 | straight(32) << 8 | straight(0);
    }
  }
}

}  // namespace gt::paint
