// The real program in driver mode: replies alone on stdout, the log on stderr, exit code 0.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "driver_support.h"

namespace gt::testing {
namespace {

// Feeds a five-line script to the built program through the shell, collects its stdout from a pipe
// and its stderr in a file, then checks the parsed replies and the log.
TEST_F(DriverTest, TheProgramSpeaksTheProtocolOnStdout) {
  const auto script = root / "script.jsonl";
  const auto errors = root / "stderr.txt";
  std::ofstream(script) << R"({"cmd":"load","scene":"Game","prefs":{"Tutorial":1}})"
                           "\n"
                        << R"({"cmd":"load","scene":"Nowhere"})"
                           "\n"
                        << "\n"
                        << R"({"cmd":"step","frames":30})"
                           "\n"
                        << "not json\n";
  const std::string command = std::string("'") + GEMTAP_BINARY + "' --driver --seed 3 < '" +
                              script.string() + "' 2> '" + errors.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[4096];
  // Reading to end of file before pclose keeps the program from blocking on a full pipe.
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<Json> replies;
  std::istringstream lines(out);
  // With exceptions off, a stray non-JSON line becomes a discarded value, so the checks below fail
  // instead of the parse throwing.
  for (std::string line; std::getline(lines, line);)
    replies.push_back(Json::parse(line, nullptr, false));
  // Five lines give four replies: the blank one gets none, the malformed one still gets an error.
  ASSERT_EQ(replies.size(), 4u) << out;
  EXPECT_EQ(replies[0], Json::parse(R"({"ok":true,"scene":"Game","frame":1})"));
  EXPECT_EQ(replies[1]["ok"], false);
  // The failed load left Game running: frame 1 plus 30 steps is 31, and 30/60 s is 0.5.
  EXPECT_EQ(replies[2], Json::parse(R"({"ok":true,"frame":31,"time":0.5,"scene":"Game"})"));
  EXPECT_EQ(replies[3]["ok"], false);
  // The failed load's message went to the log, which is stderr.
  std::ifstream err(errors);
  const std::string logged((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("Nowhere"), std::string::npos) << logged;
}

}  // namespace
}  // namespace gt::testing
