// How long the engine may go undrawn: tweens, routines, waits for input, bursts, frame steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace gt {
namespace {

using testing::kFrame;
using testing::Probe;

// A component without a frame step: it may own routines and repeating calls.
class Quiet : public Component {
 public:
  static void describe(TypeBuilder<Quiet>&) {}
};

// A component with a frame step that never needs the next frame (a sparkle's own clock).
class Twinkle : public Component {
 public:
  static void describe(TypeBuilder<Twinkle>&) {}
  void onUpdate() override { ++steps; }
  float idleSeconds() const override { return kForever; }
  int steps = 0;
};

// An engine with one object: a sprite and a component without a frame step.
struct Rig {
  Engine engine;
  Obj a;
  Quiet* quiet = nullptr;
  Rig() {
    engine.log().setEcho(false);
    engine.components().add<Probe>("Probe");
    engine.components().add<Quiet>("Quiet");
    engine.components().add<Twinkle>("Twinkle");
    a = engine.objects().create("A");
    a->add<SpriteRenderer>();
    quiet = &a->add<Quiet>();
    engine.frame(kFrame);
  }
  // The answer after a frame, once the objects made meanwhile have been seen.
  float settled() {
    engine.frame(kFrame);
    engine.idleSeconds();
    return engine.idleSeconds();
  }
};

class Idle : public ::testing::Test, public Rig {};

Routine waitFor(float seconds) {
  co_await waitSeconds(seconds);
}
Routine waitForever(int& resumed) {
  for (;;) {
    co_await waitInput();
    ++resumed;
  }
}

TEST(IdleTable, EachThingThatMayChangeThePictureBoundsTheSleep) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> setup;
    float low, high;  // the answer, seconds, within [low, high]
  } cases[] = {
      {"a sprite and nothing else", [](Rig&) {}, kForever, kForever},
      {"a component with a frame step", [](Rig& t) { t.a->add<Probe>(); }, 0, 0},
      {"a tween that moves every frame",
       [](Rig& t) {
         t.engine.tweens().move(t.a, {5, 0, 0}, 1);
       },
       0, 0},
      {"a tween in ten steps a second",
       [](Rig& t) {
         t.engine.tweens().start(
             {t.a, TweenProp::Position, toValue(Vec3{5, 0, 0}), 1, Ease::Linear, 10});
       },
       kFrame / 2, 0.1f},
      {"paused tweens",
       [](Rig& t) {
         t.engine.tweens().move(t.a, {5, 0, 0}, 1);
         t.engine.tweens().pauseAll();
       },
       kForever, kForever},
      {"a routine waiting half a second", [](Rig& t) { t.quiet->startRoutine(waitFor(0.5f)); },
       0.5f - 2 * kFrame, 0.5f},
      {"the same at double speed",
       [](Rig& t) {
         t.quiet->startRoutine(waitFor(0.5f));
         t.engine.clock().setTimeScale(2);
       },
       0.25f - 2 * kFrame, 0.25f},
      {"the same with time stopped",
       [](Rig& t) {
         t.quiet->startRoutine(waitFor(0.5f));
         t.engine.clock().setTimeScale(0);
       },
       kForever, kForever},
      {"a repeating call", [](Rig& t) { t.quiet->invokeRepeating([] {}, 0.4f, 1); },
       0.4f - 2 * kFrame, 0.4f},
      {"a decorating call, shown on the next of ten beats a second",  // due at 0.45 s
       [](Rig& t) { t.quiet->invokeRepeating([] {}, 0.43f, 1, 10); }, 0.5f - 2 * kFrame - 1e-3f,
       0.5f - kFrame},
      {"a delayed destroy", [](Rig& t) { t.engine.destroy(t.engine.objects().create("B"), 0.3f); },
       0.3f - 2 * kFrame, 0.3f},
  };
  for (const Case& c : cases) {
    Rig t;
    c.setup(t);
    const float idle = t.settled();
    EXPECT_GE(idle, c.low) << c.what;
    EXPECT_LE(idle, c.high) << c.what;
  }
}

