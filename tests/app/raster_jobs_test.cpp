// SVG rasters made in strips and on worker threads, against SDL_image's own whole rasters.
#include "platform/sdl/raster_jobs.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/pixel_compare.h"

namespace gt {
namespace {

Sprite spriteOf(std::string path, std::string text) {
  return {std::move(path), {}, std::move(text), true};
}

Sprite assetSprite(const std::string& path) {
  std::ifstream in(std::string(GEMTAP_SOURCE_DIR) + "/assets/" + path, std::ios::binary);
  return spriteOf(path, {std::istreambuf_iterator<char>(in), {}});
}

// SDL_image's raster of the whole picture, in the painter's ARGB8888.
SDL_Surface* wholeBySdl(const Sprite& s, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
  SDL_Surface* made = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  SDL_Surface* argb = made ? SDL_ConvertSurfaceFormat(made, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(made);
  return argb;
}

// How far two rasters of one size are apart, as they show over something: the largest
// difference of a channel, colours weighed by their alpha, and the pixels more than 2 off.
struct Apart {
  int most = 0;
  long pixels = 0;
};
Apart apart(const SDL_Surface* a, const SDL_Surface* b) {
  Apart d;
  auto channel = [](Uint32 p, int c) {
    const int v = static_cast<int>((p >> (8 * c)) & 0xff);
    return c == 3 ? v : v * static_cast<int>(p >> 24) / 255;
  };
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      const Uint32 p = static_cast<const Uint32*>(a->pixels)[y * a->pitch / 4 + x];
      const Uint32 q = static_cast<const Uint32*>(b->pixels)[y * b->pitch / 4 + x];
      int worst = 0;
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(channel(p, c) - channel(q, c)));
      d.most = std::max(d.most, worst);
      d.pixels += worst > 2;
    }
  return d;
}

// Rows of thin bars at odd heights, a ring and a slanted bar, so that a strip drawn a row
// off, or a seam that cuts a shape, shows as whole rows of wrong pixels.
Sprite barsSprite() {
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='400' viewBox='0 0 300 400'>";
  for (int i = 0; i < 60; ++i)
    svg += "<rect x='" + std::to_string(5 + i % 7) + "' y='" + std::to_string(i * 6.6 + 0.3) +
           "' width='280' height='2.9' fill='#" + (i % 2 ? "ff3060" : "30c0ff") + "'/>";
  svg +=
      "<circle cx='150' cy='200' r='120' fill='none' stroke='#ffe040' stroke-width='7'/>"
      "<polygon points='20,390 280,10 290,18 30,398' fill='#40ff80' fill-opacity='0.6'/></svg>";
  return spriteOf("test/bars.svg", svg);
}

TEST(RasterStrips, ALargeRasterIsMadeInStripsByItsSizeAlone) {
  struct Case {
    int w, h, strips;
  } cases[] = {{100, 100, 1},   {400, 400, 1},   {500, 500, 2}, {556, 988, 4},
               {1019, 1293, 8}, {1000000, 3, 3}, {0, 0, 1},     {-5, 10, 1}};
  for (const Case& c : cases) EXPECT_EQ(stripsFor(c.w, c.h), c.strips) << c.w << "x" << c.h;
}

// Each strip is an SVG of its own, so its pixels may differ from the whole raster's where a
// coordinate's last bit falls the other way at an edge: a fifth of a pixel's cover, and the
// rounding of what is blended over it. Never by more, and never along a seam.
TEST(RasterStrips, AStripedRasterIsThePictureSdlMakesWhole) {
  struct Case {
    Sprite sprite;
    int w, h;
    int most;  // the largest difference of a channel allowed (out of 255)
  };
  const Case cases[] = {
      {barsSprite(), 600, 800, 64},
      {barsSprite(), 420, 560, 64},
      {assetSprite("sprites/menus/background.svg"), 556, 988, 2},  // smooth: all but equal
      {assetSprite("sprites/menus/logo.svg"), 1200, 700, 64},
      {assetSprite("sprites/ui/board.svg"), 900, 1100, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite.path + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
    ASSERT_FALSE(c.sprite.bytes.empty());
    SDL_Surface* ours = rasteriseSvg(c.sprite, c.w, c.h);
    SDL_Surface* sdl = wholeBySdl(c.sprite, c.w, c.h);
    ASSERT_TRUE(ours && sdl);
    EXPECT_GT(stripsFor(ours->w, ours->h), 1) << "made in strips";
    EXPECT_EQ(ours->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    ASSERT_EQ(ours->w, sdl->w);
    ASSERT_EQ(ours->h, sdl->h);
    const Apart d = apart(ours, sdl);
    EXPECT_LE(d.most, c.most);
    EXPECT_LE(d.pixels, static_cast<long>(ours->w) * ours->h / 200) << "at most half a percent";
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdl);
  }
}

// A picture whose geometry a strip cannot restate is made whole: SDL_image's own pixels.
TEST(RasterStrips, APictureThatCannotBeCutIsMadeWhole) {
  const Sprite bars = barsSprite();
  std::string percent = bars.bytes;
  percent.insert(percent.find("<circle"), "<rect width='10%' height='4' fill='#fff'/>");
  std::string fitted = bars.bytes;
  fitted.replace(fitted.find("viewBox='0 0 300 400'"), 21, "viewBox='0 0 300 300'");
  for (const Sprite& s :
       {spriteOf("test/percent.svg", percent), spriteOf("test/fitted.svg", fitted)}) {
    SCOPED_TRACE(s.path);
    SDL_Surface* ours = rasteriseSvg(s, 600, 800);
    SDL_Surface* sdl = wholeBySdl(s, 600, 800);
    ASSERT_TRUE(ours && sdl);
    EXPECT_EQ(test::pixelsDiffer(sdl, ours), "");
    SDL_FreeSurface(ours);
    SDL_FreeSurface(sdl);
  }
}

// However many threads share them, the jobs' rasters are the pictures rasteriseSvg() makes
// one by one (scaled down where a job asks for less than it rasterises), and a picture
// that declares no size gives none. The work given alongside runs once, on the caller's
// thread.
TEST(RasterJobs, ThreadsShareTheWorkAndGiveThePicturesOfOneThread) {
  const Sprite bars = barsSprite(), backdrop = assetSprite("sprites/menus/background.svg"),
               logo = assetSprite("sprites/menus/logo.svg"),
               broken = spriteOf("test/broken.svg", "<svg><rect width='10' height='10'/></svg>");
  auto jobsOf = [&] {
    return std::vector<RasterJob>{{&backdrop, 556, 988, 556, 988, nullptr},
                                  {&bars, 580, 780, 600, 800, nullptr},
                                  {&logo, 472, 252, 495, 268, nullptr},
                                  {&bars, 60, 80, 60, 80, nullptr},
                                  {&broken, 40, 40, 40, 40, nullptr}};
  };
  std::vector<SDL_Surface*> want;
  for (const RasterJob& j : jobsOf()) {
    SDL_Surface* made = rasteriseSvg(*j.sprite, j.fromW, j.fromH);
    if (made && j.scaled()) {
      SDL_Surface* small = scaleDownTo(made, j.w, j.h);
      SDL_FreeSurface(made);
      made = small;
    }
    want.push_back(made);
  }
  ASSERT_EQ(want.back(), nullptr) << "a picture of no size has no raster";
  const std::thread::id caller = std::this_thread::get_id();
  for (unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::vector<RasterJob> jobs = jobsOf();
    int ran = 0;
    bool here = false;
    runRasterJobs(jobs, threads, [&] {
      ++ran;
      here = std::this_thread::get_id() == caller;
    });
    EXPECT_EQ(ran, 1) << "the work alongside runs once";
    EXPECT_TRUE(here) << "on the caller's thread";
    for (size_t i = 0; i < jobs.size(); ++i) {
      SCOPED_TRACE(jobs[i].sprite->path);
      if (!want[i]) {
        EXPECT_EQ(jobs[i].out, nullptr);
        continue;
      }
      ASSERT_NE(jobs[i].out, nullptr);
      ASSERT_EQ(jobs[i].out->w, jobs[i].w);
      ASSERT_EQ(jobs[i].out->h, jobs[i].h);
      EXPECT_EQ(test::pixelsDiffer(want[i], jobs[i].out), "");
      SDL_FreeSurface(jobs[i].out);
    }
  }
  for (SDL_Surface* s : want) SDL_FreeSurface(s);
}

}  // namespace
}  // namespace gt
