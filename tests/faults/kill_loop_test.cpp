// The kill loop: the game killed (SIGKILL) at random moments while it saves its records, again
// and again; after every kill the records file is whole and holds every record acknowledged.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/log.h"
#include "platform/prefs.h"
#include "run_game.h"

namespace gt::testing {
namespace {

using Clock = std::chrono::steady_clock;

/// How many kills: GEMTAP_KILLS, else a short loop for every `make test`.
int killCount() {
  const char* n = std::getenv("GEMTAP_KILLS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 60;
}

/// The game's driver as a child process with pipes on stdin and stdout.
struct Game {
  pid_t pid = -1;
  int in = -1, out = -1;

  explicit Game(const fs::path& assets) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      const std::string a = assets.string();
      ::execl(GEMTAP_BINARY, GEMTAP_BINARY, "--driver", "--assets", a.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
  }
  ~Game() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  bool send(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
      ssize_t w = ::write(in, text.data() + done, text.size() - done);
      if (w <= 0) return false;
      done += size_t(w);
    }
    return true;
  }
  /// One reply line, or "" once the game is gone.
  std::string readLine() {
    std::string line;
    char c;
    while (::read(out, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return "";
  }
  int killNow() {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
};

constexpr const char* kKeys[] = {"HighScore", "HighLevel", "LastScore"};

TEST(KillLoop, NoKillTearsTheRecordsOrLosesOneThatWasAcknowledged) {
  ::signal(SIGPIPE, SIG_IGN);  // writing to a game just killed
  const fs::path dir = scratchFolder("kills");
  const fs::path prefs = dir / "prefs.json";
  const fs::path assets = fs::path(GEMTAP_SOURCE_DIR) / "assets";
  std::mt19937 rng(20261223);
  std::map<std::string, int64_t> acked;  // the last value each key was acknowledged at
  int64_t next = 1;                      // values only grow, so an old file shows as a loss
  int kills = 0, killedWhileSaving = 0;
  long acknowledged = 0;
  for (int round = 0; round < killCount(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Game game(assets);
    ASSERT_GT(game.pid, 0);
    const nlohmann::json load = {
        {"cmd", "load"}, {"scene", "Game"}, {"seed", round}, {"prefs_path", prefs.string()}};
    ASSERT_TRUE(game.send(load.dump() + "\n"));
    const std::string loaded = game.readLine();
    ASSERT_EQ(loaded.rfind("{\"ok\":true", 0), 0u) << loaded;

    // A stream of saves with frames of play between them, sent ahead of the replies so that
    // the game is busy saving when the kill comes.
    const int sent = 400;
    std::vector<std::pair<std::string, int64_t>> writes;
    std::string commands;
    for (int i = 0; i < sent; ++i) {
      writes.emplace_back(kKeys[i % 3], next++);
      commands += R"({"cmd":"setpref","key":")" + writes.back().first + R"(","value":)" +
                  std::to_string(writes.back().second) + "}\n";
      if (i % 20 == 19)
        commands += R"({"cmd":"step","frames":2})"
                    "\n";
    }
    std::thread writer([&] { game.send(commands); });
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 80'000));
    game.killNow();
    writer.join();
    ++kills;

    // Every save the game answered "ok" was in the file before the answer.
    size_t w = 0;
    for (std::string line; !(line = game.readLine()).empty();) {
      auto reply = nlohmann::json::parse(line, nullptr, false);
      ASSERT_TRUE(reply.is_object()) << line;
      if (reply.contains("frame")) continue;  // a step
      ASSERT_LT(w, writes.size());
      ASSERT_EQ(reply["ok"], true) << line;
      acked[writes[w].first] = writes[w].second;
      ++w;
      ++acknowledged;
    }
    if (w > 0 && w < writes.size()) ++killedWhileSaving;

    if (!fs::exists(prefs)) {  // killed before the first save of all
      ASSERT_TRUE(acked.empty());
      continue;
    }
    // The file is whole: it parses as the game's own store reads it, nothing set aside.
    Log log;
    log.setEcho(false);
    Prefs after(prefs, &log);
    ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
    auto json = nlohmann::json::parse(slurp(prefs), nullptr, false);
    ASSERT_TRUE(json.is_object()) << slurp(prefs);
    for (auto& [key, value] : acked) {
      EXPECT_GE(after.getInt(key), value) << key << ": an acknowledged record was lost";
      EXPECT_LT(after.getInt(key), next) << key << ": a value never sent";
    }
    for (auto& e : fs::directory_iterator(dir))
      ASSERT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos);
  }
  std::printf("kill loop: %d kills (%d while saving), %ld acknowledged saves, none lost\n", kills,
              killedWhileSaving, acknowledged);
  EXPECT_GT(killedWhileSaving, kills / 4) << "the kills should mostly land while saving";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gt::testing
