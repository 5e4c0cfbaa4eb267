// Whole games through the real binary's automation protocol: countdown, moves, the pause
// menu, time-up, the score board and the records it leaves in the preferences file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "board/records.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

/// One `gemtap --driver` process: a JSON line in, a JSON line out.
class Driver {
 public:
  Driver() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      execl(GEMTAP_BINARY, GEMTAP_BINARY, "--driver", "--mute", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Driver() {
    if (to_ >= 0) close(to_);
    if (pid_ > 0) {
      int status = 0;
      for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    if (from_ >= 0) close(from_);
  }
  bool running() const { return pid_ > 0 && to_ >= 0; }

  /// Sends one command and returns its reply; a reply that is not {"ok": true} fails the test.
  json send(const json& cmd) {
    json reply = raw(cmd);
    EXPECT_TRUE(reply.value("ok", false)) << cmd.dump() << " -> " << reply.dump();
    return reply;
  }
  json raw(const json& cmd) {
    const std::string line = cmd.dump() + "\n";
    if (write(to_, line.data(), line.size()) != ssize_t(line.size()))
      return {{"ok", false}, {"error", "write"}};
    std::string reply;
    while (true) {
      const auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        reply = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        break;
      }
      // A guard against a hung process, not a speed check: generous on purpose.
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, 120000) <= 0) return {{"ok", false}, {"error", "no reply"}};
      char chunk[65536];
      const ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) return {{"ok", false}, {"error", "driver closed"}};
      buffer_.append(chunk, size_t(n));
    }
    json parsed = json::parse(reply, nullptr, false);
    if (parsed.is_discarded()) return {{"ok", false}, {"error", "not JSON: " + reply}};
    return parsed;
  }

  json main(std::initializer_list<const char*> fields) {
    json names = json::array();
    for (const char* f : fields) names.push_back(f);
    return send({{"cmd", "get"}, {"component", "Main"}, {"fields", names}})["values"];
  }
  void step(int frames) { send({{"cmd", "step"}, {"frames", frames}}); }
  /// Steps until a field of Main becomes `value`; false when it never does.
  bool stepUntil(const char* field, const json& value, int maxFrames, int chunk = 10) {
    for (int done = 0; done < maxFrames; done += chunk) {
      if (main({field})[field] == value) return true;
      step(chunk);
    }
    return main({field})[field] == value;
  }
  /// Steps until no cell of the board moves (the cascades of the start are over).
  bool settle(int maxFrames) {
    for (int done = 0; done <= maxFrames; done += 5) {
      bool moving = false;
      const json grid = send({{"cmd", "grid"}});
      for (const auto& column : grid["cells"])
        for (const auto& cell : column)
          moving = moving || (cell.is_object() && cell.value("moving", false));
      if (!moving) return true;
      step(5);
    }
    return false;
  }
  /// The text of the named object (the first one of that name).
  std::string text(const std::string& object) {
    json r = send({{"cmd", "objects"}, {"name", object}});
    if (r["objects"].empty()) return "<no object " + object + ">";
    return r["objects"][0].value("text", std::string("<no text>"));
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffer_;
};

class WholeGameTest : public ::testing::Test {
 protected:
  fs::path dir, prefsFile;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gemtap_whole_game_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    prefsFile = dir / "prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  json load(Driver& d, double timerCoef) {
    return d.send({{"cmd", "load"},
                   {"scene", "Game"},
                   {"seed", 7},
                   {"prefs_path", prefsFile.string()},
                   {"prefs", {{"Tutorial", 1}}},
                   {"set", {{"Main._timerCoef", timerCoef}}}});
  }
  /// The stored records as a fresh run of the game would read them.
  gt::Prefs reopened() {
    static gt::Log log;
    log.setEcho(false);
    return gt::Prefs(prefsFile, &log);
  }
  /// Plays the first swap the move finder offers; on a board without one, lays out a swap
  /// that must make a row (kinds A A B in row 0 and A above the B) and plays that. Returns
  /// false when the grid cannot be read.
  bool playOneSwap(Driver& d) {
    const json swaps = d.send({{"cmd", "moves"}})["swaps"];
    if (swaps.is_array() && !swaps.empty()) {
      tapCell(d, swaps[0][0]);
      tapCell(d, swaps[0][1]);
      return true;
    }
    json grid = d.send({{"cmd", "grid"}});
    if (!grid.contains("cells") || grid["width"].get<int>() < 3 || grid["height"].get<int>() < 2)
      return false;
    std::string a = grid["cells"][0][0]["name"], b;
    for (const auto& column : grid["cells"])
      for (const auto& cell : column) {
        const std::string name = cell["name"];
        if (name != a && name != "Empty(Clone)") b = name;
      }
    const auto templ = [](std::string n) {
      return n.substr(0, n.size() - std::string("(Clone)").size());
    };
    if (b.empty()) return false;
    struct Put {
      int x, y;
      std::string kind;
    };
    for (const Put& p : {Put{0, 0, a}, Put{1, 0, a}, Put{2, 0, b}, Put{2, 1, a}})
      d.send({{"cmd", "place"}, {"cell", {p.x, p.y}}, {"template", templ(p.kind)}});
    tapCell(d, {2, 1});
    tapCell(d, {2, 0});
    return true;
  }
  /// Taps the middle of a cell [column, row] and runs that frame.
  static void tapCell(Driver& d, const json& cell) {
    d.send({{"cmd", "tap"}, {"world", cell}});
    d.step(1);
  }
};

