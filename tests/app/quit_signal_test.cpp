// SIGINT and SIGTERM while a window sleeps: the pipe that wakes it, the handlers it replaces.
#include "platform/sdl/quit_signal.h"

#include <gtest/gtest.h>

#if defined(__unix__) && !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
#include <poll.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/engine.h"
#include "platform/sdl/sdl_window.h"

namespace gt {
namespace {

volatile std::sig_atomic_t gOwnHandlerRan = 0;
void ownHandler(int) {
  gOwnHandlerRan = 1;
}

bool readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
}

// The process's handlers of a signal for the length of a test, put back after it.
class KeptHandler {
 public:
  KeptHandler(int sig, void (*handler)(int)) : sig_(sig) {
    struct sigaction now {};
    now.sa_handler = handler;
    sigemptyset(&now.sa_mask);
    sigaction(sig, &now, &before_);
  }
  ~KeptHandler() { sigaction(sig_, &before_, nullptr); }
  void (*current() const)(int) {
    struct sigaction now {};
    sigaction(sig_, nullptr, &now);
    return now.sa_handler;
  }

 private:
  int sig_;
  struct sigaction before_ {};
};

TEST(QuitSignal, EachQuitSignalIsWrittenToThePipeAndTheHandlersBeforeComeBack) {
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    KeptHandler own(sig, ownHandler);
    gOwnHandlerRan = 0;
    {
      auto watcher = QuitSignal::acquire();
      ASSERT_NE(watcher, nullptr);
      EXPECT_EQ(QuitSignal::acquire(), watcher) << "one watcher for the process";
      EXPECT_FALSE(watcher->asked());
      EXPECT_FALSE(readable(watcher->fd(), 0));
      std::raise(sig);  // the process lives on
      EXPECT_TRUE(watcher->asked());
      EXPECT_TRUE(readable(watcher->fd(), 0));
      EXPECT_TRUE(readable(watcher->fd(), 0)) << "a quit, once asked, stays asked";
      EXPECT_EQ(gOwnHandlerRan, 0) << "the handler from before was replaced";
    }
    EXPECT_EQ(own.current(), &ownHandler);
    std::raise(sig);
    EXPECT_EQ(gOwnHandlerRan, 1) << "the handler from before is back";
    auto fresh = QuitSignal::acquire();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->asked()) << "a new watcher starts unasked";
  }
}

TEST(QuitSignal, ASignalTheProcessIgnoresStaysIgnored) {
  KeptHandler ignored(SIGINT, SIG_IGN);
  auto watcher = QuitSignal::acquire();
  ASSERT_NE(watcher, nullptr);
  EXPECT_EQ(ignored.current(), SIG_IGN);
  std::raise(SIGINT);
  EXPECT_FALSE(watcher->asked());
}

// The point of the pipe: a signal that lands on another thread (the sound's, a raster
// worker's) interrupts no sleep of the window's thread, but its poll of the pipe wakes.
TEST(QuitSignal, ASignalOnAnotherThreadWakesAPollOfThePipe) {
  KeptHandler own(SIGTERM, ownHandler);
  auto watcher = QuitSignal::acquire();
  ASSERT_NE(watcher, nullptr);
  std::thread other([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(pthread_self(), SIGTERM);
  });
  const auto start = std::chrono::steady_clock::now();
  const bool woken = readable(watcher->fd(), 5000);
  const auto waited = std::chrono::steady_clock::now() - start;
  other.join();
  EXPECT_TRUE(woken);
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_TRUE(watcher->asked());
}

// A window takes the signals while it is open: a SIGTERM ends its next poll (the game then
// ends its run as for a closed window, its records kept), and SDL's handler is back after.
TEST(QuitSignal, ASigtermEndsAWindowsPollAndTheWindowGivesTheSignalBack) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  KeptHandler own(SIGTERM, ownHandler);
  gOwnHandlerRan = 0;
  {
    Engine engine;
    WindowOptions o;
    o.renderer = RendererChoice::Software;
    std::string error;
    auto window = SdlWindow::open(o, engine.log(), &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_TRUE(window->poll(engine));
    std::raise(SIGTERM);
    EXPECT_EQ(gOwnHandlerRan, 0) << "the window took the signal";
    EXPECT_FALSE(window->poll(engine));
  }
  EXPECT_EQ(own.current(), &ownHandler);
}

}  // namespace
}  // namespace gt

#endif
