// Heap allocations per frame, counted by a replaced global operator new: a frame at rest
// and a frame of a cascade, headless and in a window (SDL's offscreen video driver).
// GEMTAP_ALLOC_TRACE=1 prints the call stack of every allocation in the measured frames.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/registry.h"
#include "board/main.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_window.h"

namespace {
std::atomic<uint64_t> gAllocs{0}, gBytes{0};
// Set while the measured frames run and GEMTAP_ALLOC_TRACE is set: every allocation writes
// its call stack to stderr (module offsets, for addr2line -Cfipe).
std::atomic<bool> gTrace{false};

void trace() {
  static thread_local bool inside = false;
  if (inside || !gTrace.load(std::memory_order_relaxed)) return;
  inside = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  const char mark[] = "-- allocation\n";
  (void)!write(2, mark, sizeof mark - 1);
  backtrace_symbols_fd(frames, n, 2);
  inside = false;
}

void* counted(std::size_t n) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  trace();
  gBytes.fetch_add(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t a) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  trace();
  gBytes.fetch_add(n, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
  return counted(n);
}
void* operator new[](std::size_t n) {
  return counted(n);
}
// counted() reports failure by throwing, and an exception leaving a noexcept function would end
// the program, so it is turned into null here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
  return operator new(n, t);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return countedAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return countedAligned(n, a);
}
// Both malloc and aligned_alloc memory goes back through free, so every form of delete can ignore
// the size and alignment it is given.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace {

constexpr float kFrame = 1.0f / 60;

enum class Where { Headless, Window };
enum class What { GameAtRest, Cascade, MenuAtRest, BirdAtRest };

