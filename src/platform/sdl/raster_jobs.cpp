// Making SVG rasters: one picture at a size, and a frame's worth of them on worker threads.
#include "platform/sdl/raster_jobs.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "platform/sdl/stretch.h"
#include "platform/svg_size.h"

namespace gt {

namespace {

// Rows of SDL_image's RGBA32 pixels (bytes R, G, B, A) as ARGB8888, the painter's format.
void rowsToArgb(const SDL_Surface* from, SDL_Surface* to, int toRow) {
  for (int y = 0; y < from->h; ++y) {
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) +
                                                     static_cast<ptrdiff_t>(y) * from->pitch);
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) +
                                          static_cast<ptrdiff_t>(toRow + y) * to->pitch);
    for (int x = 0; x < from->w; ++x) {
      const Uint32 p = in[x];  // 0xAABBGGRR read as a little-endian word
      out[x] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
    }
  }
}

bool isRgba32(const SDL_Surface* s) {
  return s->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(s);
}

// An SVG rasterised by SDL_image with nothing but itself: `text` at w by h.
SDL_Surface* imageOf(std::string_view text, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return surface;
}

// The whole picture as SDL_image makes it at w by h, in ARGB8888.
SDL_Surface* rasteriseWhole(const Sprite& sprite, int w, int h) {
  SDL_Surface* made = imageOf(sprite.bytes, w, h);
  if (!made || !isRgba32(made)) {
    SDL_Surface* argb =
        made ? SDL_ConvertSurfaceFormat(made, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(made);
    return argb;
  }
  SDL_Surface* argb =
      SDL_CreateRGBSurfaceWithFormat(0, made->w, made->h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (argb) rowsToArgb(made, argb, 0);
  SDL_FreeSurface(made);
  return argb;
}

// How a raster is cut into strips: SDL_image's scale and size for the picture at w by h
// (the largest that fits, the SVG's own shape kept), and the strips' count.
struct StripPlan {
  float scale = 0;
  int w = 0, h = 0;
  int strips = 1;
  int top(int i) const { return static_cast<int>(static_cast<long>(h) * i / strips); }
};

std::optional<StripPlan> planStrips(const Sprite& sprite, int w, int h) {
  const auto own = declaredSvgSize(sprite.bytes);
  if (!own || w <= 0 || h <= 0) return std::nullopt;
  StripPlan p;
  p.scale = std::min(static_cast<float>(w) / own->width, static_cast<float>(h) / own->height);
  p.w = static_cast<int>(std::ceil(own->width * p.scale));
  p.h = static_cast<int>(std::ceil(own->height * p.scale));
  p.strips = stripsFor(p.w, p.h);
  return p;
}

// Strip i of the plan into its rows of `out` (ARGB8888, the plan's size); false when the
// picture cannot be cut so (the whole raster is made instead).
bool rasteriseStrip(const Sprite& sprite, const StripPlan& p, int i, SDL_Surface* out) {
  const int top = p.top(i), rows = p.top(i + 1) - top;
  const auto text = svgStrip(sprite.bytes, p.scale, p.w, top, rows);
  SDL_Surface* strip = text ? imageOf(*text, 0, 0) : nullptr;
  const bool fits = strip && strip->w == p.w && strip->h == rows && isRgba32(strip);
  if (fits) rowsToArgb(strip, out, top);
  SDL_FreeSurface(strip);
  return fits;
}

// The raster the strips are made into. Its pixels are not cleared first, as SDL clears a
// new surface's: every row is written by a strip (a raster with a strip missing is made
// again whole), and the pages are first touched by the threads that make the strips.
SDL_Surface* newRaster(const StripPlan& p) {
  const int pitch = p.w * 4;
  void* pixels = SDL_SIMDAlloc(static_cast<size_t>(pitch) * p.h);
  if (!pixels) return nullptr;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, p.w, p.h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    SDL_SIMDFree(pixels);
    return nullptr;
  }
  // The surface owns its pixels from here, freed as SDL frees the ones it allocates.
  s->flags = (s->flags & ~Uint32(SDL_PREALLOC)) | SDL_SIMD_ALIGNED;
  return s;
}

// `count` tasks on up to `threads` threads, the caller's among them, each task once;
// `first` (when given) on the caller's thread before it takes tasks.
template <class Task>
void shareOut(size_t count, unsigned threads, const Task& task,
              const std::function<void()>& first = {}) {
#ifdef __EMSCRIPTEN__
  threads = 1;  // the page has one thread
#endif
  threads = std::clamp(threads, 1u, static_cast<unsigned>(std::max<size_t>(count, 1)));
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) task(i);
  };
