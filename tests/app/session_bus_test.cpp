// Where there is no session bus the game has none launched; an existing one is used.
#include "platform/sdl/session_bus.h"

#include <gtest/gtest.h>

#include <string>

namespace gt {
namespace {

bool noSocket(const std::string&) {
  return false;
}
bool userBusAt(const std::string& path) {
  return path == "/run/user/1000/bus";
}

TEST(SessionBus, OnlyANoBusAtAllIsDisabled) {
  struct Case {
    const char* address;
    const char* runtimeDir;
    bool (*exists)(const std::string&);
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {nullptr, nullptr, noSocket, "disabled:"},                // no session at all
      {nullptr, "", noSocket, "disabled:"},                     // an empty runtime folder
      {nullptr, "/run/user/1000", noSocket, "disabled:"},       // a folder without a bus
      {nullptr, "/run/user/1000", userBusAt, std::nullopt},     // the user's bus: used
      {"unix:path=/tmp/bus", nullptr, noSocket, std::nullopt},  // the session's address
      {"", nullptr, noSocket, std::nullopt},                    // set, if empty: left alone
  };
  for (const Case& c : cases)
    EXPECT_EQ(sessionBusOverride(c.address, c.runtimeDir, c.exists), c.want)
        << (c.address ? c.address : "(unset)") << " / "
        << (c.runtimeDir ? c.runtimeDir : "(unset)");
}

}  // namespace
}  // namespace gt
