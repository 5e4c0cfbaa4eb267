// Running a piece of a test as a user that file permissions bind, even when the tests run as root.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace gt::testing {

/// The user a root test drops to.
inline constexpr uid_t kNobody = 65534;

/// Runs `body` in a forked child: as root the child first becomes nobody (so that a file
/// without read permission or a folder without write permission stops it, as it stops a
/// player), anyone else stays who they are. Gives what `body` returned ("" meaning all went
/// as expected), or how the child ended when it did not return.
inline std::string inRestrictedChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(fds[0]);
    std::string result;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      result = "could not become nobody";
    else
      result = body();
    if (result.empty()) result = "ok";
    for (size_t done = 0; done < result.size();) {
      ssize_t w = ::write(fds[1], result.data() + done, result.size() - done);
      if (w <= 0) break;
      done += size_t(w);
    }
    ::_exit(0);  // no exit handlers of the parent's test program
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (out.empty()) return "the child ended with status " + std::to_string(status);
  return out == "ok" ? "" : out;
}

}  // namespace gt::testing
