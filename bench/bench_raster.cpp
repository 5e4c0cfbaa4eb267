// The main menu's first-frame SVG rasters: the backdrop alone, whole as SDL_image makes it
// and in strips on 1 to 8 threads, and the frame's whole set of rasters shared by threads.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_sprites.h"
#include "platform/sdl/raster_jobs.h"

namespace {

using namespace gt;

SpriteRef load(const std::string& path) {
  return bench::assetSprite(path);
}

SpriteRef backdrop() {
  static const SpriteRef s = load("sprites/menus/background.svg");
  return s;
}

// The rasters of the menu's first frame in a 556x988 window (the sizes its painter asks).
std::vector<RasterJob> menuJobs() {
  static const std::vector<RasterJob> jobs = {
      {backdrop(), 556, 988, 556, 988, nullptr},
      {load("sprites/menus/logo.svg"), 472, 252, 495, 268, nullptr},
      {load("sprites/menus/panel.svg"), 396, 224, 422, 237, nullptr},
      {load("sprites/menus/play_button.svg"), 272, 116, 289, 124, nullptr},
      {load("sprites/menus/tree.svg"), 88, 88, 88, 88, nullptr},
      {load("sprites/menus/cake.svg"), 88, 88, 88, 88, nullptr},
      {load("sprites/menus/house.svg"), 88, 88, 88, 88, nullptr},
      {load("sprites/menus/lamb.svg"), 88, 88, 88, 88, nullptr},
      {load("sprites/menus/merry.svg"), 88, 88, 88, 88, nullptr},
      {load("sprites/menus/gear.svg"), 76, 76, 76, 76, nullptr},
  };
  return jobs;
}

// SDL_image's whole raster, turned into the painter's ARGB8888: the work before strips.
void BM_BackdropWholeBySdlImage(benchmark::State& state) {
  const Sprite& s = *backdrop();
  for (auto _ : state) {
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    SDL_Surface* made = IMG_LoadSizedSVG_RW(rw, 556, 988);
    SDL_RWclose(rw);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(made, SDL_PIXELFORMAT_ARGB8888, 0);
    benchmark::DoNotOptimize(argb->pixels);
    SDL_FreeSurface(made);
    SDL_FreeSurface(argb);
  }
}
BENCHMARK(BM_BackdropWholeBySdlImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The thread counts each job benchmark runs on (its argument), timed on the wall clock.
void onOneToEightThreads(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void runJobs(benchmark::State& state, std::vector<RasterJob> jobs) {
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    std::vector<RasterJob> run = jobs;
    runRasterJobs(run, threads);
    for (RasterJob& j : run) {
      benchmark::DoNotOptimize(j.out);
      SDL_FreeSurface(j.out);
    }
  }
}

void BM_BackdropInStrips(benchmark::State& state) {
  runJobs(state, {menuJobs().front()});
}
BENCHMARK(BM_BackdropInStrips)->Apply(onOneToEightThreads);

void BM_MenuFirstFrameRasters(benchmark::State& state) {
  runJobs(state, menuJobs());
}
BENCHMARK(BM_MenuFirstFrameRasters)->Apply(onOneToEightThreads);

}  // namespace

BENCHMARK_MAIN();
