// blendOver against SDL's own blit of a straight-alpha ARGB8888 picture.
#include "platform/sdl/blend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/pixel_compare.h"

namespace gt::paint {
namespace {

// Every alpha from 0 to 255 in each run of pixels, over colours drawn at random, in rows
// of widths that leave every remainder of four (and a stride wider than the row): the
// painter's blend must give SDL's pixels exactly, onto a picture with alpha and onto a
// window's (no alpha), or a frame it draws would not equal one SDL drew.
TEST(BlendOver, GivesTheSamePixelsAsSdlsBlit) {
  std::mt19937 random(12345);
  for (const Uint32 into : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888})
    for (int w : {1, 2, 3, 4, 5, 7, 8, 13, 64}) {
      SCOPED_TRACE(std::string(SDL_GetPixelFormatName(into)) + ", rows of " + std::to_string(w));
      const int h = 256 * 3 / w + 1;  // at least every alpha three times
      SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w + 3, h, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Surface* bySdl = SDL_CreateRGBSurfaceWithFormat(0, w + 5, h, 32, into);
      SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, w + 5, h, 32, into);
      ASSERT_TRUE(src && bySdl && ours);
      int n = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < src->w; ++x, ++n) {
          const uint32_t alpha = static_cast<uint32_t>(n % 256);
          static_cast<uint32_t*>(src->pixels)[y * src->pitch / 4 + x] =
              (alpha << 24) | (random() & 0xffffffu);
        }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < bySdl->w; ++x) {
          const uint32_t d = random();
          static_cast<uint32_t*>(bySdl->pixels)[y * bySdl->pitch / 4 + x] = d;
          static_cast<uint32_t*>(ours->pixels)[y * ours->pitch / 4 + x] = d;
        }
      SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
      SDL_Rect from{1, 0, w, h}, at{2, 0, w, h};
      ASSERT_EQ(SDL_BlitSurface(src, &from, bySdl, &at), 0);
      blendOver(static_cast<const uint32_t*>(src->pixels) + 1, src->pitch / 4,
                static_cast<uint32_t*>(ours->pixels) + 2, ours->pitch / 4, w, h);
      // A window's pixels have no alpha: what SDL leaves in that byte is not shown.
      const uint32_t shown = into == SDL_PIXELFORMAT_RGB888 ? 0xffffffu : 0xffffffffu;
      EXPECT_EQ(test::pixelsDiffer(bySdl, ours, shown), "");
      SDL_FreeSurface(src);
      SDL_FreeSurface(bySdl);
      SDL_FreeSurface(ours);
    }
}

}  // namespace
}  // namespace gt::paint
