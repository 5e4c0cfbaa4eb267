// The command line's monkey and replay runs.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "app/app.h"

namespace gt {

/// --monkey N: the run, its summary line on `out`; on a violation the replay file is
/// written and 1 returned.
int runMonkeyMode(const AppOptions& o, const std::filesystem::path& assets, std::ostream& out,
                  std::ostream& err);
/// --replay FILE: 0 when every frame gave the recorded board and the run ended as recorded.
int runReplayMode(const AppOptions& o, const std::filesystem::path& assets, std::ostream& out,
                  std::ostream& err);

}  // namespace gt
