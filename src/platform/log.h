// Diagnostic log: one line per call, echoed to stderr and kept for tests and the driver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gt {

/// Keeps the most recent lines only (between kKept and twice that many), so that a long
/// run's memory stays flat.
class Log {
 public:
  static constexpr size_t kKept = 4096;
  /// Writes one line; a line holding newlines is kept as one entry.
  void write(std::string_view line);
  /// The lines kept: the most recent ones, at least the last kKept.
  const std::vector<std::string>& lines() const { return lines_; }
  /// The lines written since the last call of take() that are still kept, and forgets
  /// them for take().
  std::vector<std::string> take();
  /// Whether lines are also printed on stderr (on by default).
  void setEcho(bool echo) { echo_ = echo; }
  /// Whether any kept line contains `text`.
  bool contains(std::string_view text) const;

 private:
  std::vector<std::string> lines_;
  size_t taken_ = 0;
  bool echo_ = true;
};

}  // namespace gt
