// SIGINT and SIGTERM written to a pipe: the handlers, and what they replace while they are in.
#include "platform/sdl/quit_signal.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
#define GEMTAP_QUIT_SIGNALS 1
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#include <iterator>
#include <mutex>

namespace gt {

#ifdef GEMTAP_QUIT_SIGNALS

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// A signal handler reaches nothing but what is static: these belong to the one watcher
// acquire() hands out, and are set while no handler of ours is in.
volatile std::sig_atomic_t gAsked = 0;
volatile std::sig_atomic_t gWrite = -1;  // the pipe's write end
struct sigaction gBefore[std::size(kSignals)];
bool gTaken[std::size(kSignals)] = {};

std::mutex gMutex;
std::weak_ptr<QuitSignal> gWatcher;

void onQuitSignal(int) {
  const int saved = errno;  // the interrupted code may be about to read it
  gAsked = 1;
  // The pipe is never drained, so a full one is readable already: a failed write is fine.
  const char byte = 'q';
  (void)!::write(gWrite, &byte, 1);
  errno = saved;
}

}  // namespace

std::shared_ptr<QuitSignal> QuitSignal::acquire() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (auto held = gWatcher.lock()) return held;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  std::shared_ptr<QuitSignal> made(new QuitSignal(ends[0], ends[1]));
  gAsked = 0;
  gWrite = ends[1];
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction now {};
    gTaken[i] = false;
    if (sigaction(kSignals[i], nullptr, &gBefore[i]) != 0) continue;
    // A signal the process was started ignoring (a background job's SIGINT) stays ignored.
    if (!(gBefore[i].sa_flags & SA_SIGINFO) && gBefore[i].sa_handler == SIG_IGN) continue;
    now.sa_handler = onQuitSignal;
    sigemptyset(&now.sa_mask);
    now.sa_flags = 0;  // no SA_RESTART: a sleep on this thread ends with EINTR as well
    gTaken[i] = sigaction(kSignals[i], &now, nullptr) == 0;
  }
  gWatcher = made;
  return made;
}

QuitSignal::~QuitSignal() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    for (size_t i = 0; i < std::size(kSignals); ++i)
      if (gTaken[i]) sigaction(kSignals[i], &gBefore[i], nullptr);
    for (bool& taken : gTaken) taken = false;
    gWrite = -1;  // a handler still running elsewhere writes nowhere
  }
  // No handler of ours is in any more: the pipe can go.
  ::close(read_);
  ::close(write_);
}

bool QuitSignal::asked() const {
  return gAsked != 0;
}

#else  // no such signals here

std::shared_ptr<QuitSignal> QuitSignal::acquire() {
  return nullptr;
}
QuitSignal::~QuitSignal() = default;
bool QuitSignal::asked() const {
  return false;
}

#endif

}  // namespace gt
