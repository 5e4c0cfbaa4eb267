// What the fuzz targets share: the assets folder of the source tree and a quiet engine.
#pragma once

#include <filesystem>
#include <memory>

#include "app/demo.h"
#include "app/registry.h"
#include "platform/engine.h"

namespace gt::fuzz {

inline std::filesystem::path assets() {
  return std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets";
}

/// Registers what the app registers; the log stays quiet (a fuzzer runs millions of inputs).
inline void setUp(Engine& engine) {
  engine.log().setEcho(false);
  registerGameComponents(engine);
  registerDemoComponents(engine.components());
}

}  // namespace gt::fuzz
