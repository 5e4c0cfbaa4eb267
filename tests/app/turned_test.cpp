// Turned copies on the software renderer: drawn from kept turned rasters that look like SDL's own.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/painter.h"

namespace gt {
namespace {

constexpr Uint32 kBackground = 0xff201040u;  // ARGB, as the list's background below

// A picture of four opaque quarters (red, green, blue, yellow) as a PNG sprite, drawn at
// its own size: the painter copies the same texels SDL is handed here.
class TurnedTest : public ::testing::Test {
 protected:
  static constexpr int kW = 40, kH = 24;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* art = nullptr;
  Sprite picture;

  void SetUp() override {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    art = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(art, nullptr);
    const Uint32 quarters[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffff00u};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        static_cast<Uint32*>(art->pixels)[y * art->pitch / 4 + x] =
            quarters[(x < kW / 2 ? 0 : 1) + (y < kH / 2 ? 0 : 2)];
    picture = pngOf(art, "test/quarters.png");
  }
  static Sprite pngOf(SDL_Surface* s, const char* path) {
    std::vector<char> png(64 * 1024);
    SDL_RWops* rw = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    EXPECT_EQ(IMG_SavePNG_RW(s, rw, 0), 0);
    png.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    return {path, {}, std::string(png.begin(), png.end()), false};
  }
  void TearDown() override {
    SDL_FreeSurface(art);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }

  // 200 by 200 logical on the 400 by 400 output: the picture at its own size is 20 by 12.
  DrawList frame(Vec2 centre, float angle, Vec2 sign, Color tint) const {
    DrawList l;
    l.width = l.height = 200;
    l.background = {32 / 255.0f, 16 / 255.0f, 64 / 255.0f, 1};
    DrawItem d;
    d.sprite = &picture;
    d.center = centre;
    d.size = {sign.x * kW / 2.0f, sign.y * kH / 2.0f};
    d.angle = angle;
    d.color = tint;
    l.items.push_back(d);
    return l;
  }
  std::vector<Uint32> pixels() const {
    SDL_RenderFlush(renderer);
    std::vector<Uint32> px(static_cast<size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x)
        px[static_cast<size_t>(y) * surface->w + x] =
            static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] | 0xff000000u;
    return px;
  }
  // SDL's own turned copy of the picture, as the painter asked for it before; flipped, the
  // picture is mirrored first (SDL's flipped turned copy reads its texels one aside).
  std::vector<Uint32> sdls(Vec2 centre, float angle, int flip, Color tint) {
    SDL_Surface* mirrored = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_NE(mirrored, nullptr);
    if (!mirrored) return {};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        static_cast<Uint32*>(mirrored->pixels)[y * mirrored->pitch / 4 + x] =
            static_cast<const Uint32*>(
                art->pixels)[(flip & SDL_FLIP_VERTICAL ? kH - 1 - y : y) * art->pitch / 4 +
                             (flip & SDL_FLIP_HORIZONTAL ? kW - 1 - x : x)];
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, mirrored);
    SDL_FreeSurface(mirrored);
    EXPECT_NE(t, nullptr);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const auto byte = [](float v) { return static_cast<Uint8>(v * 255.0f + 0.5f); };
    SDL_SetTextureColorMod(t, byte(tint.r), byte(tint.g), byte(tint.b));
    SDL_SetTextureAlphaMod(t, byte(tint.a));
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 32, 16, 64, 255);
    SDL_RenderClear(renderer);
    const SDL_FRect d{2 * centre.x - kW / 2.0f, 2 * centre.y - kH / 2.0f, kW, kH};
    const SDL_FPoint pivot{kW / 2.0f, kH / 2.0f};
    SDL_RenderCopyExF(renderer, t, nullptr, &d, -angle, &pivot, SDL_FLIP_NONE);
    std::vector<Uint32> px = pixels();
    SDL_DestroyTexture(t);
    return px;
  }
};

int channelGap(Uint32 a, Uint32 b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 255) -
                                   static_cast<int>((b >> shift) & 255)));
  return most;
}

