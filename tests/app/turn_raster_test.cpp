// turnRaster against the same alpha-weighted bilinear worked out in real numbers.
#include "platform/sdl/turn_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace gt::paint {
namespace {

constexpr uint32_t kUntouched = 0xdeadbeefu;  // what `out` holds where nothing was written

// A w by h ARGB picture, `pitch` texels a row (wider than it, so that a row read with the
// picture's width instead of its pitch shows).
struct Picture {
  const char* name;
  int w, h;
  std::vector<uint32_t> texels;
  int pitch() const { return w + 5; }
};

// Four opaque quarters: red, green, blue, yellow.
Picture quarters() {
  Picture p{"quarters", 20, 12, {}};
  p.texels.assign(static_cast<size_t>(p.pitch()) * p.h, kUntouched);
  const uint32_t colours[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u};
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      p.texels[y * p.pitch() + x] = colours[(x < p.w / 2 ? 0 : 1) + (y < p.h / 2 ? 0 : 2)];
  return p;
}

// Colours and alphas that change from texel to texel inside a rim of transparent white,
// whose colour must never show.
Picture rimmed() {
  Picture p{"rimmed", 13, 9, {}};
  p.texels.assign(static_cast<size_t>(p.pitch()) * p.h, kUntouched);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const bool rim = x < 2 || y < 1 || x >= p.w - 2 || y >= p.h - 1;
      const uint32_t a = rim ? 0 : 40 + (x * 53 + y * 31) % 216;
      const uint32_t r = rim ? 255 : (x * 40) % 256, g = rim ? 255 : (y * 70) % 256;
      const uint32_t b = rim ? 255 : ((x + y) * 25) % 256;
      p.texels[y * p.pitch() + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return p;
}

// A soft round glow in the middle of a larger clear square: alpha falls from the centre to
// nothing at a radius of 7 texels.
Picture glow() {
  Picture p{"glow", 24, 24, {}};
  p.texels.assign(static_cast<size_t>(p.pitch()) * p.h, kUntouched);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const double d = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
      const auto a = static_cast<uint32_t>(std::max(0.0, 255 * (1 - d / 7)));
      p.texels[y * p.pitch() + x] = a << 24 | 0xfff0b0u;
    }
  return p;
}

// One pixel in real numbers: alpha 0..255 after the tint, the straight tinted colours,
// and the alpha before the tint (how well the colours are known).
struct Exact {
  double a = 0, untinted = 0;
  std::array<double, 3> rgb{};  // red, green, blue
  bool outside = true;          // its texel coordinates lie past the picture's rim
};

Exact reference(const Picture& p, const Turn& t, Vec2 pivot, int flip, const uint8_t tint[4], int x,
                int y) {
  const double px = t.box.x + x + 0.5 - pivot.x, py = t.box.y + y + 0.5 - pivot.y;
  double u = t.cos * px + t.sin * py + pivot.x - 0.5;
  double v = -t.sin * px + t.cos * py + pivot.y - 0.5;
  if (flip & 1) u = p.w - 1 - u;
  if (flip & 2) v = p.h - 1 - v;
  Exact e;
  if (!(u > -1 && v > -1 && u < p.w && v < p.h)) return e;
  e.outside = false;
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  double sums[4] = {};  // a, a * r, a * g, a * b
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int tx = x0 + i, ty = y0 + j;
      if (tx < 0 || ty < 0 || tx >= p.w || ty >= p.h) continue;  // transparent
      const uint32_t texel = p.texels[ty * p.pitch() + tx];
      const double wt = (i ? u - x0 : 1 - (u - x0)) * (j ? v - y0 : 1 - (v - y0));
      const double a = wt * static_cast<double>(texel >> 24);
      sums[0] += a;
      for (int k = 0; k < 3; ++k) sums[k + 1] += a * ((texel >> (16 - 8 * k)) & 255);
    }
  e.untinted = sums[0];
  e.a = sums[0] * tint[3] / 255;
  for (int k = 0; k < 3; ++k) e.rgb[k] = sums[0] > 0 ? sums[k + 1] / sums[0] * tint[k] / 255 : 0;
  return e;
}

