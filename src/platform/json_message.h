// The JSON library's error wording, without the library's own prefix.
#pragma once

#include <string>
#include <string_view>

namespace gt {

/// nlohmann::json starts every message with "[json.exception.<kind>.<id>] "; the player
/// and the driver's user are shown only what follows it ("parse error at line 1, ...").
/// A message without that prefix comes back as it is.
inline std::string withoutJsonPrefix(std::string_view what) {
  if (!what.empty() && what.front() == '[')
    if (size_t close = what.find("] "); close != std::string_view::npos)
      what.remove_prefix(close + 2);
  return std::string(what);
}

}  // namespace gt
