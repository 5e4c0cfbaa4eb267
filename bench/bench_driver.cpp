// What one driver command costs on the real game board: parsing, carrying out, replying.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app.h"
#include "driver/session.h"

namespace {

// Times the driver from command text to reply text: a JSON line goes into replyTo() with a
// session, and the reply comes back as a string. Most benchmarks hand their line to runCommand(),
// which prepares a game in play and repeats the line on that one session, so whatever a command
// changes carries over to the next iteration. The loading and prefs benchmarks open a session of
// their own with the same options.
gt::DriverOptions gameOptions() {
  gt::DriverOptions o;
  o.assets = std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets";
  o.echoLog = false;
  o.host = gt::gameDriverHost();
  return o;
}

// A session past the countdown of the Game scene, with play going on.
struct GameInPlay {
  gt::driver::Session session{gameOptions()};
  std::string loaded;
  GameInPlay() {
    // The load has to come before the step, which advances the loaded scene. Its reply is kept for
    // ok() to judge; the reply to the step is dropped.
    loaded = gt::driver::replyTo(session,
                                 R"({"cmd":"load","scene":"Game","seed":7,"prefs":{"Tutorial":1},)"
                                 R"("set":{"Main._timerCoef":0.001}})");
    gt::driver::replyTo(session, R"({"cmd":"step","frames":300})");
  }
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  bool ok() const { return loaded.rfind(R"({"ok":true)", 0) == 0; }
};

void runCommand(benchmark::State& state, const std::string& line) {
  GameInPlay game;
  if (!game.ok()) {
    // The reply to the failed load serves as the error text.
    state.SkipWithError(game.loaded.c_str());
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    std::string reply = gt::driver::replyTo(game.session, line);
    // Counts reply bytes only, so the reported throughput is that of output.
    bytes += reply.size();
    benchmark::DoNotOptimize(reply);
  }
  state.SetBytesProcessed(int64_t(bytes));
}

void BM_Platform(benchmark::State& s) {
  runCommand(s, R"({"cmd":"platform"})");
}
void BM_Grid(benchmark::State& s) {
  runCommand(s, R"({"cmd":"grid"})");
}
void BM_GetMain(benchmark::State& s) {
  runCommand(
      s,
      R"({"cmd":"get","component":"Main","fields":["_scoreTotal","level","timing","isPaused"]})");
}
void BM_ObjectsPrefix(benchmark::State& s) {
  runCommand(s, R"({"cmd":"objects","name":"Gem*"})");
}
void BM_StepOneFrame(benchmark::State& s) {
  runCommand(s, R"({"cmd":"step"})");
}
void BM_BadJson(benchmark::State& s) {
  // The object is cut off after the comma, so this measures the reply to a line that does not
  // parse.
  runCommand(s, R"({"cmd":"step",)");
}

void BM_LoadGame(benchmark::State& state) {
  gt::driver::Session session(gameOptions());
  // From the second iteration on, the load replaces a scene already in the session.
  for (auto _ : state)
    benchmark::DoNotOptimize(gt::driver::replyTo(
        session, R"({"cmd":"load","scene":"Game","seed":7,"prefs":{"Tutorial":1}})"));
}

// The "prefs" reply over a store of N records: linear in N.
void BM_PrefsReply(benchmark::State& state) {
  gt::driver::Session session(gameOptions());
  // The keys k0, k1 and so on are distinct, so N commands leave N records, stored before timing
  // starts.
  for (int64_t i = 0; i < state.range(0); ++i)
    gt::driver::replyTo(session,
                        R"({"cmd":"setpref","key":"k)" + std::to_string(i) + R"(","value":1})");
  for (auto _ : state) benchmark::DoNotOptimize(gt::driver::replyTo(session, R"({"cmd":"prefs"})"));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_Platform);
BENCHMARK(BM_Grid);
BENCHMARK(BM_GetMain);
BENCHMARK(BM_ObjectsPrefix);
BENCHMARK(BM_StepOneFrame);
BENCHMARK(BM_BadJson);
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);
// Runs with 1000, 10000 and 100000 records; Complexity() fits a growth curve to the times using
// the N set above.
BENCHMARK(BM_PrefsReply)
    ->RangeMultiplier(10)
    ->Range(1000, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
