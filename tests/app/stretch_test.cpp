// stretchLinear against SDL_SoftStretchLinear, pixel for pixel.
#include "platform/sdl/stretch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "app/pixel_compare.h"
#include "platform/sdl/blend.h"

namespace gt::paint {
namespace {

// Down and up, by a little (a pulse's steps) and by a lot, one pixel wide or high, a row
// of odd width, and a size kept; random pixels with every alpha, rows wider than the
// picture: the painter's rasters must be SDL's to the bit, as its own scaled copies are.
TEST(StretchLinear, GivesTheSamePixelsAsSdls) {
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{625, 335, 500, 268}, {404, 120, 381, 113}, {300, 200, 301, 199}, {64, 48, 200, 150},
               {7, 5, 3, 2},         {1, 1, 9, 4},         {1, 9, 5, 9},         {9, 1, 4, 3},
               {33, 17, 33, 17},     {2, 2, 1, 1},         {513, 3, 77, 61}};
  std::mt19937 random(99);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) +
                 "x" + std::to_string(c.dh));
    SDL_Surface* wide =
        SDL_CreateRGBSurfaceWithFormat(0, c.sw + 3, c.sh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(wide, nullptr);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < wide->w; ++x)
        static_cast<uint32_t*>(wide->pixels)[y * wide->pitch / 4 + x] = random();
    // The picture is the left part of each row: its pitch is wider than it.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(wide->pixels, c.sw, c.sh, 32, wide->pitch,
                                                          SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* bySdl =
        SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src && bySdl && ours);
    ASSERT_EQ(SDL_SoftStretchLinear(src, nullptr, bySdl, nullptr), 0) << SDL_GetError();
    // The processor's widest registers and SSE2 alike.
    for (StretchKernel k : {StretchKernel::Widest, StretchKernel::Sse2}) {
      SDL_FillRect(ours, nullptr, 0);
      ASSERT_TRUE(stretchLinear(src, ours, k));
      EXPECT_EQ(test::pixelsDiffer(bySdl, ours), "")
          << (k == StretchKernel::Sse2 ? "SSE2" : "widest");
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(wide);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(ours);
  }
}

TEST(StretchLinear, APartBlendedOverIsThatPartOfTheWholeBlendedOver) {
  // A pulsing logo is scaled straight onto the screen, a part at a time where a repair cuts
  // it: each part must be the same part of the whole scaling, blended over what was there.
  // Texels of every alpha, and pictures whose rows end in clear texels of any colour (the
  // clear ends are left out of the blending), some rows all clear, one a texel wide.
  struct Case {
    int sw, sh, dw, dh;
    SDL_Rect part;
  } cases[] = {{625, 335, 500, 268, {0, 0, 500, 268}}, {625, 335, 500, 268, {37, 11, 61, 90}},
               {625, 335, 500, 268, {499, 267, 1, 1}}, {404, 120, 381, 113, {3, 0, 378, 7}},
               {64, 48, 200, 150, {150, 100, 50, 50}}, {7, 5, 3, 2, {1, 1, 2, 1}},
               {513, 3, 77, 61, {0, 30, 77, 31}}};
  std::mt19937 random(7);
  for (const Case& c : cases)
    for (bool ragged : {false, true})
      for (StretchKernel k : {StretchKernel::Widest, StretchKernel::Sse2}) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " +
                     std::to_string(c.dw) + "x" + std::to_string(c.dh) + ", part at " +
                     std::to_string(c.part.x) + "," + std::to_string(c.part.y) +
                     (k == StretchKernel::Sse2 ? ", SSE2" : "") + (ragged ? ", clear ends" : ""));
        SDL_Surface* src =
            SDL_CreateRGBSurfaceWithFormat(0, c.sw, c.sh, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* whole =
            SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
        // What lies under the picture: one screen blended over whole, two part by part (the
        // rows' clear ends looked at as they come, and kept with the picture).
        SDL_Surface* under[3];
        for (SDL_Surface*& u : under)
          u = SDL_CreateRGBSurfaceWithFormat(0, c.dw + 5, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(src && whole && under[0] && under[1] && under[2]);
        for (int y = 0; y < c.sh; ++y) {
          // The row's ink: all of it, or a random stretch (a fifth of the rows: none, one a
          // single texel), clear texels keeping a random colour.
          int lo = 0, hi = c.sw;
          if (ragged) {
            const unsigned kind = random() % 5;
            lo = static_cast<int>(random() % static_cast<unsigned>(c.sw));
            hi = kind == 0 ? lo
                 : kind == 1
                     ? lo + 1
                     : lo + 1 + static_cast<int>(random() % static_cast<unsigned>(c.sw - lo));
          }
          for (int x = 0; x < c.sw; ++x) {
            const uint32_t v = random();
            static_cast<uint32_t*>(src->pixels)[y * src->pitch / 4 + x] =
                x >= lo && x < hi ? v : v & 0x00ffffffu;
          }
        }
        for (int y = 0; y < c.dh; ++y)
          for (int x = 0; x < c.dw + 5; ++x) {
            const uint32_t v = random() | 0xff000000u;
            for (SDL_Surface* u : under)
              static_cast<uint32_t*>(u->pixels)[y * u->pitch / 4 + x] = v;
          }
        ASSERT_TRUE(stretchLinear(src, whole, k));
        auto* at = [](SDL_Surface* s, int x, int y) {
          return static_cast<uint32_t*>(s->pixels) + y * s->pitch / 4 + x;
        }(under[0], c.part.x, c.part.y);
        blendOver(
            static_cast<const uint32_t*>(whole->pixels) + c.part.y * whole->pitch / 4 + c.part.x,
            whole->pitch / 4, at, under[0]->pitch / 4, c.part.w, c.part.h);
        const std::vector<RowInk> inks = rowInks(src);
        for (int kept : {0, 1}) {
          SDL_Surface* u = under[1 + kept];
          uint32_t* into = static_cast<uint32_t*>(u->pixels) + c.part.y * u->pitch / 4 + c.part.x;
          const bool made =
              stretchPartOver(src, c.dw, c.dh, c.part, into, u->pitch, k, kept ? &inks : nullptr);
          if (!blendOverAvailable()) {
            EXPECT_FALSE(made);
          } else {
            ASSERT_TRUE(made);
            EXPECT_EQ(test::pixelsDiffer(under[0], u), "")
                << (kept ? "ends kept" : "ends looked at");
          }
        }
        SDL_FreeSurface(src);
        SDL_FreeSurface(whole);
        for (SDL_Surface* u : under) SDL_FreeSurface(u);
      }
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  uint32_t out[16] = {};
  EXPECT_FALSE(stretchPartOver(src, 4, 4, {2, 2, 3, 3}, out, 16)) << "a part outside the scaling";
  SDL_FreeSurface(src);
}

