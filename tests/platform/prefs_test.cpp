#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/log.h"

namespace gt {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path file;
  Log log;
  void SetUp() override {
    log.setEcho(false);
    dir = fs::temp_directory_path() /
          ("gemtap-prefs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  void writeFile(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".damaged-") != std::string::npos)
        out.push_back(e.path());
    return out;
  }
};

TEST_F(PrefsTest, ValuesSurviveARestartAndMissingKeysReadZero) {
  {
    Prefs p(file, &log);
    EXPECT_EQ(p.getInt("HighScore"), 0);
    p.setInt("HighScore", 1230);
    p.setInt("Tutorial", 1);
    p.setInt("LastScore", -5);
    p.setInt("weird \"key\"\\", INT32_MIN);
  }
  Prefs again(file, &log);
  EXPECT_EQ(again.getInt("HighScore"), 1230);
  EXPECT_EQ(again.getInt("Tutorial"), 1);
  EXPECT_EQ(again.getInt("LastScore"), -5);
  EXPECT_EQ(again.getInt("weird \"key\"\\"), INT32_MIN);
  EXPECT_EQ(again.getInt("HighLevel"), 0);
  EXPECT_FALSE(again.hasKey("HighLevel"));
  EXPECT_TRUE(log.lines().empty());
}

// Bytes of 0x80 and above are negative where char is signed (x86-64) and positive where it
// is not (ARM): either way they are written as they are, and only control characters are
// escaped, so the file reads back the same on a desktop and on a phone.
TEST_F(PrefsTest, KeysWithControlAndHighBytesSurviveARestart) {
  struct Case {
    std::string key;
    const char* written;  // how the key appears in the file
  };
  const std::vector<Case> cases = {
      {"Gr\xc3\xbc\xc3\x9f"
       "e",
       "\"Gr\xc3\xbc\xc3\x9f"
       "e\""},                       // UTF-8, kept raw
      {"\xff\x80", "\"\xff\x80\""},  // not UTF-8, still raw
      {"tab\tnew\nline", "\"tab\\u0009new\\u000aline\""},
      {std::string("nul\0one\x01", 8), "\"nul\\u0000one\\u0001\""},
      {"\x1f\x7f", "\"\\u001f\x7f\""},  // DEL is not a control character in JSON
  };
  {
    Prefs p(file, &log);
    for (size_t i = 0; i < cases.size(); ++i) p.setInt(cases[i].key, int32_t(100 + i));
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Prefs again(file, &log);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NE(text.find(cases[i].written), std::string::npos) << "case " << i << " in:\n" << text;
    EXPECT_EQ(again.getInt(cases[i].key), int32_t(100 + i)) << "case " << i;
  }
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(PrefsTest, DamagedFilesAreKeptAsideAndTheGameStartsWithNoRecords) {
  const char* damaged[] = {
      "{\"HighScore\": 12",            // cut short
      "{\"HighScore\": \"a lot\"}",    // not an integer
      "{\"HighScore\": 99999999999}",  // out of range
      "\x00\x01garbage",               // not JSON at all
      "{\"HighScore\": 5} trailing",   // junk after the object
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    for (auto& f : asideFiles()) fs::remove(f);
    log = Log();
    log.setEcho(false);
    writeFile(text);
    std::string original;
    {
      std::ifstream in(file, std::ios::binary);
      original.assign(std::istreambuf_iterator<char>(in), {});
    }
    Prefs p(file, &log);
    EXPECT_EQ(p.getInt("HighScore"), 0);
    EXPECT_TRUE(p.all().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("damaged"), std::string::npos);
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    std::string kept(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(kept, original);  // nothing of the damaged file is lost
    // The game goes on and saves fresh records next to the kept file.
    p.setInt("HighScore", 7);
    EXPECT_EQ(Prefs(file, &log).getInt("HighScore"), 7);
  }
}

TEST_F(PrefsTest, AnUnwritableFolderIsReportedOnceAndValuesStayInMemory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write anywhere";
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  Prefs p(file, &log);
  p.setInt("HighScore", 10);
  p.setInt("HighScore", 20);
  EXPECT_EQ(p.getInt("HighScore"), 20);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PrefsTest, AMissingFolderThatCannotBeMadeIsReportedOnce) {
  // A path below a regular file can never be created, even by root.
  writeFile("{}");
  Prefs p(file / "sub" / "prefs.json", &log);
  p.setInt("HighScore", 10);
  p.setInt("HighLevel", 2);
  EXPECT_EQ(p.getInt("HighScore"), 10);
  EXPECT_EQ(p.getInt("HighLevel"), 2);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PrefsTest, AProcessKilledWhileWritingLeavesTheOldOrTheNewValues) {
  for (int round = 0; round < 5; ++round) {
    {
      Prefs p(file, &log);
      p.setInt("A", 0);
      p.setInt("B", 0);
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log quiet;
      quiet.setEcho(false);
      Prefs p(file, &quiet);
      for (int32_t i = 1;; ++i) {
        p.setInt("A", i);
        p.setInt("B", i);
      }
    }
    ::usleep(20000 + 7000 * round);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    Log after;
    after.setEcho(false);
    Prefs p(file, &after);
    EXPECT_TRUE(after.lines().empty()) << "round " << round << ": " << after.lines()[0];
    int32_t a = p.getInt("A"), b = p.getInt("B");
    // Each write is a whole file: B lags A by at most one step.
    EXPECT_TRUE(a == b || a == b + 1) << "A=" << a << " B=" << b;
  }
}

}  // namespace
}  // namespace gt
