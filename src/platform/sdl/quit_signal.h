// SIGINT and SIGTERM for a window asleep: a quit asked by a signal ends the sleep at once.
#pragma once

#include <memory>

namespace gt {

/// While one is held, SIGINT and SIGTERM (those the process does not ignore) are taken from
/// whoever had them (SDL, which turns them into SDL_QUIT only when its events are next
/// pumped) and written to a pipe a sleep can poll, whichever thread the signal lands on.
/// So the window need not pump SDL's events on every wake only to learn of a signal. The
/// handlers from before come back when the last holder lets go. Where there are no such
/// signals (the browser, phones) acquire() gives nothing.
class QuitSignal {
 public:
  /// The process's one watcher, shared by its holders; null when the pipe or the handlers
  /// cannot be had (the handlers from before then stay).
  static std::shared_ptr<QuitSignal> acquire();
  ~QuitSignal();
  QuitSignal(const QuitSignal&) = delete;
  QuitSignal& operator=(const QuitSignal&) = delete;

  /// The end to poll for reading: readable from the first quit signal on (it is not
  /// drained: a quit, once asked, stays asked).
  int fd() const { return read_; }
  /// Whether a quit signal came since the watcher was made.
  bool asked() const;

 private:
  QuitSignal(int read, int write) : read_(read), write_(write) {}
  int read_ = -1;
  [[maybe_unused]] int write_ = -1;  // (unused where there are no such signals)
};

}  // namespace gt
