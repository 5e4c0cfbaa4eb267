// Diagnostic log: the recent lines kept, warnings echoed to stderr, the rest when verbose.
#include "platform/log.h"

#include <algorithm>
#include <cstdio>

#include "platform/recent.h"

namespace gt {

void Log::write(std::string_view line) {
  keep(line, echo_);
}

void Log::debug(std::string_view line) {
  keep(line, echo_ && verbose_);
}

void Log::keep(std::string_view line, bool echo) {
  taken_ -= std::min(taken_, keepRecent(lines_, kKept));
  lines_.emplace_back(line);
  if (echo) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

std::vector<std::string> Log::take() {
  std::vector<std::string> out(lines_.begin() + std::ptrdiff_t(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

bool Log::contains(std::string_view text) const {
  for (auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace gt
