// The kill loop: the game killed (SIGKILL) at random moments while it saves its records, again
// and again; after every kill the records file is whole and holds every record acknowledged.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <thread>

#include "platform/log.h"
#include "platform/prefs.h"
#include "run_game.h"

namespace gt::testing {
namespace {

/// How many kills: GEMTAP_KILLS, else a short loop for every `make test`.
int killCount() {
  const char* n = std::getenv("GEMTAP_KILLS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 60;
}

// Saved through the driver, between frames of play; values only grow, so that an old file
// shows as a loss.
constexpr const char* kProbes[] = {"Probe1", "Probe2", "Probe3"};
// Saved by the game itself when its time is up; it only ever raises them.
constexpr const char* kRaised[] = {"HighScore", "HighLevel"};

// A game is over and saved about 312 frames after it starts at this pace: the first step
// brings it close, so that its own save falls among the driver's.
constexpr int kLeadFrames = 290;
constexpr int kSaves = 200;

TEST(KillLoop, NoKillTearsTheRecordsOrLosesOneThatWasAcknowledged) {
  ::signal(SIGPIPE, SIG_IGN);  // writing to a game just killed
  const fs::path dir = scratchFolder("kills");
  const fs::path prefs = dir / "prefs.json";
  const fs::path assets = fs::path(GEMTAP_SOURCE_DIR) / "assets";
  std::mt19937 rng(20261223);
  std::map<std::string, int64_t> acked;  // the highest value each key was acknowledged at
  int64_t next = 1;
  int kills = 0, killedWhileSaving = 0, gamesSaved = 0, savedUnseen = 0;
  long acknowledged = 0;
  for (int round = 0; round < killCount(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DriverGame game(assets);
    ASSERT_GT(game.pid, 0);
    const nlohmann::json load = {{"cmd", "load"},
                                 {"scene", "Game"},
                                 {"seed", round},
                                 {"prefs_path", prefs.string()},
                                 // -1: no game of this round has saved its score yet
                                 {"prefs", {{"Tutorial", 1}, {"LastScore", -1}}},
                                 {"set", {{"Main._timerCoef", 8}}}};
    ASSERT_TRUE(game.send(load.dump() + "\n"));
    const std::string loaded = game.readLine();
    ASSERT_EQ(loaded.rfind("{\"ok\":true", 0), 0u) << loaded;

    // Frames of play, then saves each followed by a frame and a look at the records, all
    // sent ahead of the replies so that the game is busy when the kill comes.
    std::vector<std::pair<std::string, int64_t>> writes;
    std::string commands = R"({"cmd":"step","frames":)" + std::to_string(kLeadFrames) + "}\n";
    for (int i = 0; i < kSaves; ++i) {
      writes.emplace_back(kProbes[i % 3], next++);
      commands += R"({"cmd":"setpref","key":")" + writes.back().first + R"(","value":)" +
                  std::to_string(writes.back().second) + "}\n" +
                  R"({"cmd":"step"})"
                  "\n"
                  R"({"cmd":"prefs"})"
                  "\n";
    }
    std::thread writer([&] { game.send(commands); });
    // The kill comes after a random number of replies (whatever the disk's speed, the game
    // is then amid its saves), a random moment into the next one.
    std::vector<std::string> replies;
    const size_t killAfter = rng() % (3 * 40);
    for (std::string line; replies.size() < killAfter && !(line = game.readLine()).empty();)
      replies.push_back(line);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    game.killNow();
    writer.join();
    ++kills;
    for (std::string line; !(line = game.readLine()).empty();) replies.push_back(line);

    // Every save answered "ok", and every record the game showed, was in the file before
    // the answer: a save is done when setInt returns.
    size_t w = 0;
    std::optional<int64_t> lastScore;  // what the game saved when its time was up
    for (size_t i = 0; i < replies.size(); ++i) {
      auto reply = nlohmann::json::parse(replies[i], nullptr, false);
      ASSERT_TRUE(reply.is_object()) << replies[i];
      ASSERT_EQ(reply["ok"], true) << replies[i];
      if (i == 0 || i % 3 == 2) continue;  // a step
      if (i % 3 == 1) {
        ASSERT_LT(w, writes.size());
        acked[writes[w].first] = writes[w].second;
        ++w;
        ++acknowledged;
        continue;
      }
      const auto& shown = reply["prefs"];
      for (const char* key : kRaised)
        if (shown.contains(key)) acked[key] = std::max(acked[key], shown[key].get<int64_t>());
      if (shown.value("LastScore", -1) >= 0) lastScore = shown["LastScore"].get<int64_t>();
    }
    if (w > 0 && w < writes.size()) ++killedWhileSaving;

    // The file is whole: it parses as the game's own store reads it, nothing set aside.
    ASSERT_TRUE(fs::exists(prefs)) << "the load wrote the tutorial's record";
    Log log;
    log.setEcho(false);
    Prefs after(prefs, &log);
    ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
    auto json = nlohmann::json::parse(slurp(prefs), nullptr, false);
    ASSERT_TRUE(json.is_object()) << slurp(prefs);
    EXPECT_EQ(after.getInt("Tutorial"), 1);
    if (lastScore) {
      ++gamesSaved;
      EXPECT_EQ(after.getInt("LastScore"), *lastScore) << "the game's own save was lost";
    } else if (after.getInt("LastScore") >= 0) {
      ++savedUnseen;  // killed after the game's save, before it was shown
    }
    for (auto& [key, value] : acked)
      EXPECT_GE(after.getInt(key), value) << key << ": an acknowledged record was lost";
    for (const char* key : kProbes)
      EXPECT_LT(after.getInt(key), next) << key << ": a value never sent";
    // Nothing set aside; of the temporaries the kills left, only this round's, if any: each
    // start removes those of copies that are gone.
    int temporaries = 0;
    for (auto& e : fs::directory_iterator(dir)) {
      ASSERT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos);
      temporaries += e.path().filename().string().rfind("prefs.json.tmp-", 0) == 0;
    }
    EXPECT_LE(temporaries, 1);
  }
  std::printf(
      "kill loop: %d kills (%d amid the driver's saves), %ld saves acknowledged, %d games over "
      "and saved before the kill (%d more saved but not yet shown), none lost\n",
      kills, killedWhileSaving, acknowledged, gamesSaved, savedUnseen);
  EXPECT_GT(killedWhileSaving, kills / 2) << "the kills should mostly land amid the saves";
  EXPECT_GT(gamesSaved, 0) << "the game's own saves should be among them";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gt::testing
