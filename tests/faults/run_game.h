// Helpers of the fault tests: the real gemtap program run on a scratch folder, as a player would.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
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
  fs::path dir = fs::temp_directory_path() /
                 ("gemtap-" + purpose + "-" + std::to_string(::getpid()) + "-" + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  return dir;
}

}  // namespace gt::testing
