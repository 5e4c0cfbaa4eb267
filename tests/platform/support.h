// Helpers shared by the engine tests: an engine with a probe component.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace gt::testing {

/// A component whose steps are callbacks, so a test can watch the frame order.
class Probe : public Component {
 public:
  static void describe(TypeBuilder<Probe>& t) { t.field("label", &Probe::label); }
  std::string label;
  std::function<void()> load, start, update;
  void onLoad() override {
    if (load) load();
  }
  void onStart() override {
    if (start) start();
  }
  void onUpdate() override {
    if (update) update();
  }
};

inline constexpr float kFrame = 1.0f / 60.0f;

inline void stepFrames(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.frame(kFrame);
}

}  // namespace gt::testing
