// Making SVG rasters: one picture at a size, and a frame's worth of them on worker threads.
#pragma once

#include <vector>

#include "platform/assets.h"

struct SDL_Surface;

namespace gt {

/// The SVG at w by h pixels, as SDL_image rasterises it (null when it cannot be read).
/// Safe to call from any thread: it touches nothing but the sprite's bytes.
SDL_Surface* rasteriseSvg(const Sprite& sprite, int w, int h);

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
/// gives: the threads only share the work.
void runRasterJobs(std::vector<RasterJob>& jobs, unsigned threads);

}  // namespace gt
