// The window's pace: the steps owed on the real clock, the sleeps, the stalls.
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

namespace gt {
namespace {

constexpr double kStep = 1.0 / 60;

TEST(FramePacer, OwesTheWholeStepsSinceTheLastAndNeverRunsAheadOfTheClock) {
  FramePacer p(0);
  struct Case {
    double now;  // seconds
    int due;
  } cases[] = {
      {0.0, 1},                // the first step at once
      {0.5 * kStep, 0},        // half a step later: nothing yet
      {kStep, 1},              // the second step on time
      {1.999 * kStep, 0},      //
      {4.5 * kStep, 3},        // a slow wake-up owes what it missed
      {5.0 * kStep, 1},        // and then goes on on the grid
      {5.0 * kStep + 1e-7, 0}  // a hair later: that step ran already
  };
  for (const Case& c : cases) EXPECT_EQ(p.stepsDue(c.now), c.due) << "at " << c.now / kStep;
}

TEST(FramePacer, SleepsUntilTheStepThatEndsTheIdleTimeBoundedByTheLongestSleep) {
  struct Case {
    float idle;
    double wakeInSteps;  // after the step at 0 ran, counted from 0
  } cases[] = {
      {0.0f, 1},           // something moves: the next step
      {0.5f / 60, 1},      // less than a step
      {1.0f / 60, 1},      // due with the next step
      {0.025f, 2},         // due in the middle of the second: shown after it
      {0.2f, 12},          // a board at rest: five draws a second
      {0.1999f, 12},       // a float's rounding does not add a step
      {30.0f, 120},        // capped at two seconds
      {1.0f / 0.0f, 120},  // nothing due at all
  };
  for (const Case& c : cases) {
    FramePacer p(0);
    ASSERT_EQ(p.stepsDue(0), 1);
    EXPECT_NEAR(p.wakeAt(c.idle), c.wakeInSteps * kStep, 1e-9) << "idle " << c.idle;
    // Woken then, the pacer owes exactly the steps of the sleep.
    EXPECT_EQ(p.stepsDue(c.wakeInSteps * kStep), static_cast<int>(c.wakeInSteps)) << c.idle;
  }
}

TEST(FramePacer, AStallOwesOnlyThePlannedStepsAndAFewMoreTheRestIsDropped) {
  FramePacer p(0);
  ASSERT_EQ(p.stepsDue(0), 1);
  p.wakeAt(0.1f);                      // six steps planned
  EXPECT_EQ(p.stepsDue(10.0), 6 + 6);  // ten seconds late (a suspended program)
  EXPECT_NEAR(p.nextStep(), 10.0 + kStep, 1e-9) << "the pace goes on from now";
  EXPECT_EQ(p.stepsDue(10.0 + kStep), 1);
}

}  // namespace
}  // namespace gt
