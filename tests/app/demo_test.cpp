// The demo scene: the button's click counts, sounds and drops a ball; the body lands; the title
// pulses.
#include "app/demo.h"

#include <gtest/gtest.h>

#include "app/registry.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace gt {
namespace {

// Each test loads the Demo scene afresh through the fixture, advances it in steps of a sixtieth of
// a second and then reads the state of its objects from the engine. Waits are therefore given as
// frame counts: 120 frames stand for 2 s.
constexpr float kFrame = 1.0f / 60.0f;

class DemoScene : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{GEMTAP_SOURCE_DIR "/assets", 5}};
  void SetUp() override {
    engine.log().setEcho(false);
    registerGameComponents(engine);
    registerDemoComponents(engine.components());
    std::string error;
    ASSERT_TRUE(engine.loadScene("Demo", {}, &error)) << error;
    // Every test body starts one frame after loading, so its own step counts come on top of this
    // one.
    engine.frame(kFrame);
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }
  // Counts exact name matches and skips templates, so a template sharing the name does not raise
  // the total.
  size_t live(std::string_view name) const {
    size_t n = 0;
    for (const Obj& o : const_cast<Engine&>(engine).objects().all())
      n += o->name() == name && !o->isTemplate();
    return n;
  }
  std::string label() {
    Obj o = engine.find("TapsLabel");
    return o ? o->get<UIText>()->text : "";
  }
};

TEST_F(DemoScene, ClickingTheButtonCountsPlaysTheSoundAndDropsABallThatGoesAway) {
  EXPECT_EQ(label(), "Taps: 0");
  // Empties the list of played sounds, so the first check in the loop sees only what the first
  // click caused.
  engine.audio().takePlayed();
  for (int click = 1; click <= 2; ++click) {
    engine.sendUIEvent({UIEvent::Kind::PointerDown, engine.find("TapButton")});
    engine.sendUIEvent({UIEvent::Kind::PointerUp, engine.find("TapButton")});
    engine.sendUIEvent({UIEvent::Kind::Click, engine.find("TapButton")});
    step(1);
    EXPECT_EQ(label(), "Taps: " + std::to_string(click));
    EXPECT_EQ(engine.audio().takePlayed(), std::vector<std::string>{"tap"});
    // The clicks are one frame apart, far less than a ball's lifetime, so the first ball still
    // counts after the second click.
    EXPECT_EQ(live("Ball(Clone)"), static_cast<size_t>(click));
  }
  step(7 * 60);  // the balls' lifetime is 6 s
  EXPECT_EQ(live("Ball(Clone)"), 0u);
  EXPECT_EQ(live("Burst(Clone)"), 0u);
}

TEST_F(DemoScene, TheBallFallsAndComesToRestOnTheFloor) {
  Obj ball = engine.find("Ball");
  ASSERT_TRUE(ball);
  const float startY = ball->position().y;
  step(120);
  const Obj floor = engine.find("Floor");
  // Resting height of the ball's centre, 0.8 above the floor's centre.
  const float restY = floor->position().y + 0.3f + 0.5f;  // floor half height, ball radius
  EXPECT_LT(ball->position().y, startY - 3);
  EXPECT_NEAR(ball->position().y, restY, 0.1f);
  // A falling ball could pass through the right height, so its vertical speed must be near zero
  // too.
  EXPECT_NEAR(ball->get<RigidBody2D>()->velocity().y, 0, 0.5f);
}

TEST_F(DemoScene, TheTitleGrowsAndFadesAndComesBack) {
  Obj title = engine.find("Title");
  auto* text = title->get<TextMesh>();
  auto* pulse = title->get<DemoPulse>();
  ASSERT_TRUE(text && pulse);
  const float size0 = text->fontSize, alpha0 = text->textColor.a;
  ASSERT_GT(pulse->growTo, size0);
  ASSERT_LT(pulse->fadeTo, alpha0);
  step(70);  // close to the peak of the first half
  EXPECT_GT(text->fontSize, size0 + 0.8f * (pulse->growTo - size0));
  EXPECT_LT(text->textColor.a, alpha0 - 0.8f * (alpha0 - pulse->fadeTo));
  // This makes 145 frames since the baseline, about 2.4 s; a different pulse duration would need
  // new step counts.
  step(75);  // back near the start of the next pass
  EXPECT_LT(text->fontSize, size0 + 0.2f * (pulse->growTo - size0));
  EXPECT_GT(text->textColor.a, alpha0 - 0.2f * (alpha0 - pulse->fadeTo));
}

}  // namespace
}  // namespace gt