// "" or the first pixel of `out` off the reference by more than `tol` levels: in alpha, in
// the colour it lays over black (colour times alpha) and, where at least half the texels'
// alpha is there, in its straight colour (tol 0: the reference rounded, exactly). Pixels
// whose texel coordinates lie outside are 0, and nothing is written past a row.
std::string compare(const Picture& p, const Turn& t, Vec2 pivot, int flip, const uint8_t tint[4],
                    const std::vector<uint32_t>& out, int outPitch, int tol) {
  for (int y = 0; y < t.box.h; ++y)
    for (int x = 0; x < outPitch; ++x) {
      const uint32_t got = out[y * outPitch + x];
      const std::string at = "pixel " + std::to_string(x) + "," + std::to_string(y);
      if (x >= t.box.w) {
        if (got != kUntouched) return at + ": written past the row";
        continue;
      }
      const Exact e = reference(p, t, pivot, flip, tint, x, y);
      if (e.outside) {
        if (got != 0) return at + ": not transparent past the rim";
        continue;
      }
      if (tol == 0) {  // the tinted texel, rounded
        const auto level = [](double v) { return static_cast<uint32_t>(std::lround(v)); };
        const uint32_t want = level(e.a) == 0 ? 0
                                              : level(e.a) << 24 | level(e.rgb[0]) << 16 |
                                                    level(e.rgb[1]) << 8 | level(e.rgb[2]);
        if (got != want) return at + ": not the tinted texel";
        continue;
      }
      const double a = got >> 24;
      if (std::abs(a - std::round(e.a)) > tol) return at + ": alpha";
      for (int k = 0; k < 3; ++k) {
        const double c = (got >> (16 - 8 * k)) & 255;
        if (std::abs(c * a / 255 - e.rgb[k] * e.a / 255) > tol) return at + ": over black";
        if (e.untinted >= 128 && std::abs(c - e.rgb[k]) > tol) return at + ": colour";
      }
    }
  return {};
}

// Turned, flipped and tinted, each picture's raster is within two levels of the exact
// one everywhere; a whole number of quarter turns gives the tinted texels exactly. One
// working room serves every case, from a larger picture to a smaller one and back.
TEST(TurnRaster, MatchesTheAlphaWeightedBilinearInRealNumbers) {
  struct Case {
    double angle;
    int flip;
    std::array<uint8_t, 4> tint;
  } cases[] = {
      {45, 0, {255, 255, 255, 255}},   {-30, 0, {255, 255, 255, 255}},
      {17.5, 1, {128, 255, 191, 230}}, {-61, 2, {255, 204, 77, 128}},
      {133, 3, {255, 255, 255, 255}},  {30, 1, {64, 128, 255, 255}},
      {90, 0, {255, 255, 255, 255}},   {180, 0, {128, 255, 191, 230}},
      {-90, 2, {255, 204, 77, 128}},   {270, 3, {255, 255, 255, 255}},
  };
  std::vector<uint64_t> scratch;
  for (const Picture& p : {quarters(), rimmed()})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ", angle " + std::to_string(c.angle) + ", flip " +
                   std::to_string(c.flip) + ", tint " + std::to_string(c.tint[0]) + " " +
                   std::to_string(c.tint[3]));
      // At the picture's centre a quarter turn takes texel centres to pixel centres.
      const Vec2 pivot{p.w / 2.0f, p.h / 2.0f};
      const Turn t = turnOf(p.w, p.h, c.angle, pivot);
      const int outPitch = t.box.w + 3;
      std::vector<uint32_t> out(static_cast<size_t>(outPitch) * t.box.h, kUntouched);
      turnRaster(p.texels.data(), p.pitch(), p.w, p.h, t, pivot, c.flip, c.tint.data(), out.data(),
                 outPitch, scratch);
      EXPECT_EQ(compare(p, t, pivot, c.flip, c.tint.data(), out, outPitch, t.quarter >= 0 ? 0 : 2),
                "");
    }
}

