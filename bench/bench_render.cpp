// Cost of drawing one frame of about 150 sprites and 10 texts at 540x960 with the software
// renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench_sprites.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/stretch.h"

namespace {

using namespace gt;

SpriteRef load(const std::string& name) {
  return bench::assetSprite("sprites/demo/" + name);
}

// A board-like frame: a backdrop, a 7 by 9 grid of gems, a floor, 85 sparkles (some
// turned), and 10 texts. `t` moves the sparkles, as a running game does every frame.
DrawList boardFrame(float t, bool turned) {
  static const std::vector<SpriteRef> gems = {load("gem_red.svg"),    load("gem_orange.svg"),
                                              load("gem_yellow.svg"), load("gem_green.svg"),
                                              load("gem_blue.svg"),   load("gem_purple.svg")};
  static const SpriteRef backdrop = load("backdrop.svg"), floor = load("floor.svg"),
                         spark = load("spark.svg");
  DrawList l;
  auto add = [&l](SpriteRef s, Vec2 c, Vec2 size, float angle = 0, Color color = {}) {
    DrawItem d;
    d.sprite = s;
    d.center = c;
    d.size = size;
    d.angle = angle;
    d.color = color;
    l.items.push_back(d);
  };
  add(backdrop, {270, 480}, {540, 960});
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 9; ++y)
      add(gems[(x * 3 + y) % 6], {60.0f + 70 * x, 200.0f + 70 * y}, {64, 64});
  add(floor, {270, 860}, {500, 36});
  for (int i = 0; i < 85; ++i) {
    const float a = i * 0.37f + t;
    add(spark, {270 + 200 * std::cos(a), 480 + 300 * std::sin(a * 1.3f)}, {22, 22},
        turned && i % 4 == 0 ? a * 57.0f : 0, {1, 0.8f, 0.3f, 0.8f});
  }
  const char* texts[] = {"Score 1230", "Best score", "Level 4", "Best Level", "Superb",
                         "3",          "Go!",        "Time",    "Level UP",   "Taps: 12"};
  for (int i = 0; i < 10; ++i) {
    DrawItem d;
    d.kind = DrawItem::Kind::Text;
    d.text = texts[i];
    d.fontPx = 24.0f + 4 * i;
    d.center = {270, 40.0f + 90 * i};
    d.bold = true;
    d.color = {1, 0.78f, 0.24f, 1};
    l.items.push_back(d);
  }
  return l;
}

// Per-frame times in microseconds: median and 99th percentile as counters.
void reportPercentiles(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  if (us.empty()) return;
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["items"] = 150 + 10;
}

