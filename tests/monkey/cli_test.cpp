// The program's --monkey, --record and --replay as a player runs them: summary, exit code, files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// `code` stays -1 unless the program exited by itself, so a run ended by a signal can match
// neither 0 nor 1.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, so the failure shows up in the text checks
// that follow.
std::string slurp(const fs::path& f) {
  std::ifstream in(f);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MonkeyCli : public ::testing::Test {
 protected:
  // `work` is the directory the program starts in and `tmp` its temporary folder. They are kept
  // apart so a test can tell where a file was written.
  fs::path dir, work, tmp;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("gemtap_monkey_cli_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    work = dir / "work";
    tmp = dir / "tmp";
    fs::create_directories(work);
    fs::create_directories(tmp);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program in `work` with its temporary folder in `tmp`.
  Outcome run(const std::string& args) {
    // The captured output goes to `dir`, not `work`; otherwise the checks that `work` is empty
    // would fail on the test's own files.
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    // The && keeps the program from running in the wrong place if cd fails. The dummy audio driver
    // removes the need for a sound device, and /dev/null gives an immediate end of input. `args`
    // reaches the shell as it is, so callers quote their own paths.
    const std::string cmd = "cd '" + work.string() + "' && env TMPDIR='" + tmp.string() +
                            "' SDL_AUDIODRIVER=dummy " + GEMTAP_BINARY + " " + args +
                            " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    Outcome r;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, so the code must be unpacked, and it
    // has meaning only after a normal exit.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
};

TEST_F(MonkeyCli, ARecordedRunReplaysFrameByFrame) {
  const std::string file = (dir / "run.replay").string();
  const Outcome r = run("--monkey 150 --seed 9 --record '" + file + "'");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("monkey: seed 9, 150 events,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("every check held"), std::string::npos) << r.out;
  // The first line break being the last character means the summary is exactly one line.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one summary line: " << r.out;

  const Outcome again = run("--replay '" + file + "'");
  EXPECT_EQ(again.code, 0) << again.out << again.err;
  EXPECT_NE(again.out.find("every board as recorded"), std::string::npos) << again.out;
  // Checked after both runs: the recording went only to the path given, and neither run left a
  // file in its starting directory.
  EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(MonkeyCli, AFaultPutInStopsTheRunAndItsReplayShowsItAgain) {
  // A negative score increment: the first run the monkey makes takes points away.
  const Outcome r = run("--monkey 2000 --seed 3 --set Main._scoreIncrement=-5");
  // Exit code 1 reports a broken check, which keeps it apart from the -1 of a program that did not
  // exit normally.
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("monkey: seed 3,"), std::string::npos) << r.out;
  const size_t at = r.out.find("1 VIOLATION, the first at frame ");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("in scene \"Game\": the score wrapped to -", at), std::string::npos)
      << r.out;
  // The searched text is 32 characters long, so the number starts at `at + 32` and runs to the
  // next space. For frame 412 that space is at `at + 35`, which leaves 3 characters. Changing the
  // summary's wording means changing the 32 as well.
  const std::string frame = r.out.substr(at + 32, r.out.find(' ', at + 32) - at - 32);

  // The replay goes to the temporary folder, not where the program was started.
  EXPECT_TRUE(fs::is_empty(work));
  // The seed is part of the file name, so the 3 here has to follow the --seed given above.
  const fs::path file = tmp / "gemtap-monkey-3.replay";
  ASSERT_TRUE(fs::exists(file)) << r.err;
  EXPECT_NE(r.err.find("gemtap --replay " + file.string()), std::string::npos) << r.err;

  // Replaying a recorded violation succeeds when it happens again, so the exit code is 0 here
  // although the score check breaks once more. The frame must be the one from the first run's
  // summary.
  const Outcome again = run("--replay '" + file.string() + "'");
  EXPECT_EQ(again.code, 0) << again.out << again.err;
  EXPECT_NE(again.out.find("the violation came again at frame " + frame + ": the score wrapped"),
            std::string::npos)
      << again.out;
}

}  // namespace
