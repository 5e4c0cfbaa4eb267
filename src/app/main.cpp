// gemtap's entry point: the command line, then the windowed game, a headless run or the driver.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("gemtap: not built yet");
  return 0;
}