struct Covered {
  int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Covered coveredBy(const std::vector<Uint32>& px, int w) {
  Covered c;
  for (size_t i = 0; i < px.size(); ++i)
    if (px[i] != kBackground) {
      const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
      ++c.count;
      c.x0 = std::min(c.x0, x), c.y0 = std::min(c.y0, y);
      c.x1 = std::max(c.x1, x), c.y1 = std::max(c.y1, y);
    }
  return c;
}

// Every pixel well inside SDL's picture (its 5 by 5 neighbourhood covered) is within `tol`
// on every channel in ours; "" or the first that is not.
std::string alike(const std::vector<Uint32>& ours, const std::vector<Uint32>& theirs, int w,
                  int tol) {
  const int h = static_cast<int>(theirs.size()) / w;
  const auto at = [&](const std::vector<Uint32>& px, int x, int y) {
    return px[static_cast<size_t>(y) * w + x];
  };
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      bool inside = true;
      for (int j = -2; j <= 2 && inside; ++j)
        for (int i = -2; i <= 2 && inside; ++i) inside = at(theirs, x + i, y + j) != kBackground;
      if (!inside) continue;
      if (channelGap(at(ours, x, y), at(theirs, x, y)) > tol)
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
  return {};
}

// Drawn from a turned raster, a turned and tinted picture covers the place SDL's own
// turned copy covers, with its colours; flipped, it is the mirrored picture turned.
TEST_F(TurnedTest, ATurnedTintedPictureLooksLikeSDLsOwnTurnedCopy) {
  struct Case {
    float angle;
    int flip;
  } cases[] = {
      {45, 0}, {90, 0}, {180, 0}, {-30, 0}, {-90, SDL_FLIP_VERTICAL}, {30, SDL_FLIP_HORIZONTAL}};
  const Vec2 centre{100.3f, 99.6f};
  for (const Color tint : {Color{1, 1, 1, 1}, Color{0.5f, 1, 0.75f, 0.9f}})
    for (const Case& c : cases) {
      SCOPED_TRACE("angle " + std::to_string(c.angle) + ", flip " + std::to_string(c.flip) +
                   ", alpha " + std::to_string(tint.a));
      Painter painter(renderer, nullptr, surface);
      const Vec2 sign{c.flip & SDL_FLIP_HORIZONTAL ? -1.0f : 1.0f,
                      c.flip & SDL_FLIP_VERTICAL ? -1.0f : 1.0f};
      painter.draw(frame(centre, c.angle, sign, tint));
      const std::vector<Uint32> ours = pixels();
      EXPECT_EQ(painter.stats().turnedMade, 1u) << "drawn from a turned raster";
      const std::vector<Uint32> theirs = sdls(centre, c.angle, c.flip, tint);
      EXPECT_EQ(alike(ours, theirs, surface->w, 8), "");
      const Covered a = coveredBy(ours, surface->w), b = coveredBy(theirs, surface->w);
      EXPECT_LE(std::abs(a.x0 - b.x0), 1);
      EXPECT_LE(std::abs(a.y0 - b.y0), 1);
      EXPECT_LE(std::abs(a.x1 - b.x1), 1);
      EXPECT_LE(std::abs(a.y1 - b.y1), 1);
      // Ours fades over the rim's pixel, which SDL leaves out: at most a ring more.
      EXPECT_GE(a.count, b.count - kW);
      EXPECT_LE(a.count, b.count + 2 * (kW + kH) + 8);
    }
}

// An upright tinted copy (the hint's pulse, a coloured text) is made once into a tinted
// raster and copied with plain blending after, looking like SDL's own tinted copy; an
// untinted one is SDL's plain copy.
TEST_F(TurnedTest, AnUprightTintedPictureIsCopiedFromAKeptTintedRaster) {
  struct Case {
    const char* what;
    Color tint;
    int flip;
  } cases[] = {
      {"colour and alpha", {0.5f, 1, 0.75f, 0.9f}, 0},
      {"alpha alone", {1, 1, 1, 0.45f}, 0},
      {"colour alone", {1, 0.25f, 0.5f, 1}, 0},
      {"mirrored", {0.5f, 1, 0.75f, 0.9f}, SDL_FLIP_HORIZONTAL},
      {"no tint", {1, 1, 1, 1}, 0},
  };
  const Vec2 centre{100.3f, 99.6f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Painter painter(renderer, nullptr, surface);
    const DrawList l = frame(centre, 0, {c.flip ? -1.0f : 1.0f, 1}, c.tint);
    painter.draw(l);
    painter.draw(l);
    const std::vector<Uint32> ours = pixels();
    const bool tinted = c.tint.r < 1 || c.tint.g < 1 || c.tint.b < 1 || c.tint.a < 1;
    EXPECT_EQ(painter.stats().turnedMade, tinted ? 1u : 0u);
    EXPECT_EQ(painter.stats().turnedReused, tinted ? 1u : 0u) << "the second frame's copy";
    const std::vector<Uint32> theirs = sdls(centre, 0, c.flip, c.tint);
    EXPECT_EQ(alike(ours, theirs, surface->w, 2), "") << "only the rounding differs";
    const Covered a = coveredBy(ours, surface->w), b = coveredBy(theirs, surface->w);
    EXPECT_EQ(a.count, b.count) << "the same pixels covered";
    EXPECT_EQ(a.x0, b.x0);
    EXPECT_EQ(a.y0, b.y0);
  }
}

// A turned raster is made once and copied again while the item stays as it is; a new
// tint, angle, flip or size makes another, with the pixels a fresh painter draws.
TEST_F(TurnedTest, AKeptTurnedRasterIsReusedOnlyForTheSameTurnAndTint) {
  struct Case {
    const char* what;
    std::function<void(DrawItem&)> change;
  } cases[] = {
      {"a new tint",
       [](DrawItem& d) {
         d.color = {1, 0.5f, 0.5f, 0.95f};
       }},
      {"a new alpha", [](DrawItem& d) { d.color.a = 0.5f; }},
      {"a new angle", [](DrawItem& d) { d.angle += 7; }},
      {"a flip", [](DrawItem& d) { d.size.x = -d.size.x; }},
      {"another size", [](DrawItem& d) { d.size = d.size * 1.5f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Painter painter(renderer, nullptr, surface);
    DrawList l = frame({90, 110}, 33, {1, 1}, {1, 1, 1, 0.95f});
    painter.draw(l);
    const std::vector<Uint32> first = pixels();
    painter.draw(l);
    EXPECT_EQ(painter.stats().turnedMade, 1u);
    EXPECT_EQ(painter.stats().turnedReused, 1u) << "the second frame copies the kept one";
    EXPECT_EQ(painter.stats().turnedRasters, 1u);
    EXPECT_GT(painter.stats().turnedBytes, static_cast<size_t>(kW * kH * 4));
    EXPECT_TRUE(pixels() == first);
    c.change(l.items[0]);
    painter.draw(l);
    EXPECT_EQ(painter.stats().turnedMade, 2u) << "not the kept one";
    Painter fresh(renderer, nullptr);
    const std::vector<Uint32> changed = pixels();
    fresh.draw(l);
    EXPECT_TRUE(pixels() == changed) << "the pixels of the item as it is now";
  }
}

// A small picture is turned by whole degrees: two turns that round to the same degree (a
// sparkle set at random, another set at random) are one turned raster, with its pixels;
// a larger picture is turned exactly, each turn a raster of its own.
TEST_F(TurnedTest, SmallPicturesTurnOnAGridLargerOnesExactly) {
  struct Case {
    const char* what;
    float scale;  // of the picture's own size
    uint64_t rasters;
  } cases[] = {{"small", 1, 1}, {"larger", 2.5f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Painter painter(renderer, nullptr, surface);
    DrawList l = frame({90, 110}, 33.0f, {1, 1}, {1, 1, 1, 1});
    l.items[0].size = l.items[0].size * c.scale;
    painter.draw(l);
    const std::vector<Uint32> first = pixels();
    l.items[0].angle = 32.8f;  // a fifth of a degree away
    painter.draw(l);
    EXPECT_EQ(painter.stats().turnedMade, c.rasters);
    if (c.rasters == 1) {
      EXPECT_TRUE(pixels() == first) << "the same turned raster";
    } else {
      EXPECT_FALSE(pixels() == first) << "turned by what was asked";
    }
  }
}

// Between a texel and a transparent one the colour is the texel's, fading: a white
// picture turned over a light background never shows darker than the background.
TEST_F(TurnedTest, ATransparentRimDoesNotDarkenWhatIsBehind) {
  SDL_Surface* framed = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(framed, nullptr);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)  // white in the middle, transparent black around it
      static_cast<Uint32*>(framed->pixels)[y * framed->pitch / 4 + x] =
          x >= kW / 4 && x < 3 * kW / 4 && y >= kH / 4 && y < 3 * kH / 4 ? 0xffffffffu : 0;
  picture = pngOf(framed, "test/framed.png");
  SDL_FreeSurface(framed);
  for (const float angle : {30.0f, 45.0f, 90.0f}) {
    Painter painter(renderer, nullptr, surface);
    DrawList l = frame({100, 100}, angle, {1, 1}, {1, 1, 1, 1});
    l.background = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    painter.draw(l);
    int lighter = 0;
    for (const Uint32 p : pixels()) {
      ASSERT_GE(p & 255, 199u) << "angle " << angle;
      lighter += (p & 255) > 200;
    }
    EXPECT_GT(lighter, kW * kH / 4 - 1) << "the white part shows";
  }
}

// Turned rasters not copied for a while go, and letting go of what is kept for speed
// (a rest) lets them go too. The texture of one gone takes the next, which draws as a
// fresh painter's does.
TEST_F(TurnedTest, TurnedRastersGoWhenUnusedAndAtRest) {
  Painter painter(renderer, nullptr, surface);
  DrawList l = frame({90, 110}, 33, {1, 1}, {1, 1, 1, 1});
  painter.draw(l);
  EXPECT_EQ(painter.stats().turnedRasters, 1u);
  l.items[0].angle = 0;  // upright now: no turned raster needed
  // Long enough for the turned raster to go, not for its texture, waiting as a spare.
  for (int f = 0; f < 40; ++f) painter.draw(l);
  EXPECT_EQ(painter.stats().turnedRasters, 0u);
  EXPECT_EQ(painter.stats().turnedBytes, 0u);
  l.items[0].angle = 12;
  painter.draw(l);
  EXPECT_EQ(painter.stats().turnedRasters, 1u);
  EXPECT_EQ(painter.stats().turnedRecycled, 1u) << "in the texture of the one gone";
  const std::vector<Uint32> drawn = pixels();
  {
    Painter fresh(renderer, nullptr);
    fresh.draw(l);
    EXPECT_TRUE(pixels() == drawn) << "the pixels of a fresh turned raster";
  }
  painter.rest();
  EXPECT_EQ(painter.stats().turnedRasters, 0u);
  EXPECT_EQ(painter.stats().turnedBytes, 0u);
}

}  // namespace
}  // namespace gt
