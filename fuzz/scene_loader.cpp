// Fuzzes the scene loader: any bytes as a scene file; a scene that loads then runs frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"

namespace {
constexpr int kFrames = 3;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gt::Engine engine(gt::EngineConfig{gt::fuzz::assets(), 1});
  gt::fuzz::setUp(engine);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!engine.loadSceneText("Fuzz.json", text, {}, &error)) {
    // A refused file always says why, naming the file.
    if (error.find("Fuzz.json") == std::string::npos) __builtin_trap();
    return 0;
  }
  for (int i = 0; i < kFrames; ++i) engine.frame(1.0f / 60.0f);
  (void)engine.draw();
  return 0;
}
