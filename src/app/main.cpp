// gemtap's entry point: the command line, then the windowed game, a headless run or the driver.
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return gt::runApp(args, argc > 0 ? argv[0] : "gemtap", std::cout, std::cerr);
}
