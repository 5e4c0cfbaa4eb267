// The frame in which a special gem is tapped on the game scene, and the frames of a flying bird.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/registry.h"
#include "board/main.h"
#include "board/records.h"
#include "platform/engine.h"

namespace {

/// The game scene after its countdown, with the board at rest.
struct Game {
  gt::Engine engine{gt::EngineConfig{std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets", 5}};
  gt::Main* main = nullptr;
  Game() {
    engine.log().setEcho(false);
    gt::registerGameComponents(engine);
    engine.prefs().setInt(gt::records::kTutorial, 1);
    if (!engine.loadScene("Game")) return;
    main = engine.findAll<gt::Main>().front();
    engine.frame(1.0f / 60);
    for (int i = 0; i < 400; ++i) engine.frame(1.0f / 60);
    settle();
  }
  void settle() {
    for (int i = 0; i < 2000 && main->AnyCellMoving(); ++i) engine.frame(1.0f / 60);
  }
  void place(int x, int y, gt::Obj templ) {
    gt::Obj& cell = main->_arrayOfShapes.at(x, y);
    engine.tweens().killAll(cell);
    engine.destroy(cell);
    cell = engine.spawn(templ, {float(x), float(y), -1}, main->BoardRotation());
  }
  void tap(float x, float y) { engine.input().injectTap(engine.camera().worldToScreen({x, y, 0})); }
};

const char* const kKinds[] = {"_theRandomizeGem", "_theChangeFateGem",   "_theFlappyBirdGem",
                              "_theResetimeGem",  "_theBlackHoleGem",    "_theBombGem",
                              "_theFreezeGem",    "_theIncreasetimeGem", "_theBlindnessGem"};

// One frame: the tap on the special gem, its dispatch, its power's first step and the
// resolution of that frame. Between iterations (not timed) the power runs out and the board
// comes back to rest.
void BM_TapFrame(benchmark::State& state) {
  Game g;
  if (!g.main) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  const std::string field = kKinds[state.range(0)];
  const gt::ComponentType* type = g.engine.components().find("Main");
  const gt::Obj templ = *static_cast<gt::Obj*>(type->field(field)->ref(*g.main));
  for (auto _ : state) {
    state.PauseTiming();
    g.place(3, 4, templ);
    g.engine.frame(1.0f / 60);
    g.settle();
    g.tap(3, 4);
    state.ResumeTiming();
    g.engine.frame(1.0f / 60);
    state.PauseTiming();
    for (int i = 0; i < 240; ++i) g.engine.frame(1.0f / 60);
    g.settle();
    state.ResumeTiming();
  }
  state.SetLabel(field);
}
BENCHMARK(BM_TapFrame)->DenseRange(0, 8)->Iterations(30)->Unit(benchmark::kMicrosecond);

// A quiet frame of the board at rest, without and with a bird in play (with one, the match
// check asks the physics for every non-empty cell).
void BM_QuietFrame(benchmark::State& state) {
  Game g;
  if (!g.main) {
    state.SkipWithError("the game scene did not load");
    return;
  }
  if (state.range(0)) {
    g.main->CreateAFlappyBird({-3, 30, -4});  // far above the board: it touches nothing
    if (auto* body = g.main->_currentFlappyBirdCharacter->get<gt::RigidBody2D>())
      body->gravityScale = 0;
  }
  for (auto _ : state) g.engine.frame(1.0f / 60);
  state.SetLabel(state.range(0) ? "with a bird" : "no bird");
}
BENCHMARK(BM_QuietFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
