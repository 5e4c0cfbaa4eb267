// Diagnostic log: one line per call, kept for tests and the driver; warnings echoed to stderr.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gt {

/// Two levels: write() is for warnings and errors, always echoed; debug() for what goes on
/// (a gem matched, the renderer chosen), echoed only when verbose. Both are kept alike.
/// Keeps the most recent lines only (between kKept and twice that many), so that a long
/// run's memory stays flat.
class Log {
 public:
  static constexpr size_t kKept = 4096;
  /// Writes one warning or error line; a line holding newlines is kept as one entry.
  void write(std::string_view line);
  /// Writes one line of what goes on, echoed only when verbose.
  void debug(std::string_view line);
  /// The lines kept: the most recent ones, at least the last kKept.
  const std::vector<std::string>& lines() const { return lines_; }
  /// The lines written since the last call of take() that are still kept, and forgets
  /// them for take().
  std::vector<std::string> take();
  /// Whether lines are also printed on stderr (on by default).
  void setEcho(bool echo) { echo_ = echo; }
  /// Whether debug() lines are echoed too (off by default).
  void setVerbose(bool verbose) { verbose_ = verbose; }
  /// Whether any kept line contains `text`.
  bool contains(std::string_view text) const;

 private:
  std::vector<std::string> lines_;
  size_t taken_ = 0;
  void keep(std::string_view line, bool echo);
  bool echo_ = true;
  bool verbose_ = false;
};

}  // namespace gt
