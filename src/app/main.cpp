// gemtap's entry point: the command line, then the windowed game, a headless run or the driver.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "platform/sdl/compose_table.h"
#include "platform/sdl/session_bus.h"

namespace {
// The program's own file, which its assets are found from: argv[0] may be a bare name
// found on the PATH, or a link.
std::filesystem::path executable(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self;
  return argv0 ? argv0 : "gemtap";
}
}  // namespace

int main(int argc, char** argv) {
  gt::launchNoSessionBus();  // before anything starts SDL
  gt::readNoComposeTable();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return gt::runApp(args, executable(argc > 0 ? argv[0] : nullptr), std::cout, std::cerr);
}