TEST(StretchLinear, WhatTheOpaqueCoreScalesToDependsOnTheCoreAlone) {
  // A repair copies nothing under the pixels a pulsing logo's plate scales to: those must
  // be opaque and owe nothing to the texels around the plate, at any of the pulse's sizes.
  // Pictures: a plate in a margin, one opaque all over, one whose centre is clear; the
  // texels around the plate at random (never opaque), two pictures' worth.
  struct Case {
    const char* what;
    int w, h;
    PixelRect plate;  // opaque; empty: the centre texel is clear, and nothing is
  } cases[] = {{"a plate", 120, 66, {5, 20, 110, 40}},
               {"opaque all over", 40, 30, {0, 0, 40, 30}},
               {"a clear centre", 50, 50, {}}};
  const int sizes[][2] = {{100, 55}, {96, 53}, {130, 71}, {61, 33}, {120, 66}, {239, 131}};
  std::mt19937 random(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* pic[2];
    for (SDL_Surface*& p : pic)
      p = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(pic[0] && pic[1]);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const bool in = x >= c.plate.x && x < c.plate.x + c.plate.w && y >= c.plate.y &&
                        y < c.plate.y + c.plate.h;
        const uint32_t plate = random() | 0xff000000u;
        for (SDL_Surface* p : pic) {
          uint32_t v = in ? plate : random() & 0xfeffffffu;  // never opaque outside
          if (c.plate.empty() && x == c.w / 2 && y == c.h / 2) v &= 0x00ffffffu;
          static_cast<uint32_t*>(p->pixels)[y * p->pitch / 4 + x] = v;
        }
      }
    const PixelRect core = opaqueCore(pic[0]);
    if (c.plate.empty()) {
      EXPECT_TRUE(core.empty());
    } else {
      EXPECT_EQ(core, c.plate) << "the plate's rectangle, found from its centre";
    }
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
      const PixelRect hidden = opaqueScaled(core, c.w, c.h, size[0], size[1]);
      if (core.empty() || !blendOverAvailable()) {
        EXPECT_TRUE(hidden.empty());
        continue;
      }
      // Most of the plate's scaled box: all but the pixels its edges blend.
      const double sx = static_cast<double>(size[0]) / c.w, sy = static_cast<double>(size[1]) / c.h;
      EXPECT_GE(hidden.w, static_cast<int>(core.w * sx) - 3);
      EXPECT_GE(hidden.h, static_cast<int>(core.h * sy) - 3);
      SDL_Surface* out[2];
      for (int i = 0; i < 2; ++i) {
        out[i] = SDL_CreateRGBSurfaceWithFormat(0, size[0], size[1], 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(out[i] && stretchLinear(pic[i], out[i]));
      }
      for (int y = hidden.y; y < hidden.y + hidden.h; ++y)
        for (int x = hidden.x; x < hidden.x + hidden.w; ++x) {
          const uint32_t a =
              static_cast<const uint32_t*>(out[0]->pixels)[y * out[0]->pitch / 4 + x];
          const uint32_t b =
              static_cast<const uint32_t*>(out[1]->pixels)[y * out[1]->pitch / 4 + x];
          ASSERT_EQ(a >> 24, 0xffu) << "pixel " << x << "," << y << " is opaque";
          ASSERT_EQ(a, b) << "pixel " << x << "," << y << " owes nothing to what is around";
        }
      for (SDL_Surface* o : out) SDL_FreeSurface(o);
    }
    for (SDL_Surface* p : pic) SDL_FreeSurface(p);
  }
}

TEST(StretchLinear, LeavesPicturesItDoesNotTakeToSdl) {
  // Two formats: SDL refuses to scale between them, and so does stretchLinear.
  SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(stretchLinear(a, b));
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
}

}  // namespace
}  // namespace gt::paint