// The ink of each picture, and a turn cut to its reach: every pixel cut off is one the
// whole turn leaves clear, and those kept are as near the exact turn as the whole turn's
// are, whatever the angle, flip and tint.
TEST(TurnRaster, ACutToTheInksReachLosesOnlyClearPixels) {
  struct Known {
    Picture p;
    Ink ink;
  } known[] = {
      {quarters(), {10, 6, std::hypot(10.0f, 6.0f)}},
      {rimmed(), {4.5f, 3.5f, std::hypot(4.5f, 3.5f)}},  // texels 2..10 by 1..7 of 13 by 9
      {glow(), {7, 7, std::hypot(7.0f, 3.0f)}},          // its rows reach 7 out, 3 from the middle
  };
  const std::array<uint8_t, 4> tints[] = {{255, 255, 255, 255}, {128, 255, 191, 230}};
  std::vector<uint64_t> scratch;
  for (const Known& k : known) {
    const Picture& p = k.p;
    const Ink ink = inkOf(p.texels.data(), p.pitch(), p.w, p.h);
    EXPECT_FLOAT_EQ(ink.halfW, k.ink.halfW) << p.name;
    EXPECT_FLOAT_EQ(ink.halfH, k.ink.halfH) << p.name;
    EXPECT_NEAR(ink.reach, k.ink.reach, 0.01) << p.name;
    const Vec2 pivot{p.w / 2.0f, p.h / 2.0f};
    for (const double angle : {17.5, 45.0, -61.0, 133.0, 166.0})
      for (const int flip : {0, 3})
        for (const auto& tint : tints) {
          SCOPED_TRACE(std::string(p.name) + ", angle " + std::to_string(angle));
          const Turn whole = turnOf(p.w, p.h, angle, pivot);
          Turn cut = whole;
          cutToReach(cut, pivot, ink.reach);
          ASSERT_FALSE(cut.box.empty());
          const auto turned = [&](const Turn& t) {
            std::vector<uint32_t> out(static_cast<size_t>(t.box.w) * t.box.h, kUntouched);
            turnRaster(p.texels.data(), p.pitch(), p.w, p.h, t, pivot, flip, tint.data(),
                       out.data(), t.box.w, scratch);
            return out;
          };
          const std::vector<uint32_t> a = turned(whole), b = turned(cut);
          int lit = 0;
          for (int y = 0; y < whole.box.h; ++y)
            for (int x = 0; x < whole.box.w; ++x) {
              const uint32_t px = a[y * whole.box.w + x];
              lit += px != 0;
              const int cx = whole.box.x + x - cut.box.x, cy = whole.box.y + y - cut.box.y;
              if (cx < 0 || cy < 0 || cx >= cut.box.w || cy >= cut.box.h) {
                ASSERT_EQ(px, 0u) << "pixel " << x << "," << y << " cut off";
              }
            }
          EXPECT_GT(lit, 20);
          EXPECT_EQ(compare(p, cut, pivot, flip, tint.data(), b, cut.box.w, 2), "");
          if (p.name == std::string("glow")) {
            EXPECT_LT(cut.box.w * cut.box.h, whole.box.w * whole.box.h * 3 / 4)
                << "the glow's turn is its circle's box";
          }
        }
  }
  const Picture clear{"clear", 8, 8, std::vector<uint32_t>(13 * 8, 0)};
  EXPECT_FLOAT_EQ(inkOf(clear.texels.data(), clear.pitch(), 8, 8).reach, 0) << "nothing inked";
}

}  // namespace
}  // namespace gt::paint
