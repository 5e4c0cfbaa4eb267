// The game scene loaded as shipped, with helpers to measure where its sprites lie.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/registry.h"
#include "board/main.h"
#include "board/records.h"
#include "platform/engine.h"

namespace gt::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

/// An axis-aligned box in world units.
struct Box {
  float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
  bool empty() const { return left > right; }
  void add(const Box& b) {
    left = std::min(left, b.left), bottom = std::min(bottom, b.bottom);
    right = std::max(right, b.right), top = std::max(top, b.top);
  }
  bool inside(const Box& outer) const {
    return left >= outer.left && right <= outer.right && bottom >= outer.bottom && top <= outer.top;
  }
  bool overlaps(const Box& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

/// What an object's sprites cover as they are placed now: with `children`, its whole
/// hierarchy's (a panel's backdrop included), else its own sprite's.
inline Box spriteBounds(Obj o, bool children = true) {
  Box b;
  std::vector<SpriteRenderer*> sprites = o->getInHierarchy<SpriteRenderer>();
  if (!children) sprites = {o->get<SpriteRenderer>()};
  for (SpriteRenderer* s : sprites) {
    if (!s) continue;
    const GameObject& g = s->gameObject();
    Vec3 p = g.position(), k = g.lossyScale();
    float hw = std::fabs(s->size.x * k.x) / 2, hh = std::fabs(s->size.y * k.y) / 2;
    b.add({p.x - hw, p.y - hh, p.x + hw, p.y + hh});
  }
  return b;
}

class GameScene : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets", 11}};
  Main* main = nullptr;

  /// Loads "Game" with the tutorial already seen (or not) and runs its first frame.
  void load(bool tutorialSeen = true) {
    engine.log().setEcho(false);
    registerGameComponents(engine);
    if (tutorialSeen) engine.prefs().setInt(records::kTutorial, 1);
    std::string error;
    ASSERT_TRUE(engine.loadScene("Game", {}, &error)) << error;
    engine.frame(kFrame);
    auto mains = engine.findAll<Main>();
    ASSERT_EQ(mains.size(), 1u);
    main = mains[0];
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }
  /// The visible world rectangle of the camera.
  Box view() const {
    Vec3 lo = engine.camera().screenToWorld({0, 960}), hi = engine.camera().screenToWorld({540, 0});
    return {lo.x, lo.y, hi.x, hi.y};
  }
  Box boardArea() const {
    return {-0.5f, -0.5f, float(main->_gridWidth) - 0.5f, float(main->_gridHeight) - 0.5f};
  }
  Obj named(const char* name) {
    Obj o = engine.find(name);
    EXPECT_TRUE(o) << "no object " << name;
    return o;
  }
};

}  // namespace gt::testing
