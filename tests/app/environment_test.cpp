// The environment ctest hands every test case: headless video, silent sound, and in the
// sanitizer build the leak suppressions for system libraries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace gt {
namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(TestEnvironment, EveryCaseGetsTheWholeList) {
  EXPECT_EQ(env("SDL_VIDEODRIVER"), "offscreen");
  EXPECT_EQ(env("SDL_AUDIODRIVER"), "dummy") << "only the first variable of the list arrived";
}

#if defined(__SANITIZE_ADDRESS__)
TEST(TestEnvironment, TheSanitizerBuildSuppressesOnlyCheckedInLeaks) {
  const std::string lsan = env("LSAN_OPTIONS");
  const std::string key = "suppressions=";
  const auto at = lsan.find(key);
  ASSERT_NE(at, std::string::npos) << "LSAN_OPTIONS=" << lsan;
  const std::string file = lsan.substr(at + key.size(), lsan.find(':', at) - at - key.size());
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_NE(env("ASAN_OPTIONS").find("detect_leaks=1"), std::string::npos);
}
#endif

}  // namespace
}  // namespace gt
