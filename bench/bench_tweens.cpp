// The per-target tween query (asked for every cell in every frame) against the number of
// live tweens: its cost must stay flat.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine.h"

namespace {

void BM_TransformTweensOfBoardCells(benchmark::State& state) {
  gt::Engine engine;
  engine.log().setEcho(false);
  const int tweens = int(state.range(0));
  std::vector<gt::Obj> objects;
  for (int i = 0; i < tweens; ++i) {
    gt::Obj o = engine.objects().create("O");
    engine.tweens().move(o, {1, 1, 0}, 1000);
    objects.push_back(o);
  }
  // The 63 cells of a 7 by 9 board, spread over the store, asked once each per frame
  // as the tween gate does, while all the other tweens live beside them.
  std::vector<gt::Obj> cells;
  for (size_t c = 0; c < 63; ++c) cells.push_back(objects[(c * 7919) % objects.size()]);
  for (auto _ : state) {
    int moving = 0;
    for (const gt::Obj& cell : cells) moving += engine.tweens().transformTweens(cell);
    benchmark::DoNotOptimize(moving);
  }
  state.SetLabel(std::to_string(tweens) + " live tweens, 63 queries");
}
BENCHMARK(BM_TransformTweensOfBoardCells)->RangeMultiplier(10)->Range(100, 100000);

void BM_AdvanceAllTweens(benchmark::State& state) {
  gt::Engine engine;
  engine.log().setEcho(false);
  for (int i = 0; i < state.range(0); ++i) {
    gt::Obj o = engine.objects().create("O");
    engine.tweens().move(o, {1, 1, 0}, 1e9f);
  }
  for (auto _ : state) engine.tweens().advance(1.0f / 60);
}
BENCHMARK(BM_AdvanceAllTweens)->RangeMultiplier(10)->Range(100, 10000);

}  // namespace

BENCHMARK_MAIN();
