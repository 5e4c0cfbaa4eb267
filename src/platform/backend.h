// What a frontend gives the engine: events in, pictures out.
#pragma once

#include <filesystem>
#include <string>

#include "platform/draw_list.h"

namespace gt {

class Engine;

class Backend {
 public:
  virtual ~Backend() = default;
  /// Gathers the events since the last call into engine.input().pending(). Returns false
  /// when the user closed the window.
  virtual bool poll(Engine& engine) = 0;
  /// Draws the list and shows it.
  virtual void present(const DrawList& list) = 0;
  /// Draws the list into a PNG file.
  virtual bool screenshot(const DrawList& list, const std::filesystem::path& png,
                          std::string* error) = 0;
};

}  // namespace gt
