// The game thread's time in the sound device's close after a quiet spell (the frame that
// closes it), and in the first clip after one (SDL's sound started again and the device
// opened). SDL_AUDIODRIVER and AUDIODEV choose the device as in the game, e.g.
// SDL_AUDIODRIVER=alsa AUDIODEV=null for ALSA's "null" sink.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/wav_file.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A tenth of a second of a 16-bit mono WAV at 44.1 kHz: decoded as it is, nothing to convert.
struct Clip {
  fs::path dir = fs::temp_directory_path() / ("gemtap_bench_sound_" + std::to_string(getpid()));
  gt::AudioClip clip;
  Clip() {
    fs::create_directories(dir);
    clip = {"sounds/tick.wav", "tick", dir / "tick.wav"};
    const uint32_t rate = 44100;
    std::vector<int16_t> samples(rate / 10, 1000);
    gt::sound_testing::writeWav(clip.file, rate, samples);
  }
  ~Clip() { fs::remove_all(dir); }
};

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The frame that closes the device: a clip played for the argument's milliseconds and
// stopped, then a quiet spell ticked. A sink that never waits (ALSA's "null") is closed by
// the same frame for giving up instead, once it has run ahead ("gave_up": the share of
// closes that did): either way the frame waits for the device's close, or hands it on. The
// mixer is made and dropped outside the timing, so each close is a fresh device's.
void BM_CloseAfterQuiet(benchmark::State& state) {
  Clip c;
  gt::Log log;
  log.setEcho(false);
  double gaveUp = 0;
  for (auto _ : state) {
    auto mixer = gt::openMixerAudio(log);
    mixer->play(c.clip, 1);
    if (!mixer->isOpen()) {
      state.SkipWithError("no sound device");
      break;
    }
    SDL_Delay(static_cast<Uint32>(state.range(0)));  // the sound thread at work
    mixer->stop(1);
    const auto t = Clock::now();
    mixer->tick(gt::MixerAudio::kIdleSeconds);
    state.SetIterationTime(since(t));
    if (mixer->isOpen()) state.SkipWithError("the device stayed open");
    gaveUp += mixer->silenced();
  }
  state.counters["gave_up"] = benchmark::Counter(gaveUp, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CloseAfterQuiet)
    ->Arg(0)
    ->Arg(30)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The first clip after a quiet close, once the close is over: SDL's sound started (if it
// was quit), the device opened, the clip decoded for it. A mixer that gave up on a sink
// that never waits instead of closing for quiet is replaced by a fresh one until one closes
// for quiet, outside the timing.
void BM_FirstClipAfterQuiet(benchmark::State& state) {
  Clip c;
  gt::Log log;
  log.setEcho(false);
  auto mixer = gt::openMixerAudio(log);
  auto closeForQuiet = [&] {
    for (int i = 0; i < 100; ++i) {
      mixer->stop(1);
      mixer->tick(gt::MixerAudio::kIdleSeconds);
      if (!mixer->silenced()) return true;
      mixer = gt::openMixerAudio(log);
      mixer->play(c.clip, 1);
    }
    return false;
  };
  for (auto _ : state) {
    if (!closeForQuiet()) {
      state.SkipWithError("the device never closed for quiet");
      break;
    }
    SDL_Delay(300);  // the close over, wherever it runs
    const auto t = Clock::now();
    mixer->play(c.clip, 1);
    state.SetIterationTime(since(t));
    if (!mixer->isOpen()) {
      state.SkipWithError("no sound device");
      break;
    }
  }
}
BENCHMARK(BM_FirstClipAfterQuiet)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