/// A scene run for a while, so that what it draws is rasterised and its lists have grown.
struct Run {
  gt::Engine engine{gt::EngineConfig{std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets", 5}};
  // Declared after engine and so destroyed before it; the window is opened with the engine's log.
  std::unique_ptr<gt::SdlWindow> window;
  gt::DrawList list;
  std::string error;

  Run(What what, Where where) {
    engine.log().setEcho(false);
    gt::registerGameComponents(engine);
    engine.prefs().setInt("Tutorial", 1);
    if (where == Where::Window) {
      ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
      gt::WindowOptions o;
      o.renderer = gt::RendererChoice::Software;
      window = gt::SdlWindow::open(o, engine.log(), &error);
      if (!window) return;
    }
    if (!engine.loadScene(what == What::MenuAtRest ? "MainMenu" : "Game", {}, &error)) return;
    gt::Main* main = what == What::MenuAtRest ? nullptr : engine.findAll<gt::Main>().front();
    if (what == What::Cascade) {
      // One gem kind: every refill makes runs, so the board clears and refills for ever.
      main->_listOfGems.resize(1);
    }
    for (int i = 0; i < 600; ++i) step();
    if (what == What::BirdAtRest) {
      // Far above the board and held there: the bird touches nothing, but while it is in
      // play the physics steps a body and the match search asks about cells under it.
      main->CreateAFlappyBird({-3, 30, -4});
      if (auto* body = main->_currentFlappyBirdCharacter->get<gt::RigidBody2D>())
        body->gravityScale = 0;
      for (int i = 0; i < 60; ++i) step();
    }
  }
  /// The serial of the newest object: it moves on in a frame that spawns something.
  uint64_t newestSerial() {
    uint64_t newest = 0;
    engine.objects().each([&](gt::GameObject& g) { newest = std::max(newest, g.serial()); });
    return newest;
  }
  void step() {
    engine.frame(kFrame);
    engine.draw(list);
    if (window) window->present(list);
  }
};

void count(benchmark::State& state, What what, Where where) {
  Run run(what, where);
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  const bool traced = std::getenv("GEMTAP_ALLOC_TRACE") != nullptr;
  if (traced) {
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder before the first traced allocation
  }
  // Every frame's allocations, and apart those of the frames that spawned nothing: a
  // spawn makes an object with its components, which start in the frame after it (a
  // sparkle's burst makes room for its particles then); any other frame should allocate
  // nothing.
  uint64_t frames = 0, allocs = 0, bytes = 0, quietFrames = 0, quietAllocs = 0;
  uint64_t newest = run.newestSerial();
  bool spawnedBefore = false;
  for (auto _ : state) {
    const uint64_t a0 = gAllocs.load(), b0 = gBytes.load();
    gTrace.store(traced);
    run.step();
    gTrace.store(false);
    const uint64_t made = gAllocs.load() - a0;
    allocs += made;
    bytes += gBytes.load() - b0;
    ++frames;
    state.PauseTiming();
    const uint64_t now = run.newestSerial();
    const bool quiet = now == newest && !spawnedBefore;
    if (quiet) {
      ++quietFrames;
      quietAllocs += made;
    }
    if (traced) {
      const char* end =
          quiet ? "-- end of a frame without a spawn\n" : "-- end of a frame with a spawn\n";
      (void)!write(2, end, strlen(end));
    }
    spawnedBefore = now != newest;
    newest = now;
    state.ResumeTiming();
  }
  auto per = [](uint64_t n, uint64_t d) {
    return d ? static_cast<double>(n) / static_cast<double>(d) : 0.0;
  };
  state.counters["allocs/frame"] = per(allocs, frames);
  state.counters["bytes/frame"] = per(bytes, frames);
  state.counters["quiet_frames"] = static_cast<double>(quietFrames);
  state.counters["allocs/quiet_frame"] = per(quietAllocs, quietFrames);
}

// A wake of the window's loop at rest: the steps owed since the last one (fifteen, at four
// pictures a second), the last drawn and presented. `cold`: after another program has had
// the caches while the game slept, as a player's machine mostly has (what is timed is the
// wake alone); else straight after the wake before, every cache warm.
// (150 wakes: the warm-up's 600 steps and 150 wakes of 15 stay within the game's 60 s.)
void wake(benchmark::State& state, What what, bool cold) {
  Run run(what, Where::Window);
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  std::vector<unsigned char> other(64u << 20);  // twice this machine's last-level cache
  for (auto _ : state) {
    state.PauseTiming();
    if (cold)
      for (size_t i = 0; i < other.size(); i += 64) ++other[i];
    state.ResumeTiming();
    for (int i = 0; i < 14; ++i) run.engine.frame(kFrame);
    run.step();
  }
  benchmark::DoNotOptimize(other.data());
}

// The steps of a game at rest alone, nothing drawn: a window's loop runs fifteen of them
// for each picture.
void BM_GameStepAtRest(benchmark::State& state) {
  Run run(What::GameAtRest, Where::Headless);
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  for (auto _ : state) run.engine.frame(kFrame);
}

void BM_GameWakeColdWindow(benchmark::State& s) {
  wake(s, What::GameAtRest, true);
}
void BM_MenuWakeColdWindow(benchmark::State& s) {
  wake(s, What::MenuAtRest, true);
}
void BM_GameWakeHotWindow(benchmark::State& s) {
  wake(s, What::GameAtRest, false);
}
void BM_MenuWakeHotWindow(benchmark::State& s) {
  wake(s, What::MenuAtRest, false);
}

void BM_GameAtRestHeadless(benchmark::State& s) {
  count(s, What::GameAtRest, Where::Headless);
}
void BM_GameAtRestWindow(benchmark::State& s) {
  count(s, What::GameAtRest, Where::Window);
}
void BM_MenuAtRestWindow(benchmark::State& s) {
  count(s, What::MenuAtRest, Where::Window);
}
void BM_BirdAtRestHeadless(benchmark::State& s) {
  count(s, What::BirdAtRest, Where::Headless);
}
void BM_CascadeHeadless(benchmark::State& s) {
  count(s, What::Cascade, Where::Headless);
}
void BM_CascadeWindow(benchmark::State& s) {
  count(s, What::Cascade, Where::Window);
}
BENCHMARK(BM_GameAtRestHeadless)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameAtRestWindow)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuAtRestWindow)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BirdAtRestHeadless)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CascadeHeadless)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CascadeWindow)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameStepAtRest)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameWakeColdWindow)->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuWakeColdWindow)->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameWakeHotWindow)->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuWakeHotWindow)->Iterations(150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