#ifndef __EMSCRIPTEN__
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  if (first) first();
  work();
  for (std::thread& t : helpers) t.join();
#else
  if (first) first();
  work();
#endif
}

}  // namespace

int stripsFor(int w, int h) {
  constexpr long kStripPixels = 128 * 1024;  // a strip's share of a large raster, about
  constexpr int kMostStrips = 8;
  const long pixels = static_cast<long>(std::max(w, 0)) * std::max(h, 0);
  const long strips = (pixels + kStripPixels / 2) / kStripPixels;
  return static_cast<int>(std::clamp<long>(strips, 1, std::min(kMostStrips, std::max(h, 1))));
}

SDL_Surface* rasteriseSvg(const Sprite& sprite, int w, int h) {
  // A picture that declares no size is refused before SDL_image sees it: its SVG reader
  // (2.6) leaks what it parsed of such a file.
  if (!declaredSvgSize(sprite.bytes)) return nullptr;
  const auto plan = planStrips(sprite, w, h);
  if (!plan || plan->strips == 1) return rasteriseWhole(sprite, w, h);
  SDL_Surface* out = newRaster(*plan);
  if (!out) return rasteriseWhole(sprite, w, h);
  for (int i = 0; i < plan->strips; ++i)
    if (!rasteriseStrip(sprite, *plan, i, out)) {
      SDL_FreeSurface(out);
      return rasteriseWhole(sprite, w, h);
    }
  return out;
}

SDL_Surface* scaleDownTo(SDL_Surface* from, int w, int h) {
  SDL_Surface* argb = from;
  if (from->format->format != SDL_PIXELFORMAT_ARGB8888)
    argb = SDL_ConvertSurfaceFormat(from, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out && !paint::stretchLinear(argb, out)) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  if (argb != from) SDL_FreeSurface(argb);
  return out;
}

void runRasterJobs(std::vector<RasterJob>& jobs, unsigned threads,
                   const std::function<void()>& alongside) {
  // Each job is its strips: the strips of a large raster are made side by side, and each
  // raster is the same picture rasteriseSvg() makes of it on one thread.
  struct Piece {
    size_t job;
    int strip;  // -1: the whole raster
    long pixels;
  };
  std::vector<StripPlan> plans(jobs.size());
  std::vector<std::atomic<bool>> broken(jobs.size());  // false: C++20 atomics start cleared
  std::vector<Piece> pieces;
  for (size_t j = 0; j < jobs.size(); ++j) {
    RasterJob& job = jobs[j];
    job.out = nullptr;
    const auto plan = planStrips(*job.sprite, job.fromW, job.fromH);
    if (plan && plan->strips > 1 && (job.out = newRaster(*plan))) {
      plans[j] = *plan;
      for (int i = 0; i < plan->strips; ++i)
        pieces.push_back({j, i, static_cast<long>(plan->top(i + 1) - plan->top(i)) * plan->w});
    } else {
      pieces.push_back({j, -1, static_cast<long>(job.fromW) * job.fromH});
    }
  }
  // The largest first: the longest piece starts at once and the rest fill in around it.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Piece& a, const Piece& b) { return a.pixels > b.pixels; });
  shareOut(
      pieces.size(), threads,
      [&](size_t i) {
        const Piece& piece = pieces[i];
        RasterJob& job = jobs[piece.job];
        if (piece.strip < 0)
          job.out = rasteriseSvg(*job.sprite, job.fromW, job.fromH);
        else if (!rasteriseStrip(*job.sprite, plans[piece.job], piece.strip, job.out))
          broken[piece.job] = true;
      },
      alongside);
  for (size_t j = 0; j < jobs.size(); ++j)
    if (broken[j]) {  // cut as rasteriseSvg() would not: made whole, as it would be
      SDL_FreeSurface(jobs[j].out);
      jobs[j].out = rasteriseSvg(*jobs[j].sprite, jobs[j].fromW, jobs[j].fromH);
    }
  // Then the rasters made larger than wanted are scaled down, side by side too.
  shareOut(jobs.size(), threads, [&](size_t j) {
    RasterJob& job = jobs[j];
    if (!job.out || !job.scaled()) return;
    SDL_Surface* small = scaleDownTo(job.out, job.w, job.h);
    SDL_FreeSurface(job.out);
    job.out = small;
  });
}

}  // namespace gt