// The game times at which a window at rest wakes over `frames` frames: it runs every frame
// (the steps it catches up on waking), but asks when to wake only after the last of them.
// `atWake`, when given, looks at the engine at each wake.
std::vector<double> wakesOver(Engine& engine, int frames,
                              const std::function<void()>& atWake = {}) {
  std::vector<double> woken;
  double wakeAt = 0;
  for (int f = 0; f < frames; ++f) {
    engine.frame(kFrame);
    const double now = engine.clock().time();
    if (now + 1e-4 < wakeAt) continue;
    woken.push_back(now);
    if (atWake) atWake();
    wakeAt = now + engine.idleSeconds();
  }
  return woken;
}

// The wakes that fall off the beats of `steps` a second (beyond a hair), as text.
std::string offBeat(const std::vector<double>& woken, double steps, double from) {
  std::string off;
  for (double t : woken)
    if (t >= from && std::fabs(t * steps - std::round(t * steps)) > 1e-2)
      off += std::to_string(t) + " ";
  return off;
}

TEST_F(Idle, DecorationOfOneRateWakesAWindowAtRestOnItsBeatsAlone) {
  // The board at rest: sparkles every 0.21 s from 1 s shown on ten beats a second, some
  // due a hair before a beat; and a pulse of two 0.6 s halves in ten steps a second,
  // begun between two beats, whose halves end off the beats. Neither wakes the window
  // between two beats: what they change waits for the next.
  for (int late = 0; late < 6; ++late) {  // made this many frames after the first
    Rig board;
    for (int f = 0; f < late; ++f) board.engine.frame(kFrame);
    Obj sparkle;
    board.quiet->invokeRepeating(
        [&] {
          if (sparkle) board.engine.destroy(sparkle);
          sparkle = board.engine.objects().create("Sparkle");
          sparkle->add<SpriteRenderer>();
          sparkle->add<Twinkle>();  // stepped, and gone with its sparkle
        },
        1.0f, 0.21f, 10);
    board.engine.idleSeconds();
    const std::vector<double> calls = wakesOver(board.engine, 1200);
    EXPECT_EQ(offBeat(calls, 10, 1.0), "") << "the sparkles, made " << late << " frames late";
    EXPECT_GE(calls.size(), 90u) << "a wake for each set at least";
    ASSERT_TRUE(sparkle);
    EXPECT_GT(sparkle->get<Twinkle>()->steps, 0) << "a sparkle is started and stepped";
  }
  Rig other;
  for (int f = 0; f < 2; ++f) other.engine.frame(kFrame);  // a third of a beat past one
  auto half = [&](float to) {
    return TweenSpec{other.a, TweenProp::LocalScale, toValue(Vec3{to, to, 1}),
                     0.6f,    Ease::OutQuart,        10};
  };
  other.engine.tweens().sequence({half(1.15f), half(1.0f)});
  other.engine.idleSeconds();
  const std::vector<double> pulse = wakesOver(other.engine, 300);
  EXPECT_EQ(offBeat(pulse, 10, 0.2), "") << "the pulse";
  EXPECT_GE(pulse.size(), 20u) << "a wake for each step it shows";
}