void drawFrames(benchmark::State& state, bool moving, bool turned) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    Painter painter(renderer, nullptr);
    DrawList still = boardFrame(0, turned);
    painter.draw(still);  // warm the caches: rasters are made once, not per frame
    std::vector<double> us;
    float t = 0;
    for (auto _ : state) {
      const DrawList list = moving ? boardFrame(t += 0.016f, turned) : still;
      const auto start = std::chrono::steady_clock::now();
      painter.draw(list);
      SDL_RenderPresent(renderer);
      us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
    reportPercentiles(state, us);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

void BM_DrawFrame_Still(benchmark::State& s) {
  drawFrames(s, false, false);
}
void BM_DrawFrame_Moving(benchmark::State& s) {
  drawFrames(s, true, false);
}
void BM_DrawFrame_MovingTurned(benchmark::State& s) {
  drawFrames(s, true, true);
}

// A quiet game frame: the board at rest with 3 turned sparkles (the same each frame),
// repaired where a small item changes beside each sparkle, as a window does ~10 times a
// second. SDL's software renderer turned each sparkle anew at every repair.
void BM_QuietFrame_ThreeTurnedSparkles(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    Painter painter(renderer, nullptr);
    DrawList shown = boardFrame(0, false);
    shown.items.resize(1 + 63 + 1);  // backdrop, gems, floor
    static const SpriteRef spark = load("spark.svg");
    for (int i = 0; i < 3; ++i) {
      DrawItem d;
      d.sprite = spark;
      d.center = {120.0f + 150 * i, 300.0f + 200 * i};
      d.size = {36, 36};
      d.angle = 17.0f + 41 * i;
      d.color = {1, 1, 1, 0.95f};
      shown.items.push_back(d);
      d.angle = 0;  // a small upright dot beside it that blinks
      d.size = {6, 6};
      d.center.x += 8;
      shown.items.push_back(d);
    }
    painter.draw(shown);
    std::vector<double> us;
    int f = 0;
    for (auto _ : state) {
      DrawList now = shown;
      for (size_t i = 66; i < now.items.size(); i += 2) now.items[i].color.a = ++f % 2 ? 0.5f : 1;
      const auto start = std::chrono::steady_clock::now();
      painter.drawChanges(shown, now);
      SDL_RenderPresent(renderer);
      us.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
      shown = std::move(now);
    }
    reportPercentiles(state, us);
    state.counters["turnedMade"] = static_cast<double>(painter.stats().turnedMade);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

// Making one turned raster: a tinted 38 px sparkle, alone on a small screen, at a new
// angle (never a quarter turn) each frame, so that no kept one is reused: what a game at
// rest pays for each of its new sparkles.
void BM_TurnedRaster_Sparkle(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    Painter painter(renderer, nullptr);
    static const SpriteRef spark = load("spark.svg");
    DrawList l;
    l.width = l.height = 64;
    DrawItem d;
    d.sprite = spark;
    d.center = {32, 32};
    d.size = {38, 38};
    d.color = {1, 0.8f, 0.3f, 0.95f};
    l.items.push_back(d);
    int f = 0;
    for (auto _ : state) {
      l.items[0].angle = 10.0f + 0.73f * static_cast<float>(++f % 100);  // 10..82 degrees
      painter.draw(l);
    }
    state.counters["turnedMade"] = benchmark::Counter(
        static_cast<double>(painter.stats().turnedMade), benchmark::Counter::kAvgIterations);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

// A full-screen picture: opaque and untinted it is copied, fading (alpha below 1) it is
// blended through the software renderer's slow path.
void fullScreen(benchmark::State& state, float alpha) {
  static const SpriteRef backdrop = load("backdrop.svg");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    Painter painter(renderer, nullptr);
    DrawList l;
    DrawItem d;
    d.sprite = backdrop;
    d.center = {270, 480};
    d.size = {540, 960};
    d.color.a = alpha;
    l.items.push_back(d);
    painter.draw(l);
    for (auto _ : state) painter.draw(l);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
void BM_FullScreen_Opaque(benchmark::State& s) {
  fullScreen(s, 1);
}
void BM_FullScreen_Fading(benchmark::State& s) {
  fullScreen(s, 0.5f);
}

// The idle frame: comparing the new list with the last one shown, which is all a
// window does when nothing changed.
void BM_IdleFrameCompare(benchmark::State& state) {
  const DrawList a = boardFrame(0, false), b = boardFrame(0, false);
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
}

// A first frame: every sprite rasterised from its SVG and every text rendered.
void BM_DrawFrame_Cold(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  const DrawList list = boardFrame(0, false);
  std::vector<double> us;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Painter painter(renderer, nullptr);
    painter.draw(list);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  reportPercentiles(state, us);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

}  // namespace

BENCHMARK(BM_DrawFrame_Still)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawFrame_Moving)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawFrame_MovingTurned)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_QuietFrame_ThreeTurnedSparkles)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TurnedRaster_Sparkle)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FullScreen_Opaque)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FullScreen_Fading)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IdleFrameCompare)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawFrame_Cold)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A pulse's step of the menu's logo: its 625 by 335 master to 500 by 268, by SDL's
// bilinear scaling and by the painter's (the same pixels), on SSE2 and on the widest
// registers the processor has (AVX2 on most).
enum class Stretcher { Sdl, OursSse2, Ours };
void stretchCase(benchmark::State& state, Stretcher by) {
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, 625, 335, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* into = SDL_CreateRGBSurfaceWithFormat(0, 500, 268, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int i = 0; i < from->w * from->h; ++i)
    static_cast<uint32_t*>(from->pixels)[i] = 0x80402010u + static_cast<uint32_t>(i) * 2654435761u;
  for (auto _ : state) {
    if (by == Stretcher::Sdl)
      SDL_SoftStretchLinear(from, nullptr, into, nullptr);
    else
      gt::paint::stretchLinear(from, into,
                               by == Stretcher::Ours ? gt::paint::StretchKernel::Widest
                                                     : gt::paint::StretchKernel::Sse2);
    benchmark::DoNotOptimize(into->pixels);
  }
  SDL_FreeSurface(from);
  SDL_FreeSurface(into);
}
void BM_StretchLinear_Sdl(benchmark::State& s) {
  stretchCase(s, Stretcher::Sdl);
}
void BM_StretchLinear_OursSse2(benchmark::State& s) {
  stretchCase(s, Stretcher::OursSse2);
}
void BM_StretchLinear_Ours(benchmark::State& s) {
  stretchCase(s, Stretcher::Ours);
}
BENCHMARK(BM_StretchLinear_Sdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchLinear_OursSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchLinear_Ours)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
