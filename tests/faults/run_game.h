// Helpers of the fault tests: the real gemtap program run on a scratch folder, as a player would.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/restricted.h"

namespace gt::testing {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;  ///< the exit code, or -signal
  std::string out, err;
};

inline std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const fs::path& f, const std::string& text) {
  std::ofstream(f, std::ios::binary) << text;
}

/// The game's program for a run in `scratch`: the build's own, or when a restricted run
/// could not reach it (a build below a private home folder), a copy in `scratch`.
inline std::string programFor(const fs::path& scratch, bool restricted) {
  if (!restricted || ::geteuid() != 0) return GEMTAP_BINARY;
  const std::string reach = inRestrictedChild(
      []() -> std::string { return ::access(GEMTAP_BINARY, X_OK) == 0 ? "" : "unreachable"; });
  if (reach.empty()) return GEMTAP_BINARY;
  const fs::path copy = scratch / "gemtap";
  fs::copy_file(GEMTAP_BINARY, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy.string();
}

/// What a restricted run exits with when it cannot become a user that permissions bind.
inline constexpr int kCannotRestrict = 126;

/// Runs the game with `args`, headless video and silent sound, stdin from `input`, and the
/// extra environment `env` ("NAME=value"). With `restricted`, it runs as a user that
/// permissions bind (nobody, when the tests run as root).
inline Outcome runGame(const fs::path& scratch, const std::vector<std::string>& args,
                       bool restricted = false, const std::string& input = "",
                       const std::vector<std::string>& env = {}) {
  const std::string program = programFor(scratch, restricted);
  const fs::path in = scratch / "stdin.txt", out = scratch / "stdout.txt",
                 err = scratch / "stderr.txt";
  spit(in, input);
  const int fin = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
  const int fout = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int ferr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fin, 0);
    ::dup2(fout, 1);
    ::dup2(ferr, 2);
    if (restricted && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(kCannotRestrict);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fin);
  ::close(fout);
  ::close(ferr);
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

/// A folder of its own for one test, readable by the user a restricted run becomes.
inline fs::path scratchFolder(const std::string& purpose) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info->name();  // "Test/param" for a case of a table: one folder all the same
  for (char& c : name)
    if (c == '/') c = '-';
  fs::path dir = fs::temp_directory_path() /
                 ("gemtap-" + purpose + "-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  return dir;
}

/// The game's driver as a child process with pipes on stdin and stdout.
struct DriverGame {
  pid_t pid = -1;
  int in = -1, out = -1;

  explicit DriverGame(const fs::path& assets) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(toChild[0], 0);
      ::dup2(fromChild[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      const std::string a = assets.string();
      ::execl(GEMTAP_BINARY, GEMTAP_BINARY, "--driver", "--assets", a.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
  }
  ~DriverGame() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  bool send(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
      ssize_t w = ::write(in, text.data() + done, text.size() - done);
      if (w <= 0) return false;
      done += size_t(w);
    }
    return true;
  }
  /// One reply line, or "" once the game is gone.
  std::string readLine() {
    std::string line;
    char c;
    while (::read(out, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return "";
  }
  /// Ends the input and waits for the driver to end; its exit status.
  int finish() {
    ::close(in);
    in = -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  int killNow() {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
};

}  // namespace gt::testing
