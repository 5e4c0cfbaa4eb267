// Scene files, physics and drawing at the size of the game scene: a 7 by 9 board of
// trigger gems, the templates they come from, a few floors and a falling bird.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine.h"

namespace {

/// A scene like the game's: `templates` gem templates with a sprite and a trigger box,
/// and a board of 63 cells copied from them, each with a burst, plus HUD texts and buttons.
std::string boardScene(int templates) {
  std::string s = R"({"camera": {"position": [3, 4.9, -10], "size": 7.2}, "templates": [)";
  for (int t = 0; t < templates; ++t) {
    if (t) s += ",";
    s += R"({"name": "Gem)" + std::to_string(t) + R"(", "tag": "Untagged", "components": [
      {"type": "SpriteRenderer", "size": [0.9, 0.9], "color": [1, 0.3, 0.4, 1]},
      {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true},
      {"type": "ParticleBurst", "count": 8, "speed": 2}]})";
  }
  s += R"(], "objects": [)";
  for (int c = 0; c < 63; ++c) {
    if (c) s += ",";
    s += R"({"name": "Cell)" + std::to_string(c) + R"(", "position": [)" + std::to_string(c % 7) +
         ", " + std::to_string(c / 7) + R"(, -1], "components": [
      {"type": "SpriteRenderer", "size": [0.9, 0.9]},
      {"type": "BoxCollider2D", "isTrigger": true}]})";
  }
  for (int i = 0; i < 10; ++i)
    s += R"(, {"name": "Label)" + std::to_string(i) + R"(", "components": [
      {"type": "UIText", "text": "Score", "rect": [0, 0, 540, 40]},
      {"type": "UIButton", "rect": [0, 40, 100, 40]}]})";
  s += "]}";
  return s;
}

void BM_LoadSceneText(benchmark::State& state) {
  gt::Engine engine;
  engine.log().setEcho(false);
  std::string scene = boardScene(int(state.range(0)));
  for (auto _ : state) {
    bool ok = engine.loadSceneText("Bench.json", scene);
    benchmark::DoNotOptimize(ok);
  }
  state.SetLabel(std::to_string(state.range(0)) + " templates, 73 objects, " +
                 std::to_string(scene.size() / 1024) + " KiB");
}
BENCHMARK(BM_LoadSceneText)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

/// One physics step of the board: 63 trigger cells, `floors` static floors, one body.
void BM_PhysicsStep(benchmark::State& state) {
  gt::Engine engine;
  engine.log().setEcho(false);
  engine.loadSceneText("Bench.json", boardScene(16));
  for (int i = 0; i < state.range(0); ++i) {
    gt::Obj floor = engine.objects().create("Floor");
    floor->setPosition({float(i), -3, 0});
    floor->add<gt::BoxCollider2D>();
  }
  gt::Obj bird = engine.objects().create("Bird");
  bird->setPosition({0, 12, 0});
  bird->add<gt::RigidBody2D>().setVelocity({1, 0});
  bird->add<gt::CircleCollider2D>().isTrigger = true;
  engine.frame(1 / 60.0f);
  for (auto _ : state) engine.physics().step(1 / 60.0f);
  state.SetLabel(std::to_string(state.range(0)) + " floors");
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_PointQuery(benchmark::State& state) {
  gt::Engine engine;
  engine.log().setEcho(false);
  engine.loadSceneText("Bench.json", boardScene(16));
  engine.frame(1 / 60.0f);
  int x = 0;
  for (auto _ : state) {
    gt::Obj hit = engine.physics().pointQuery({float(x % 7), float(x % 9)});
    benchmark::DoNotOptimize(hit);
    ++x;
  }
}
BENCHMARK(BM_PointQuery)->Unit(benchmark::kMicrosecond);

/// The draw list of the board with a burst of `bursts` particles on every cell.
void BM_DrawList(benchmark::State& state) {
  gt::Engine engine;
  engine.log().setEcho(false);
  engine.loadSceneText("Bench.json", boardScene(16));
  static const gt::Sprite gem{"sprites/gem.svg", {}, {}, true};
  for (gt::Obj cell : engine.objects().all())
    if (!cell->isTemplate() && cell->name().starts_with("Cell")) {
      cell->get<gt::SpriteRenderer>()->sprite = &gem;
      cell->add<gt::ParticleBurst>().count = int32_t(state.range(0));
    }
  engine.frame(1 / 60.0f);
  engine.frame(1 / 60.0f);
  size_t items = 0;
  for (auto _ : state) {
    gt::DrawList list = engine.draw();
    items = list.items.size();
    benchmark::DoNotOptimize(items);
  }
  state.SetLabel(std::to_string(items) + " items");
}
BENCHMARK(BM_DrawList)->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
