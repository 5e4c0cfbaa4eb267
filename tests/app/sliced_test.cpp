// Sliced sprites: one raster for every length of a bar, and its ends round at every length.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/painter.h"

namespace gt {
namespace {

// A blue bar with round ends, 100 by 10 in its own units, as the game's bars (680 by 40).
const Sprite kBar{"test/bar.svg",
                  {},
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='10' "
                  "viewBox='0 0 100 10'><rect width='100' height='10' rx='5' ry='5' "
                  "fill='#0000ff'/></svg>",
                  true};
constexpr Border kRound{5, 5, 5, 5};  // the corner radius
constexpr Color kBackground{32 / 255.0f, 16 / 255.0f, 64 / 255.0f, 1};

// A painter on a 400 by 400 software canvas showing a 200 by 200 logical screen: every
// logical pixel is two output pixels, as on a high-density screen.
struct Canvas {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  std::unique_ptr<Painter> painter = std::make_unique<Painter>(renderer, nullptr, surface);
  ~Canvas() {
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  const uint8_t* at(int x, int y) const {
    return static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
  }
  bool background(int x, int y) const {
    const uint8_t* p = at(x, y);
    return std::abs(p[0] - 32) <= 6 && std::abs(p[1] - 16) <= 6 && std::abs(p[2] - 64) <= 6;
  }
  bool blue(int x, int y) const {
    const uint8_t* p = at(x, y);
    return p[0] < 10 && p[1] < 10 && p[2] > 245;
  }
  // Whether a block of pixels matches the same-sized block of another canvas at (ox, oy).
  bool sameBlock(int x, int y, int w, int h, const Canvas& other, int ox, int oy) const {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        for (int c = 0; c < 3; ++c)
          if (std::abs(at(x + i, y + j)[c] - other.at(ox + i, oy + j)[c]) > 2) return false;
    return true;
  }
};

// The bar from output column 70 on, `length` logical pixels long (negative: mirrored) and
// 13 high: 26 output rows, from 187 to 213, its ends 13 output pixels wide.
DrawList barList(float length, Border border) {
  DrawList l;
  l.width = l.height = 200;
  l.background = kBackground;
  DrawItem d;
  d.sprite = &kBar;
  d.center = {35 + std::abs(length) / 2, 100};
  d.size = {length, 13};
  d.border = border;
  l.items.push_back(d);
  return l;
}

TEST(SlicedSprite, ABarKeepsTheRoundEndsOfItsPictureAtEveryLength) {
  // The picture at its own proportions (260 by 26 output pixels), stretched nowhere.
  Canvas own;
  own.painter->draw(barList(130, {}));
  ASSERT_TRUE(own.blue(200, 200));
  struct Case {
    const char* what;
    float length;  // logical pixels
    Border border;
    bool round;  // its ends are those of the picture
  } cases[] = {
      {"long", 100, kRound, true},
      {"short", 40, kRound, true},
      {"just longer than its two ends", 14, kRound, true},
      {"mirrored", -40, kRound, true},
      {"shorter than its two ends: they shrink to fit", 8, kRound, false},
      {"stretched whole, as without a border: squashed ends", 100, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas bar;
    bar.painter->draw(barList(c.length, c.border));
    const int x0 = 70, x3 = 70 + static_cast<int>(2 * std::abs(c.length)), y0 = 187, y3 = 213;
    EXPECT_TRUE(bar.blue((x0 + x3) / 2, 200)) << "the middle is drawn";
    EXPECT_TRUE(bar.blue(x0 + 2, 200)) << "the bar reaches its left end";
    EXPECT_TRUE(bar.blue(x3 - 3, 200)) << "and its right end";
    for (auto [x, y] : {std::pair(x0, y0), std::pair(x3 - 1, y0), std::pair(x0, y3 - 1),
                        std::pair(x3 - 1, y3 - 1)})
      EXPECT_TRUE(bar.background(x, y)) << "the corner at " << x << "," << y << " is cut round";
    EXPECT_TRUE(bar.background(x3 + 1, 200)) << "nothing past the end";
    if (std::abs(c.length) < 13 || c.border.none()) {
      // Not the picture's own ends: they are squeezed, so the rows and columns of an end
      // no longer match those of the picture.
      if (c.border.none()) {
        EXPECT_FALSE(bar.sameBlock(x0, y0, 13, 26, own, 70, 187)) << "the fixture sees squashing";
      }
      continue;
    }
    EXPECT_TRUE(bar.sameBlock(x0, y0, 13, 26, own, 70, 187)) << "the left end";
    EXPECT_TRUE(bar.sameBlock(x3 - 13, y0, 13, 26, own, 330 - 13, 187)) << "the right end";
  }
}

TEST(SlicedSprite, ATurnedBarShowsNoSeamBetweenItsPieces) {
  // Turned copies of the pieces land on whole pixels each; the line along the bar's middle
  // must be blue from one end to the other, mirrored or not.
  for (const float length : {60.0f, -60.0f})
    for (const float angle : {30.0f, -60.0f, 90.0f}) {
      SCOPED_TRACE(std::to_string(length) + " turned " + std::to_string(angle));
      Canvas bar;
      DrawList l = barList(length, kRound);
      l.items[0].center = {100, 100};
      l.items[0].angle = angle;
      bar.painter->draw(l);
      const float turn = angle * 3.14159265f / 180;
      for (float t = -50; t <= 50; t += 0.5f) {  // output pixels along the bar, ends left out
        const int x = static_cast<int>(std::lround(200 + t * std::cos(turn)));
        const int y = static_cast<int>(std::lround(200 - t * std::sin(turn)));
        ASSERT_TRUE(bar.blue(x, y)) << "at " << x << "," << y;
      }
    }
}

TEST(SlicedSprite, SdlsLinearStretchOfRowsOfOneColourGivesTheRowsBack) {
  // What a bar's middle is drawn on: its pieces' rows, each of one colour, are written out
  // at the length drawn and copied plainly, instead of stretched by SDL. The two must give
  // the same pixels, squeezed or stretched, translucent or not, tinted or not.
  constexpr int kTexels = 300, kRows = 9;
  SDL_Surface* canvas[2];
  SDL_Renderer* renderer[2];
  for (int i = 0; i < 2; ++i) {
    canvas[i] = SDL_CreateRGBSurfaceWithFormat(0, 520, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer[i] = SDL_CreateSoftwareRenderer(canvas[i]);
  }
  SDL_Texture* rows = SDL_CreateTexture(renderer[0], SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, kTexels, kRows);
  const auto colour = [](int y) {
    return static_cast<Uint32>((40 + 27 * y) << 24 | (200 - 20 * y) << 16 | (13 * y) << 8 | 250);
  };
  void* px = nullptr;
  int pitch = 0;
  ASSERT_EQ(SDL_LockTexture(rows, nullptr, &px, &pitch), 0);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kTexels; ++x) static_cast<Uint32*>(px)[y * pitch / 4 + x] = colour(y);
  SDL_UnlockTexture(rows);
  SDL_SetTextureScaleMode(rows, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(rows, SDL_BLENDMODE_BLEND);
  for (const int length : {1, 13, 30, 299, 300, 301, 517})
    for (const Uint8 tint : {255, 128}) {
      SCOPED_TRACE(std::to_string(length) + " long, tint " + std::to_string(tint));
      SDL_Texture* written = SDL_CreateTexture(renderer[1], SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STREAMING, length, kRows);
      ASSERT_EQ(SDL_LockTexture(written, nullptr, &px, &pitch), 0);
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < length; ++x) static_cast<Uint32*>(px)[y * pitch / 4 + x] = colour(y);
      SDL_UnlockTexture(written);
      SDL_SetTextureBlendMode(written, SDL_BLENDMODE_BLEND);
      SDL_Texture* from[2] = {rows, written};
      for (int i = 0; i < 2; ++i) {
        SDL_SetTextureColorMod(from[i], 255, tint, 255);
        SDL_SetTextureAlphaMod(from[i], tint);
        SDL_SetRenderDrawColor(renderer[i], 30, 15, 56, 255);
        SDL_RenderClear(renderer[i]);
        const SDL_Rect dst{2, 5, length, kRows};
        SDL_RenderCopy(renderer[i], from[i], nullptr, &dst);
        SDL_RenderFlush(renderer[i]);
      }
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 520; ++x) {
          const auto at = [&](int i) {
            return static_cast<const Uint32*>(canvas[i]->pixels)[y * canvas[i]->pitch / 4 + x];
          };
          ASSERT_EQ(at(0), at(1)) << "pixel " << x << "," << y;
        }
      EXPECT_NE(static_cast<const Uint32*>(canvas[0]->pixels)[5 * canvas[0]->pitch / 4 + 2],
                0xff1e0f38u)
          << "drawn over the background";
      SDL_DestroyTexture(written);
    }
  SDL_DestroyTexture(rows);
  for (int i = 0; i < 2; ++i) {
    SDL_DestroyRenderer(renderer[i]);
    SDL_FreeSurface(canvas[i]);
  }
}

TEST(SlicedSprite, ABarDrawnAtManyLengthsIsRasterisedOnce) {
  struct Case {
    const char* what;
    Border border;
    bool once;
  } cases[] = {{"sliced", kRound, true}, {"stretched whole", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas;
    for (float length = 1; length < 200; length += 3)
      canvas.painter->draw(barList(length, c.border));
    const Painter::Stats s = canvas.painter->stats();
    if (c.once) {
      EXPECT_EQ(s.rasterised, 1u) << "one raster for every length";
      EXPECT_EQ(s.spriteTextures, 1u);
    } else {
      EXPECT_GT(s.rasterised, 10u) << "a raster for every few lengths";
    }
  }
  // Another thickness is another raster: the ends are drawn at the bar's height.
  Canvas canvas;
  canvas.painter->draw(barList(60, kRound));
  DrawList thicker = barList(60, kRound);
  thicker.items[0].size.y = 20;
  canvas.painter->draw(thicker);
  EXPECT_EQ(canvas.painter->stats().rasterised, 2u);
}

}  // namespace
}  // namespace gt
