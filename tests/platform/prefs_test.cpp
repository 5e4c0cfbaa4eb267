#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/restricted.h"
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
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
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
  writeFile("{\"HighScore\": 5}");
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(testing::inRestrictedChild([&]() -> std::string {
              Prefs p(file, &log);
              if (p.getInt("HighScore") != 5) return "the file was not read";
              p.setInt("HighScore", 10);
              p.setInt("HighScore", 20);
              if (p.getInt("HighScore") != 20) return "the value did not stay in memory";
              if (log.lines().size() != 1)
                return "not one line: " + std::to_string(log.lines().size());
              if (log.lines()[0].find("Permission denied") == std::string::npos)
                return "the reason is missing: " + log.lines()[0];
              if (p.writeError().empty()) return "no write error to answer with";
              return "";
            }),
            "");
  EXPECT_EQ(read(file), "{\"HighScore\": 5}");
}

// A file that cannot be read may hold records: it is reported with its error, left in
// place and never written over, and the game goes on with its records in memory.
TEST_F(PrefsTest, AnUnreadableFileIsLeftInPlaceAndRecordsStayInMemory) {
  const std::string records = "{\"HighScore\": 900}";
  struct Case {
    const char* what;
    bool directory;  // else a file of `records` that nobody may read
    const char* error;
  } cases[] = {
      {"no read permission", false, "Permission denied"},
      {"a directory", true, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    if (c.directory) {
      fs::create_directory(file);
    } else {
      writeFile(records);
      fs::permissions(file, fs::perms::none);
    }
    EXPECT_EQ(testing::inRestrictedChild([&]() -> std::string {
                Log quiet;
                quiet.setEcho(false);
                Prefs p(file, &quiet);
                if (!p.all().empty()) return "records read from an unreadable file";
                p.setInt("HighScore", 10);
                p.setInt("HighLevel", 2);
                if (p.getInt("HighScore") != 10) return "the value did not stay in memory";
                if (quiet.lines().size() != 1)
                  return "not one line but " + std::to_string(quiet.lines().size());
                const std::string& line = quiet.lines()[0];
                for (std::string part :
                     {std::string("cannot read ") + file.string(), std::string(c.error),
                      std::string("left as it is"), std::string("in memory only")})
                  if (line.find(part) == std::string::npos)
                    return "'" + part + "' missing: " + line;
                if (p.writeError().empty()) return "no write error to answer with";
                return "";
              }),
              "");
    EXPECT_TRUE(asideFiles().empty()) << "an unreadable file is not damage";
    if (!c.directory) {
      fs::permissions(file, fs::perms::owner_read);
      EXPECT_EQ(read(file), records) << "the file was written over";
    }
  }
}

// Every name up to damaged-999 taken: the next damaged file goes to the first free name.
TEST_F(PrefsTest, AFileKeptAsideNeverReplacesAnother) {
  for (int n = 1; n <= 999; ++n)
    std::ofstream(dir / ("prefs.json.damaged-" + std::to_string(n))) << "kept " << n;
  writeFile("{\"HighScore\": 12");
  Prefs p(file, &log);
  EXPECT_EQ(read(dir / "prefs.json.damaged-999"), "kept 999");
  EXPECT_EQ(read(dir / "prefs.json.damaged-1"), "kept 1");
  EXPECT_EQ(read(dir / "prefs.json.damaged-1000"), "{\"HighScore\": 12");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("kept as " + (dir / "prefs.json.damaged-1000").string()),
            std::string::npos)
      << log.lines()[0];
}

// A folder on the way that is a file can never be made: said at the start, once.
TEST_F(PrefsTest, AFolderOnTheWayThatIsAFileIsReportedAtTheStart) {
  writeFile("{}");
  const fs::path below = file / "sub" / "prefs.json";
  Prefs p(below, &log);
  ASSERT_EQ(log.lines().size(), 1u) << "reported before any change";
  EXPECT_NE(log.lines()[0].find("cannot write " + below.string() + " (" + file.string() +
                                " is not a folder); records are kept in memory only"),
            std::string::npos)
      << log.lines()[0];
  p.setInt("HighScore", 10);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_FALSE(p.writeError().empty());
  EXPECT_EQ(read(file), "{}");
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
