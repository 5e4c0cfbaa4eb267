/*
 * Drives the engine's tweens frame by frame and checks what they leave on two objects: positions,
 * scales, rotation, and which tweens still count as alive or moving. Time passes only through
 * fixed steps of 1/60 s, so a duration maps to a frame count, such as 0.2 s to 12 frames, and
 * values can be checked in mid-flight. Tests start tweens through the engine, step it, then read
 * the objects or query the tweens by id or by target.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support.h"

namespace gt {
namespace {

using testing::kFrame;

// Two objects, the first with a sprite, after one frame.
struct Rig {
  // Declared before the handles, so it is destroyed after them.
  Engine engine;
  Obj a, b;
  Rig() {
    engine.log().setEcho(false);
    a = engine.objects().create("A");
    a->add<SpriteRenderer>();
    b = engine.objects().create("B");
    engine.frame(kFrame);
  }
  void frames(int n) { testing::stepFrames(engine, n); }
};

// GoogleTest builds a new fixture for each test, so no tweens or clock settings carry over. Rig
// stays a plain struct so that the table test can also make one as a local.
class TweenTest : public ::testing::Test, public Rig {};

TEST_F(TweenTest, ReachesItsEndOnGameTimeAndIsRemoved) {
  TweenId id = engine.tweens().move(a, {6, 0, -1}, 0.2f, Ease::Linear);
  EXPECT_TRUE(engine.tweens().isMoving(a));
  frames(6);
  // Six of the twelve frames have run, so a linear move to 6 stands at 3.
  EXPECT_NEAR(a->position().x, 3.0f, 1e-4f);
  frames(6);
  EXPECT_EQ(a->position(), (Vec3{6, 0, -1}));
  EXPECT_FALSE(engine.tweens().alive(id));
  EXPECT_FALSE(engine.tweens().isMoving(a));
  EXPECT_FALSE(engine.tweens().any());
}

TEST_F(TweenTest, AStepwiseTweenHoldsEachValueForItsStepAndStillEndsOnTime) {
  // 1 s at 10 steps a second: frames 1..6 (0.1 s) hold the start, 0.1 s steps after.
  engine.tweens().start({a, TweenProp::Position, toValue(Vec3{10, 0, 0}), 1, Ease::Linear, 10});
  std::vector<float> seen;
  for (int f = 0; f < 60; ++f) {
    frames(1);
    seen.push_back(a->position().x);
  }
  // An entry at index f is read after f + 1 frames: seen[4] is 5/60 s in, still short of the first
  // 0.1 s step.
  EXPECT_EQ(seen[0], 0.0f);
  EXPECT_EQ(seen[4], 0.0f) << "still within the first step";
  EXPECT_NEAR(seen[6], 1.0f, 1e-4f) << "the second step, 0.1 s in";
  // 36 frames are 0.6 s, six steps of 1 each.
  EXPECT_NEAR(seen[35], 6.0f, 1e-4f);
  int changes = 0;
  for (size_t i = 1; i < seen.size(); ++i) changes += seen[i] != seen[i - 1];
  EXPECT_EQ(changes, 10) << "ten steps, the last onto the end value";
  EXPECT_EQ(a->position().x, 10.0f);
}

TEST_F(TweenTest, TimeScaleZeroHoldsTweens) {
  engine.tweens().move(a, {6, 0, 0}, 0.2f, Ease::Linear);
  engine.clock().setTimeScale(0);
  frames(30);
  EXPECT_EQ(a->position(), (Vec3{0, 0, 0}));
  engine.clock().setTimeScale(1);
  // These are the full 12 frames of the move, so the 30 frames at scale 0 must have used up none
  // of its duration.
  frames(12);
  EXPECT_EQ(a->position(), (Vec3{6, 0, 0}));
}

TEST_F(TweenTest, ColourAndFontSizeTweensNeverMakeAnObjectMove) {
  engine.tweens().color(a, {1, 0, 0, 0}, 1);
  EXPECT_TRUE(engine.tweens().any());
  EXPECT_FALSE(engine.tweens().isMoving(a));
  // A tween of a property the object lacks is not made at all.
  EXPECT_FALSE(engine.tweens().fontSize(b, 100, 1));
}

TEST_F(TweenTest, KillByTargetTakesOnlyThatTargetsTweensNestedOnesIncluded) {
  engine.tweens().move(a, {1, 1, 0}, 1);
  engine.tweens().scaleLocal(a, {2, 2, 2}, 1);
  engine.tweens().color(a, {0, 0, 0, 0}, 1);
  TweenId other = engine.tweens().move(b, {5, 5, 0}, 1);
  TweenId seq = engine.tweens().sequence(
      {{a, TweenProp::LocalScale, toValue(Vec3{3, 3, 3}), 1, Ease::Linear},
       {b, TweenProp::LocalScale, toValue(Vec3{3, 3, 3}), 1, Ease::Linear}});
  EXPECT_EQ(engine.tweens().transformTweens(a), 2);  // the nested step does not count
  // The colour tween is left alone, since it does not touch the transform.
  EXPECT_EQ(engine.tweens().killTransform(a), 3);    // two plain tweens and the nested step
  EXPECT_EQ(engine.tweens().transformTweens(a), 0);
  EXPECT_TRUE(engine.tweens().alive(other));
  EXPECT_TRUE(engine.tweens().alive(seq));  // it goes on with its step on b
  EXPECT_EQ(engine.tweens().size(), 3u);    // colour of a, move of b, the sequence
  EXPECT_EQ(engine.tweens().killAll(a), 1);
  // The move of b and the sequence's remaining step; with no step left, the sequence ends too.
  EXPECT_EQ(engine.tweens().killAll(b), 2);
  EXPECT_FALSE(engine.tweens().alive(seq));
  EXPECT_FALSE(engine.tweens().any());
}

TEST(TweenTable, AnyMovingIsWhetherSomeObjectIsMoving) {
  // Each case leaves the tweens in some state; anyMoving() must agree with asking both
  // objects, so that a board asks its cells only when one may move.
  struct Case {
    const char* what;
    std::function<void(Rig&)> act;
  } cases[] = {
      {"a move",
       [](Rig& t) {
         t.engine.tweens().move(t.a, {1, 0, 0}, 0.2f);
       }},
      {"a move that has ended",
       [](Rig& t) {
         t.engine.tweens().move(t.a, {1, 0, 0}, 0.2f);
         // One frame more than the 12 that the move lasts.
         t.frames(13);
       }},
      {"a scale and a turn, the scale killed",
       [](Rig& t) {
         t.engine.tweens().scaleLocal(t.b, {2, 2, 2}, 1);
         t.engine.tweens().rotateLocal(t.a, Quat::fromZDegrees(90), 1);
         t.engine.tweens().killTransform(t.b);
       }},
      {"a turn killed by its id",
       [](Rig& t) {
         t.engine.tweens().kill(t.engine.tweens().rotateLocal(t.a, Quat::fromZDegrees(9), 1));
       }},
      {"every tween of an object killed",
       [](Rig& t) {
         t.engine.tweens().moveLocal(t.a, {0, 3, 0}, 1);
         t.engine.tweens().color(t.a, {0, 0, 0, 0}, 1);
         t.engine.tweens().killAll(t.a);
       }},
      {"a colour only",
       [](Rig& t) {
         t.engine.tweens().color(t.a, {0, 0, 0, 0}, 1);
       }},
      {"a looping sequence of scales (nested steps do not count)",
       [](Rig& t) {
         t.engine.tweens().sequence(
             {{t.a, TweenProp::LocalScale, toValue(Vec3{2, 2, 2}), 0.5f, Ease::Linear}});
       }},
      {"a move beside a sequence of scales that has ended",
       [](Rig& t) {
         t.engine.tweens().move(t.b, {1, 0, 0}, 1);
         t.engine.tweens().sequence(
             {{t.a, TweenProp::LocalScale, toValue(Vec3{2, 2, 2}), 0.1f, Ease::Linear}}, 0);
         // Eight frames outlast the 0.1 s sequence but not the 1 s move, so the sequence's end
         // must not hide that b is still moving.
         t.frames(8);
       }},
      {"a paused move",
       [](Rig& t) {
         t.engine.tweens().move(t.b, {1, 0, 0}, 0.2f);
         t.engine.tweens().pauseAll();
         // Longer than the 12 frames the move would need if it were running.
         t.frames(20);
       }},
      {"a move of an object destroyed",
       [](Rig& t) {
         t.engine.tweens().move(t.b, {1, 0, 0}, 1);
         t.engine.destroy(t.b);
         // The handle to b is still queried afterwards, when its object has been destroyed.
         t.frames(1);
       }},
      {"everything cleared",
       [](Rig& t) {
         t.engine.tweens().move(t.a, {1, 0, 0}, 1);
         t.engine.tweens().clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig t;
    // A tween made and ended before each case leaves nothing counted behind.
    t.engine.tweens().move(t.a, {0, 0, 0}, 0.1f);
    t.frames(7);
    c.act(t);
    // Compared once right after the act and once a frame later, so a disagreement that only shows
    // after an update is caught too.
    for (int f = 0; f < 2; ++f) {
      EXPECT_EQ(t.engine.tweens().anyMoving(),
                t.engine.tweens().isMoving(t.a) || t.engine.tweens().isMoving(t.b))
          << "frame " << f;
      t.frames(1);
    }
  }
}

TEST_F(TweenTest, PauseAllHoldsWhatExistsAndLaterTweensRun) {
  engine.tweens().move(a, {6, 0, 0}, 0.2f, Ease::Linear);
  frames(3);
  Vec3 held = a->position();
  engine.tweens().pauseAll();
  engine.tweens().move(b, {6, 0, 0}, 0.2f, Ease::Linear);
  // Enough for b's 12 frames, and for a's remaining 9 had the pause not held it.
  frames(20);
  EXPECT_EQ(a->position(), held);
  EXPECT_EQ(b->position(), (Vec3{6, 0, 0}));
  engine.tweens().playAll();
  // Three frames ran before the pause, so nine complete the twelve.
  frames(9);
  EXPECT_EQ(a->position(), (Vec3{6, 0, 0}));
}

TEST_F(TweenTest, RestartLoopStartsEveryPassFromTheFirstValues) {
  a->setLocalScale({1, 1, 1});
  engine.tweens().sequence(
      {{a, TweenProp::LocalScale, toValue(Vec3{2, 2, 2}), 0.5f, Ease::Linear},
       {a, TweenProp::LocalScale, toValue(Vec3{0.5f, 0.5f, 0.5f}), 0.5f, Ease::Linear}},
      -1);
  for (int pass = 0; pass < 3; ++pass) {
    frames(30);
    EXPECT_NEAR(a->localScale().x, 2.0f, 1e-3f) << "pass " << pass;
    frames(29);
    // After 29 of the 30 frames down from 2 to 0.5, one frame's share is left: 1.5 / 30 = 0.05,
    // giving 0.55.
    EXPECT_NEAR(a->localScale().x, 0.5f + 1.5f / 30, 1e-3f) << "pass " << pass;
    frames(1);
    // The pass ends at 0.5 and the next one starts again from 1.
    EXPECT_NEAR(a->localScale().x, 1.0f, 1e-3f) << "pass " << pass;
  }
  EXPECT_TRUE(engine.tweens().any());
}

TEST_F(TweenTest, RotationTweenNormalisesItsEndValue) {
  // Far from unit length on purpose; scaled to length 1 it is a half turn about z.
  engine.tweens().rotateLocal(a, Quat{0, 0, 80, 0}, 0.5f);
  frames(40);
  // The absolute value is taken because 180 and -180 degrees are the same turn.
  EXPECT_NEAR(std::fabs(a->localRotation().zDegrees()), 180.0f, 1e-2f);
}

TEST_F(TweenTest, TweensOfADestroyedObjectDieWithIt) {
  TweenId id = engine.tweens().move(a, {1, 0, 0}, 1);
  engine.destroy(a);
  // The checks come after a whole frame, so they do not depend on the tween being gone as soon as
  // destroy() returns.
  engine.frame(kFrame);
  EXPECT_FALSE(engine.tweens().alive(id));
  EXPECT_FALSE(engine.tweens().any());
}

}  // namespace
}  // namespace gt