TEST_F(WholeGameTest, FirstGameSavesItsRecordsAndTheSecondShowsThem) {
  int32_t firstScore = 0, firstLevel = 0, secondScore = 0;
  {
    Driver d;
    ASSERT_TRUE(d.running());
    ASSERT_EQ(load(d, 2.0)["scene"], "Game");
    EXPECT_EQ(d.main({"isCountingDown"})["isCountingDown"], true);
    ASSERT_TRUE(d.stepUntil("isCountingDown", false, 600));
    EXPECT_EQ(d.main({"isPaused"})["isPaused"], false);

    ASSERT_TRUE(d.settle(600));
    d.step(2);
    const int32_t beforeSwap = d.main({"_scoreTotal"})["_scoreTotal"];
    ASSERT_TRUE(playOneSwap(d));
    d.step(120);
    EXPECT_GT(d.main({"_scoreTotal"})["_scoreTotal"].get<int32_t>(), beforeSwap)
        << "the swap scored";

    // The pause menu stops the timer at once and time itself once the menu is in.
    const std::string pause = d.main({"_PauseButton"})["_PauseButton"];
    const std::string play = d.main({"_PlayButton"})["_PlayButton"];
    d.send({{"cmd", "tap"}, {"object", pause}});
    d.step(1);
    EXPECT_EQ(d.main({"isPaused"})["isPaused"], true);
    const float heldAt = d.main({"timing"})["timing"];
    d.step(60);
    EXPECT_EQ(d.send({{"cmd", "platform"}})["timeScale"], 0);
    EXPECT_EQ(d.main({"timing"})["timing"].get<float>(), heldAt);
    d.send({{"cmd", "tap"}, {"object", play}});
    d.step(1);
    EXPECT_EQ(d.main({"isPaused"})["isPaused"], false);
    EXPECT_EQ(d.send({{"cmd", "platform"}})["timeScale"], 1);
    d.step(30);
    EXPECT_GT(d.main({"timing"})["timing"].get<float>(), heldAt);

    ASSERT_TRUE(d.stepUntil("isEnded", true, 1200, 20));
    firstScore = d.main({"_scoreTotal"})["_scoreTotal"];
    firstLevel = d.main({"level"})["level"];
    EXPECT_FALSE(reopened().hasKey(gt::records::kLastScore)) << "saved before the end sound";
    d.step(150);  // the score board is in place 2.4 s after time-up

    const json prefs = d.send({{"cmd", "prefs"}})["prefs"];
    EXPECT_EQ(prefs["HighScore"], firstScore);
    EXPECT_EQ(prefs["LastScore"], firstScore);
    EXPECT_EQ(prefs.value("HighLevel", 0), firstLevel);
    const json board = d.main({"_CurrentScore", "_BestScore", "_CurrentLevel", "_BestLevel"});
    EXPECT_EQ(d.text(board["_CurrentScore"]), std::to_string(firstScore));
    EXPECT_EQ(d.text(board["_BestScore"]), "0");
    EXPECT_EQ(d.text(board["_CurrentLevel"]), std::to_string(firstLevel));
    EXPECT_EQ(d.text(board["_BestLevel"]), "0");
  }
  {
    gt::Prefs saved = reopened();
    EXPECT_EQ(saved.getInt(gt::records::kHighScore), firstScore);
    EXPECT_EQ(saved.getInt(gt::records::kLastScore), firstScore);
    EXPECT_EQ(saved.getInt(gt::records::kHighLevel), firstLevel);
  }
  {
    Driver d;  // a new run of the app on the same records
    ASSERT_TRUE(d.running());
    load(d, 4.0);
    ASSERT_TRUE(d.stepUntil("isEnded", true, 1200, 20));
    secondScore = d.main({"_scoreTotal"})["_scoreTotal"];
    d.step(150);
    const json board = d.main({"_CurrentScore", "_BestScore", "_BestLevel"});
    EXPECT_EQ(d.text(board["_CurrentScore"]), std::to_string(secondScore));
    EXPECT_EQ(d.text(board["_BestScore"]), std::to_string(firstScore));
    EXPECT_EQ(d.text(board["_BestLevel"]), std::to_string(firstLevel));
  }
  gt::Prefs saved = reopened();
  EXPECT_EQ(saved.getInt(gt::records::kHighScore), std::max(firstScore, secondScore));
  EXPECT_EQ(saved.getInt(gt::records::kLastScore), secondScore);
}

TEST_F(WholeGameTest, ReloadRightAfterTimeUpSavesNothingAndStartsAfresh) {
  Driver d;
  ASSERT_TRUE(d.running());
  load(d, 4.0);
  ASSERT_TRUE(d.stepUntil("isEnded", true, 1200, 5));
  const std::string reload = d.main({"_ReloadButton"})["_ReloadButton"];
  d.send({{"cmd", "tap"}, {"object", reload}});
  d.step(60);  // well past the half second at which the records would have been saved
  EXPECT_FALSE(d.send({{"cmd", "prefs"}})["prefs"].contains("LastScore"));
  EXPECT_FALSE(reopened().hasKey(gt::records::kLastScore));
  const json fresh = d.main({"isEnded", "isCountingDown", "timing"});
  EXPECT_EQ(fresh["isEnded"], false);
  EXPECT_EQ(fresh["isCountingDown"], true);
  EXPECT_EQ(fresh["timing"], 0);
  EXPECT_EQ(d.send({{"cmd", "platform"}})["timeScale"], 1);
}

}  // namespace
