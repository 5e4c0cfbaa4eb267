// The board's hot paths: the whole frame at rest and during a cascade on the 7 by 9 board,
// one step and one draw of the game scene at rest, FindMatch and DoEmptyDown on boards
// from 7 by 9 to 256 by 256, and the look for a move.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/registry.h"
#include "board/main.h"
#include "board/records.h"
#include "platform/engine.h"

namespace {

using namespace gt;

constexpr float kFrame = 1.0f / 60.0f;

/// An engine with a board built in code: six gem kinds, the specials, the placeholder,
/// and the scene objects the board touches. Templates carry a sprite and a 1 by 1 box.
struct Board {
  Engine engine;
  Main* main = nullptr;
  std::vector<Obj> gems;
  Obj empty;

  explicit Board(int width, int height, int kinds = 6) {
    engine.log().setEcho(false);
    registerGameComponents(engine);
    engine.prefs().setInt(gt::records::kTutorial, 1);
    auto& store = engine.objects();
    auto templ = [&](const std::string& name) {
      Obj o = store.create(name, {}, true);
      o->add<SpriteRenderer>();
      o->add<BoxCollider2D>().isTrigger = true;
      return o;
    };
    auto object = [&](const std::string& name) {
      Obj o = store.create(name);
      o->add<SpriteRenderer>();
      return o;
    };
    for (int k = 0; k < kinds; ++k) gems.push_back(templ("Gem" + std::to_string(k)));
    empty = templ("Empty");
    Obj board = store.create("Board");
    board->add<SoundSource>();
    board->add<TextMesh>();
    main = &board->add<Main>();
    Main& m = *main;
    int specials = 0;
    m._gridWidth = width;
    m._gridHeight = height;
    m._listOfGems = gems;
    m._emptyGameobject = empty;
    for (Obj Main::*special :
         {&Main::_theJokerGem, &Main::_theRandomizeGem, &Main::_theChangeFateGem,
          &Main::_theFlappyBirdGem, &Main::_theResetimeGem, &Main::_theBlackHoleGem,
          &Main::_theBombGem, &Main::_theFreezeGem, &Main::_theIncreasetimeGem,
          &Main::_theBlindnessGem})
      m.*special = templ("Special" + std::to_string(specials++));
    for (Obj Main::*effect :
         {&Main::_indicator, &Main::_particleEffect, &Main::_particleEffectWhenMatch,
          &Main::_particleEffectWhenMatchTheJoker, &Main::_changeFateGemEffectWhenMatch,
          &Main::_MessageEffectWhenShown})
      m.*effect = store.create("Effect", {}, true);
    m._Message = store.create("Message", {}, true);
    m._Message->add<TextMesh>();
    m._CountDown = store.create("CountDown", {}, true);
    m._CountDown->add<TextMesh>();
    for (Obj Main::*o : {&Main::_Time, &Main::_Level, &Main::_Tutorial, &Main::_PauseButton,
                         &Main::_PlayButton, &Main::_MenuButton, &Main::_ReloadButton,
                         &Main::_PausedBackground, &Main::_TimeIsUp, &Main::_ScoreBoard})
      m.*o = object("Object");
    m._LevelTextValue = store.create("LevelText");
    m._LevelTextValue->add<TextMesh>();
    m._scoreIncrement = 10;
    m._timerCoef = 0;  // the game never ends while it is measured
    m._Amount = 1;
  }

