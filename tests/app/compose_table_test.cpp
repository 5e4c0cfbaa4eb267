// The game has the input method read no compose table, unless the player chose one.
#include "platform/sdl/compose_table.h"

#include <gtest/gtest.h>

namespace gt {
namespace {

TEST(ComposeTable, OnlyAnUnsetTableIsMadeEmpty) {
  struct Case {
    const char* current;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {nullptr, "/dev/null"},                    // the locale's table: not read
      {"/home/player/.XCompose", std::nullopt},  // the player's own: stands
      {"", std::nullopt},                        // set, if empty: left alone
  };
  for (const Case& c : cases)
    EXPECT_EQ(composeFileOverride(c.current), c.want) << (c.current ? c.current : "(unset)");
}

}  // namespace
}  // namespace gt
