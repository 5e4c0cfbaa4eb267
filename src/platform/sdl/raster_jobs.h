// Making SVG rasters: one picture at a size, and a frame's worth of them on worker threads.
#pragma once

#include <functional>
#include <vector>

#include "platform/assets.h"

struct SDL_Surface;

namespace gt {

/// The SVG at w by h pixels, as SDL_image rasterises it, in ARGB8888 (null when it cannot
/// be read): its own shape kept, the largest that fits. A large raster is made in strips of rows
/// (stripsFor()), each an SVG of its own (svgStrip()), so that runRasterJobs() can make
/// them side by side; where the picture cannot be cut so, it is made whole.
/// Safe to call from any thread: it touches nothing but the sprite's bytes.
SDL_Surface* rasteriseSvg(const Sprite& sprite, int w, int h);

/// How many strips a raster of w by h pixels is made in: one below about 192K pixels,
/// then one for each 128K, at most 8. It hangs on the size alone, so a raster is the same
/// picture whoever makes it.
int stripsFor(int w, int h);

/// `from` (any format) scaled to w by h in ARGB8888 by SDL's linear stretch (null on
/// failure). Safe from any thread.
SDL_Surface* scaleDownTo(SDL_Surface* from, int w, int h);

/// One raster a frame needs: the SVG rasterised at `from` and, when that is larger than
/// `w` by `h`, scaled down to it.
struct RasterJob {
  SpriteRef sprite = nullptr;
  int w = 0, h = 0;            ///< the raster wanted
  int fromW = 0, fromH = 0;    ///< the size the SVG is rasterised at (w, h: straight)
  SDL_Surface* out = nullptr;  ///< the result, owned by whoever ran the job
  bool scaled() const { return fromW != w || fromH != h; }
};

/// Runs the jobs, on up to `threads` threads (the caller's one among them), and returns
/// when all are done. Each job's result is the same picture one call on one thread
/// gives: the threads only share the work, the strips of a large raster among it.
/// `alongside`, when given, runs on the caller's thread first, while the other threads
/// start on the jobs (work that must stay on that thread: the frame's texts).
void runRasterJobs(std::vector<RasterJob>& jobs, unsigned threads,
                   const std::function<void()>& alongside = {});

}  // namespace gt