  /// Runs frames until the countdown is over.
  void play() {
    for (int i = 0; i < 400 && (i == 0 || main->isCountingDown); ++i) engine.frame(kFrame);
  }
  /// Puts a fresh copy of `templ` at rest in cell [x, y] of `grid`.
  void put(Grid& grid, int x, int y, Obj templ) {
    Obj& cell = grid.at(x, y);
    if (cell) {
      engine.tweens().killAll(cell);
      engine.destroy(cell);
    }
    cell = engine.spawn(templ, {float(x), float(y), -1}, Quat{});
  }
  /// A pattern of the six kinds without three in a line.
  Obj patternKind(int x, int y) const {
    return gems[size_t((x + 2 * y) % 3 + 3 * ((x / 2 + y / 2) % 2))];
  }
  void fillWithoutRuns(Grid& grid) {
    for (int x = 0; x < grid.width(); ++x)
      for (int y = 0; y < grid.height(); ++y) put(grid, x, y, patternKind(x, y));
  }
  /// Clears a grid made by put(): its objects go at the end of the next frame.
  void clear(Grid& grid) {
    engine.tweens().clear();
    for (int x = 0; x < grid.width(); ++x)
      for (int y = 0; y < grid.height(); ++y) engine.destroy(grid.at(x, y));
    engine.objects().flush();
  }
};

void BM_FrameAtRest(benchmark::State& state) {
  Board b(7, 9);
  b.play();
  b.fillWithoutRuns(b.main->_arrayOfShapes);
  b.engine.frame(kFrame);
  for (auto _ : state) b.engine.frame(kFrame);
  state.SetLabel("7x9, no run: the board searched in vain is not searched again");
}
BENCHMARK(BM_FrameAtRest);

void BM_GameStepAndDrawAtRest(benchmark::State& state) {
  // The game scene itself, its countdown over and left alone: what a window at rest pays
  // for each step it catches up on and each draw (it runs six of one for one of the other).
  Engine engine{EngineConfig{std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets", 5}};
  engine.log().setEcho(false);
  registerGameComponents(engine);
  engine.prefs().setInt(gt::records::kTutorial, 1);
  std::string error;
  if (!engine.loadScene("Game", {}, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  DrawList list;
  for (int i = 0; i < 600; ++i) {
    engine.frame(kFrame);
    engine.draw(list);
  }
  // The timer runs out after a minute of steps: it is wound back every 1200 of them, so
  // that the board stays at rest with its bar shrinking, as in the game.
  Main& main = *engine.findAll<Main>().front();
  const float timing = main.timing;
  int steps = 0;
  for (auto _ : state) {
    engine.frame(kFrame);
    engine.draw(list);
    benchmark::DoNotOptimize(list.items.data());
    if (++steps % 1200 == 0) {
      state.PauseTiming();
      main.timing = timing;
      state.ResumeTiming();
    }
  }
  state.SetLabel("the Game scene, one engine step and one draw list");
}
BENCHMARK(BM_GameStepAndDrawAtRest);

void BM_FrameDuringCascade(benchmark::State& state) {
  // One gem kind: every refill makes runs, so the board clears and refills about every
  // 0.4 s; the figure is the mean over clearing frames and drop frames.
  Board b(7, 9, 1);
  b.play();
  for (auto _ : state) b.engine.frame(kFrame);
  state.SetLabel("7x9, whole board cleared every ~25 frames");
}
BENCHMARK(BM_FrameDuringCascade);

void BM_FindMatch(benchmark::State& state) {
  const int side = int(state.range(0)), height = side == 7 ? 9 : side;
  const int mode = int(state.range(1));  // 0: no runs, 1: random kinds, 2: change fate claims all
  Board b(side, height);
  Grid grid(side, height);
  Random random(7);
  for (int x = 0; x < side; ++x)
    for (int y = 0; y < height; ++y)
      b.put(grid, x, y, mode == 1 ? b.gems[size_t(random.range(0, 6))] : b.patternKind(x, y));
  b.main->_thePlayingEffect = mode == 2 ? thePlayingEffect::ChangeFate : thePlayingEffect::None;
  size_t found = 0;
  for (auto _ : state) {
    auto list = b.main->FindMatch(grid);
    found = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.SetComplexityN(int64_t(side) * height);
  state.counters["cells"] = double(side) * height;
  state.counters["found"] = double(found);
  state.counters["ns/cell"] = benchmark::Counter(
      double(side) * height * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  static const char* const kModes[] = {"no runs", "random kinds",
                                       "change fate: every cell claimed"};
  state.SetLabel(kModes[mode]);
}
BENCHMARK(BM_FindMatch)
    ->ArgsProduct({{7, 16, 64, 128, 256}, {0, 1, 2}})
    ->ArgNames({"side", "mode"})
    ->Unit(benchmark::kMicrosecond);

void BM_DoEmptyDown(benchmark::State& state) {
  // A third of each column cleared at random places: compaction, refill and one drop
  // tween per cell. The board is rebuilt outside the timing for every call.
  const int side = int(state.range(0)), height = side == 7 ? 9 : side;
  Board b(side, height);
  Grid grid(side, height);
  Random random(11);
  for (auto _ : state) {
    state.PauseTiming();
    for (int x = 0; x < side; ++x)
      for (int y = 0; y < height; ++y) grid.at(x, y) = {};
    for (int x = 0; x < side; ++x)
      for (int y = 0; y < height; ++y)
        b.put(grid, x, y, random.range(0, 3) == 0 ? b.empty : b.patternKind(x, y));
    state.ResumeTiming();
    b.main->DoEmptyDown(grid);
    state.PauseTiming();
    b.clear(grid);
    state.ResumeTiming();
  }
  state.SetComplexityN(int64_t(side) * height);
  state.counters["ns/cell"] = benchmark::Counter(
      double(side) * height * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DoEmptyDown)
    ->Arg(7)
    ->Arg(16)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);

void BM_LookForAMove(benchmark::State& state) {
  // What the board at rest does twice a second to know whether it is dead, and once for a
  // hint: the cell kinds read from the objects, then the search for a swap that makes a
  // run. On the pattern board no swap does, so the search tries every pair.
  const bool dead = state.range(0) == 0;
  Board b(7, 9);
  Grid& grid = b.main->_arrayOfShapes;
  grid = Grid(7, 9);
  b.fillWithoutRuns(grid);
  if (!dead) b.put(grid, 1, 2, b.patternKind(0, 0)), b.put(grid, 0, 1, b.patternKind(0, 0));
  bool found = false;
  for (auto _ : state) {
    const KindGrid kinds = b.main->CellKinds();
    found = !AnyFiringGem(kinds) && FindSwap(kinds, false).has_value();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found ? 1 : 0;
  state.SetLabel(dead ? "7x9 without a move: every pair tried" : "7x9 with a move");
}
BENCHMARK(BM_LookForAMove)->Arg(0)->Arg(1)->ArgNames({"live"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
