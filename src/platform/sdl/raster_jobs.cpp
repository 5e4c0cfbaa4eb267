// Making SVG rasters: one picture at a size, and a frame's worth of them on worker threads.
#include "platform/sdl/raster_jobs.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "platform/sdl/stretch.h"
#include "platform/svg_size.h"

namespace gt {

SDL_Surface* rasteriseSvg(const Sprite& sprite, int w, int h) {
  // A picture that declares no size is refused before SDL_image sees it: its SVG reader
  // (2.6) leaks what it parsed of such a file.
  if (!declaredSvgSize(sprite.bytes)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(sprite.bytes.data(), static_cast<int>(sprite.bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return surface;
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

namespace {

void run(RasterJob& job) {
  SDL_Surface* made = rasteriseSvg(*job.sprite, job.fromW, job.fromH);
  if (made && job.scaled()) {
    SDL_Surface* small = scaleDownTo(made, job.w, job.h);
    SDL_FreeSurface(made);
    made = small;
  }
  job.out = made;
}

}  // namespace

void runRasterJobs(std::vector<RasterJob>& jobs, unsigned threads) {
#ifdef __EMSCRIPTEN__
  threads = 1;  // the page has one thread
#endif
  threads = std::clamp(threads, 1u, static_cast<unsigned>(std::max<size_t>(jobs.size(), 1)));
  // The largest first: the longest job starts at once and the rest fill in around it.
  std::vector<size_t> order(jobs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return static_cast<long>(jobs[a].fromW) * jobs[a].fromH >
           static_cast<long>(jobs[b].fromW) * jobs[b].fromH;
  });
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < order.size();) run(jobs[order[i]]);
  };
#ifndef __EMSCRIPTEN__
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
#else
  work();
#endif
}

}  // namespace gt
