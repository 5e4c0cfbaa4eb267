// The log's two levels: warnings always on stderr, what goes on only when verbose; both kept.
#include "platform/log.h"

#include <gtest/gtest.h>

namespace gt {
namespace {

TEST(LogLevels, DebugLinesReachStderrOnlyWhenVerbose) {
  struct Case {
    bool echo, verbose;
    const char* stderrText;
  } cases[] = {
      {true, false, "prefs: cannot write x\n"},
      {true, true, "prefs: cannot write x\nMatched GemA tag Untagged\n"},
      {false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "echo " << c.echo << " verbose " << c.verbose);
    Log log;
    log.setEcho(c.echo);
    log.setVerbose(c.verbose);
    ::testing::internal::CaptureStderr();
    log.write("prefs: cannot write x");
    log.debug("Matched GemA tag Untagged");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderrText);
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"prefs: cannot write x", "Matched GemA tag Untagged"}));
  }
}

}  // namespace
}  // namespace gt