TEST(IdleScale, AScaleTweenWakesTheWindowOnlyOnceItsFarthestPointMovesAWholeOutputPixel) {
  // The menu's pulse: a logo of 7.6 by 4.1 units with a title, from 0.9 to 1.1 of its
  // size in 24 steps a second. Between two wakes its corner moves a whole output pixel or
  // more; on a screen of three times the density it wakes more often, never more than once
  // a step; with a burst among its children, which cannot be bounded, every step that
  // changes the scale by a thousandth wakes it as before.
  auto run = [](float outputScale, bool burst) {
    Rig t;
    t.a->get<SpriteRenderer>()->size = {7.6f, 4.1f};
    Obj title = t.engine.objects().create("Title", t.a);
    auto& text = title->add<TextMesh>();
    text.text = "gemtap";
    if (burst) title->add<ParticleBurst>();
    t.a->setLocalScale({0.9f, 0.9f, 1});
    t.engine.setOutputScale(outputScale);
    t.engine.frame(kFrame);
    t.engine.tweens().start(
        {t.a, TweenProp::LocalScale, toValue(Vec3{1.1f, 1.1f, 1}), 6, Ease::OutElastic, 24});
    t.engine.idleSeconds();
    std::vector<float> scales;
    wakesOver(t.engine, 6 * 60, [&] { scales.push_back(t.a->localScale().x); });
    return scales;
  };
  const float corner = std::hypot(7.6f, 4.1f) / 2;  // units from the centre, at scale 1
  const float ppu = Rig().engine.camera().pixelsPerUnit();
  const std::vector<float> one = run(1, false), three = run(3, false), bursting = run(1, true);
  for (size_t i = 1; i + 1 < one.size(); ++i)
    EXPECT_GE(std::fabs(one[i] - one[i - 1]) * corner * ppu, 0.99f) << "wake " << i;
  EXPECT_GT(one.size(), 10u) << "the pulse is shown";
  EXPECT_GT(three.size(), one.size() + 5) << "finer pixels, more of its steps show";
  EXPECT_LE(three.size(), 6u * 24 + 2) << "never more than a wake a step";
  EXPECT_GT(bursting.size(), three.size()) << "unbounded: every step of a thousandth";
}

TEST_F(Idle, ADecoratingCallRunsOnTimeAndIsShownOnTheBeatAfter) {
  // Every 0.21 s from 0.43 s, shown on beats of a tenth of a second: each call runs in the
  // frame it is due, and the sleep before it reaches the beat after it, never sooner.
  std::vector<double> ranAt;
  quiet->invokeRepeating([&] { ranAt.push_back(engine.clock().time()); }, 0.43f, 0.21f, 10);
  const double start = engine.clock().time();
  engine.idleSeconds();  // sees the objects the rig made
  for (int f = 0; f < 60; ++f) {
    const double now = engine.clock().time();
    const double due = start + 0.43 + 0.21 * static_cast<double>(ranAt.size());
    const double beat = std::ceil(due * 10 - 1e-4) / 10;
    EXPECT_NEAR(engine.idleSeconds(), std::max(beat - now, 0.0), 1e-3) << "at " << now;
    engine.frame(kFrame);
  }
  ASSERT_EQ(ranAt.size(), 3u);
  for (size_t i = 0; i < ranAt.size(); ++i)
    EXPECT_NEAR(ranAt[i], start + 0.43 + 0.21 * static_cast<double>(i), kFrame) << "call " << i;
}

TEST_F(Idle, InputNewObjectsAndASceneRequestAskForTheNextFrame) {
  EXPECT_EQ(settled(), kForever);
  engine.input().injectTap({10, 10});
  engine.frame(kFrame);
  EXPECT_EQ(engine.idleSeconds(), 0) << "the frame took a tap";
  EXPECT_EQ(settled(), kForever);
  engine.objects().create("B");
  EXPECT_EQ(engine.idleSeconds(), 0) << "a new object starts in the next frame";
  EXPECT_EQ(engine.idleSeconds(), 0) << "asked again: it has still not started";
  engine.frame(kFrame);
  EXPECT_EQ(engine.idleSeconds(), kForever) << "started in that frame";
}

// A window that wakes for several steps asks only after the last. Objects a repeating call
// made in an earlier step were started (and stepped) in the steps after it: they keep
// nothing awake. Made in the last step, they need the next frame to start.
TEST_F(Idle, ObjectsMadeInAStepBeforeTheLastWereStartedInTheSteps) {
  int made = 0;
  quiet->invokeRepeating(
      [&] { engine.objects().create("Sparkle " + std::to_string(made++))->add<SpriteRenderer>(); },
      0.1f, 0.5f);
  for (int i = 0; i < 9; ++i) engine.frame(kFrame);  // the call runs in the sixth
  ASSERT_EQ(made, 1);
  const float idle = engine.idleSeconds();
  EXPECT_GT(idle, 0) << "the sparkle started three steps ago";
  EXPECT_NEAR(idle, 0.5f - 3 * kFrame, kFrame) << "the next call is what comes next";
  while (made < 2) engine.frame(kFrame);
  EXPECT_EQ(engine.idleSeconds(), 0) << "made in the last step: it starts in the next";
}

