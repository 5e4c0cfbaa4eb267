// The end-of-game save of the records (each change written through to the file) and the
// two record reads of every frame's bookkeeping.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "board/main.h"
#include "board/records.h"
#include "platform/engine.h"

namespace {

namespace fs = std::filesystem;

struct Board {
  gt::Engine engine;
  gt::Main* main = nullptr;
  fs::path dir;
  explicit Board(bool onFile) {
    engine.log().setEcho(false);
    if (onFile) {
      dir = fs::temp_directory_path() / ("gemtap_bench_records_" + std::to_string(getpid()));
      fs::create_directories(dir);
      engine.setPrefs(std::make_unique<gt::Prefs>(dir / "prefs.json", &engine.log()));
    }
    gt::Obj board = engine.objects().create("Board");
    main = &board->add<gt::Main>();
    gt::Obj levelText = engine.objects().create("LevelText");
    levelText->add<gt::TextMesh>();
    main->_LevelTextValue = levelText;
  }
  ~Board() {
    if (!dir.empty()) fs::remove_all(dir);
  }
};

// A new best score and a new best level: three writes through to the file.
void BM_SetScoreNewRecords(benchmark::State& state) {
  Board b(true);
  int32_t score = 0;
  for (auto _ : state) {
    ++score;
    gt::Main::SetText(b.main->_LevelTextValue, std::to_string(score));
    b.main->SetScore(score);
  }
}
BENCHMARK(BM_SetScoreNewRecords)->Unit(benchmark::kMicrosecond);

// No record beaten: only the last score is written.
void BM_SetScoreNoRecord(benchmark::State& state) {
  Board b(true);
  b.engine.prefs().setInt(gt::records::kHighScore, 1 << 30);
  b.engine.prefs().setInt(gt::records::kHighLevel, 1 << 30);
  gt::Main::SetText(b.main->_LevelTextValue, "3");
  int32_t score = 0;
  for (auto _ : state) b.main->SetScore(++score);
}
BENCHMARK(BM_SetScoreNoRecord)->Unit(benchmark::kMicrosecond);

// What the bookkeeping reads in every frame: the best score and the best level.
void BM_FrameRecordReads(benchmark::State& state) {
  Board b(true);
  b.engine.prefs().setInt(gt::records::kHighScore, 120);
  b.engine.prefs().setInt(gt::records::kHighLevel, 3);
  for (auto _ : state) {
    int32_t sum = b.engine.prefs().getInt(gt::records::kHighScore) +
                  b.engine.prefs().getInt(gt::records::kHighLevel);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FrameRecordReads);

}  // namespace

BENCHMARK_MAIN();
