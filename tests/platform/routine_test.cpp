/*
 * Checks when a component's coroutines and timed calls run, measured in clock frames. A routine
 * handed to startRoutine runs to its first co_await at once; its later steps come out of
 * engine.frame, which moves game time on by 1/60 s. Timed waits and repeating calls follow the
 * scaled game time and stand still at a scale of 0, while updates go on. A routine belongs to the
 * component that started it and ends with it.
 */
#include <gtest/gtest.h>

#include "support.h"

namespace gt {
namespace {

using testing::kFrame;
using testing::Probe;

class Routines : public ::testing::Test {
 protected:
  Engine engine;
  Obj object;
  Probe* probe = nullptr;
  void SetUp() override {
    engine.log().setEcho(false);
    engine.components().add<Probe>("Probe");
    object = engine.objects().create("Holder");
    probe = &object->add<Probe>();
  }
};

// The countdown of the game: "3" at once, then waits of 0.7 s.
Routine countdown(Engine& e, std::vector<std::pair<std::string, uint64_t>>& shown) {
  // Both references are held across the waits, so the engine and the list must outlive the
  // routine.
  for (const char* text : {"3", "2", "1", "Go!"}) {
    shown.emplace_back(text, e.clock().frame());
    co_await waitSeconds(std::string(text) == "Go!" ? 0.5f : 0.7f);
  }
  shown.emplace_back("play", e.clock().frame());
}

TEST_F(Routines, CountdownResumesInTheFramesWhereItsWaitsHavePassed) {
  std::vector<std::pair<std::string, uint64_t>> shown;
  probe->start = [&] { probe->startRoutine(countdown(engine, shown)); };
  testing::stepFrames(engine, 200);
  // Frame 1 is game time 0; frame n is (n - 1) / 60 s.
  std::vector<std::pair<std::string, uint64_t>> expected = {
      {"3", 1}, {"2", 43}, {"1", 85}, {"Go!", 127}, {"play", 157}};
  // 0.7 s is 42 frames and 0.5 s is 30: 1 + 42 = 43, then 85 and 127, then 127 + 30 = 157.
  EXPECT_EQ(shown, expected);
}

TEST_F(Routines, FirstStepRunsInsideTheStartingCall) {
  int steps = 0;
  // The routine reaches its captures through the lambda object, so r has to be a named local that
  // lives past the last resume.
  auto r = [&]() -> Routine {
    ++steps;
    co_await waitFrame();
    ++steps;
  };
  engine.frame(kFrame);
  probe->startRoutine(r());
  EXPECT_EQ(steps, 1);
  engine.frame(kFrame);
  EXPECT_EQ(steps, 2);
}

TEST_F(Routines, TimeScaleZeroHoldsWaitsButNotFrameSteps) {
  int updates = 0, resumed = 0;
  probe->update = [&] { ++updates; };
  auto r = [&]() -> Routine {
    co_await waitSeconds(0.1f);
    ++resumed;
  };
  engine.frame(kFrame);
  probe->startRoutine(r());
  engine.clock().setTimeScale(0);
  testing::stepFrames(engine, 60);
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(updates, 61);
  engine.clock().setTimeScale(1);
  // 0.1 s is 6 frames, with one to spare.
  testing::stepFrames(engine, 7);
  EXPECT_EQ(resumed, 1);
}

TEST_F(Routines, RoutinesEndWithTheirComponent) {
  int resumed = 0;
  auto r = [&]() -> Routine {
    while (true) {
      co_await waitFrame();
      ++resumed;
    }
  };
  engine.frame(kFrame);
  probe->startRoutine(r());
  engine.frame(kFrame);
  EXPECT_EQ(resumed, 1);
  engine.destroy(object);
  engine.frame(kFrame);  // the destroy takes effect at the end of this frame
  // Counted after the destroying frame, since the routine may still take a step in it.
  int before = resumed;
  testing::stepFrames(engine, 5);
  EXPECT_EQ(resumed, before);
  EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(Routines, WaitForATweenResumesInTheFrameAfterItCompletes) {
  uint64_t resumedAt = 0;
  engine.frame(kFrame);  // frame 1
  TweenId id = engine.tweens().move(object, {1, 0, 0}, 0.1f);
  auto r = [&]() -> Routine {
    co_await waitTween(id);
    resumedAt = engine.clock().frame();
  };
  probe->startRoutine(r());
  testing::stepFrames(engine, 20);
  // Made in frame 1, it advances in frames 2..7 (6 x 1/60 = 0.1 s) and is gone after 7.
  EXPECT_EQ(resumedAt, 8u);
}

TEST_F(Routines, RepeatingCallHonoursFirstDelayPeriodAndTimeScale) {
  std::vector<uint64_t> frames;
  engine.frame(kFrame);
  probe->invokeRepeating([&] { frames.push_back(engine.clock().frame()); }, 0.5f, 0.25f);
  testing::stepFrames(engine, 60);  // frames 2..61, time up to 1.0 s
  // Made in frame 1 at time 0: due at 0.5 s, which is frame 31, then 15 frames apart.
  std::vector<uint64_t> expected = {31, 46, 61};
  EXPECT_EQ(frames, expected);
  engine.clock().setTimeScale(0);
  testing::stepFrames(engine, 60);
  EXPECT_EQ(frames.size(), 3u);
}

}  // namespace
}  // namespace gt