TEST_F(Idle, ARoutineWaitingForInputResumesOnlyInFramesThatTookSome) {
  int resumed = 0;
  quiet->startRoutine(waitForever(resumed));
  testing::stepFrames(engine, 30);
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(settled(), kForever) << "it keeps nothing awake";
  engine.input().injectKey(Key::Space);
  engine.frame(kFrame);
  EXPECT_EQ(resumed, 1);
  testing::stepFrames(engine, 10);
  EXPECT_EQ(resumed, 1);
}

TEST_F(Idle, SteppedTweensOfOneRateStepTogetherAndStepsNoOneSeesAreSkipped) {
  // Two tweens of ten steps a second, made a frame apart: they change in the same frames.
  Obj b = engine.objects().create("B");
  b->add<SpriteRenderer>();
  auto ten = [](Obj o) {
    return TweenSpec{o, TweenProp::Position, toValue(Vec3{6, 0, 0}), 1, Ease::Linear, 10};
  };
  engine.tweens().start(ten(a));
  engine.frame(kFrame);
  engine.tweens().start(ten(b));
  int together = 0;
  float ax = a->position().x, bx = b->position().x;
  for (int f = 0; f < 50; ++f) {
    engine.frame(kFrame);
    const bool aMoved = a->position().x != ax, bMoved = b->position().x != bx;
    if (aMoved && bMoved) ++together;
    if (f > 6) {
      EXPECT_EQ(aMoved, bMoved) << "frame " << f;
    }
    ax = a->position().x;
    bx = b->position().x;
  }
  EXPECT_GE(together, 6);

  // A stepped tween whose steps move its value by less than anyone sees: the sleep lasts
  // to its end.
  engine.tweens().clear();
  engine.tweens().start(
      {a, TweenProp::LocalScale, toValue(Vec3{1.0004f, 1, 1}), 2, Ease::Linear, 10});
  engine.frame(kFrame);
  engine.frame(kFrame);
  EXPECT_GT(engine.tweens().idleSeconds(), 1.9f);
}

TEST_F(Idle, ABurstSleepsToItsNextStepItsEndOrForEverOffTheScreen) {
  auto burst = [&](Vec3 at, float steps, bool loop) {
    Obj o = engine.objects().create("Burst");
    o->setPosition(at);
    auto& p = o->add<ParticleBurst>();
    p.lifetime = 0.5f;
    p.steps = steps;
    p.loop = loop;
    return o;
  };
  struct Case {
    const char* what;
    Vec3 at;
    float steps;
    bool loop;
    int frames;  // stepped before the question
    float low, high;
  } cases[] = {
      {"moving every frame", {0, 0, 0}, 0, false, 2, 0, 0},
      {"ten steps a second", {0, 0, 0}, 10, false, 2, kFrame / 2, 0.1f},
      {"over", {0, 0, 0}, 10, false, 40, kForever, kForever},
      {"a loop between bursts is on its steps", {0, 0, 0}, 10, true, 40, kFrame / 2, 0.1f},
      {"a loop far off the screen", {500, 0, 0}, 10, true, 2, kForever, kForever},
  };
  for (const Case& c : cases) {
    engine.objects().clear();
    Obj o = burst(c.at, c.steps, c.loop);
    testing::stepFrames(engine, c.frames);
    const float idle = o->get<ParticleBurst>()->idleSeconds();
    EXPECT_GE(idle, c.low) << c.what;
    EXPECT_LE(idle, c.high) << c.what;
  }
}

}  // namespace
}  // namespace gt
