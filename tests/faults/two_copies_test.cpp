// Two copies of the game saving their records into one file at the same time.
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "run_game.h"

namespace gt::testing {
namespace {

// Each copy writes its own keys, again and again, while a reader reads the file as fast as
// it can: every save is answered "ok", every read finds a whole file, and no temporary is
// left once both have ended.
TEST(TwoCopies, SavingAtOnceEverySaveIsAnsweredAndTheFileStaysWhole) {
  ::signal(SIGPIPE, SIG_IGN);
  const fs::path dir = scratchFolder("two-copies");
  const fs::path prefs = dir / "prefs.json";
  const fs::path assets = fs::path(GEMTAP_SOURCE_DIR) / "assets";
  constexpr int kSaves = 400;
  DriverGame a(assets), b(assets);
  ASSERT_GT(a.pid, 0);
  ASSERT_GT(b.pid, 0);
  std::atomic<bool> done{false};
  int reads = 0, torn = 0;
  std::thread reader([&] {
    while (!done) {
      const std::string text = slurp(prefs);
      if (text.empty() && reads == 0) continue;  // not made yet
      ++reads;
      if (!nlohmann::json::parse(text, nullptr, false).is_object()) ++torn;
    }
  });
  auto stream = [&](const char* prefix) {
    std::string commands =
        nlohmann::json{{"cmd", "load"}, {"scene", "MainMenu"}, {"prefs_path", prefs.string()}}
            .dump() +
        "\n";
    for (int i = 1; i <= kSaves; ++i)
      commands += R"({"cmd":"setpref","key":")" + std::string(prefix) + std::to_string(i % 4) +
                  R"(","value":)" + std::to_string(i) + "}\n";
    return commands;
  };
  std::thread feedA([&] { a.send(stream("A")); });
  std::thread feedB([&] { b.send(stream("B")); });
  int failed = 0;
  std::string firstFailure;
  for (DriverGame* g : {&a, &b})
    for (int i = 0; i <= kSaves; ++i) {
      const std::string line = g->readLine();
      if (line.rfind("{\"ok\":true", 0) != 0 && failed++ == 0) firstFailure = line;
    }
  feedA.join();
  feedB.join();
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
  done = true;
  reader.join();

  std::printf("two copies: %d saves each, %d failed; %d reads of the file, %d torn\n", kSaves,
              failed, reads, torn);
  EXPECT_EQ(failed, 0) << "first: " << firstFailure;
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  auto last = nlohmann::json::parse(slurp(prefs), nullptr, false);
  ASSERT_TRUE(last.is_object()) << slurp(prefs);
  // The file is the last save of one of them, whole: its own keys at their last values.
  const char* writer = last.contains("A0") && last["A0"] == kSaves ? "A" : "B";
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(last.value(writer + std::to_string(k), -1), kSaves - (kSaves - k) % 4) << k;
  for (auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("prefs.json.tmp"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gt::testing
