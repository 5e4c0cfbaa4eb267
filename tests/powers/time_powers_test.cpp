// The reset-time and increase-time powers: the timer moves, a fading copy flies to the time bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

// The cases call FreezeTime or IncreaseTime directly on a placed gem, then follow its copy by the
// clock: start at the gem, arrival at the bar, faded colour, removal. begin() holds the game
// paused, so the frame step leaves the timer alone.
struct TimeCase {
  const char* gem;
  bool reset;  // the reset-time power (else the increase-time power)
  float sign;  // how the amount changes the timer
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.gem; }

class TimePowers : public PowerFixture, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimePowers, MovesTheTimerAndSendsAFadingCopyToTheTimeBar) {
  const TimeCase& c = GetParam();
  begin();
  main->_theResetimeAmount = 0.3f;
  main->_theIncreasetimeAmount = 0.3f;
  main->timing = 0.1f;
  main->_scoreTotal = 40;
  Obj templ = engine.findTemplate(c.gem);
  // Green and blue differ, so their exchange during the fade shows. The colour is set before
  // place() makes the gem from this template.
  templ->get<SpriteRenderer>()->color = {0.9f, 0.2f, 0.6f, 1};
  Obj gem = place(2, 5, templ);
  const Obj left = main->_arrayOfShapes.at(1, 5);

  if (c.reset) {
    // Despite its name, FreezeTime is the reset-time power and subtracts _theResetimeAmount.
    main->FreezeTime(gem);
  } else {
    main->IncreaseTime(gem);
  }
  // From 0.1 the reset gives -0.2 and the increase 0.4.
  EXPECT_FLOAT_EQ(main->timing, 0.1f + c.sign * 0.3f) << "a reset may leave the timer below 0";

  std::vector<Obj> copies = live(std::string(c.gem) + "(Clone)");
  // The placed gem bears the same name as its copy, so it is taken out first.
  std::erase(copies, gem);
  ASSERT_EQ(copies.size(), 1u);
  Obj copy = copies[0];
  EXPECT_EQ(copy->position(), gem->position());
  EXPECT_FALSE(inGrid(copy));

  stepSeconds(1.55f);
  const Vec3 bar = main->_Time->position();
  EXPECT_NEAR(copy->position().x, bar.x, 1e-4);
  EXPECT_NEAR(copy->position().y, bar.y, 1e-4);
  EXPECT_NEAR(copy->position().z, bar.z, 1e-4);

  stepSeconds(0.35f);  // 1.9 s: the fade has all but ended, green and blue exchanged
  ASSERT_TRUE(copy);
  const Color k = Main::GetColor(copy);
  EXPECT_NEAR(k.r, 0.9f, 1e-3);
  EXPECT_NEAR(k.g, 0.6f, 1e-3);
  EXPECT_NEAR(k.b, 0.2f, 1e-3);
  EXPECT_LT(k.a, 1e-3);

  // 2.1 s in total, just past the copy's life.
  stepSeconds(0.2f);
  EXPECT_FALSE(copy) << "the copy lives 2 s";
  // The power itself neither removes the gem, disturbs its neighbour nor scores.
  EXPECT_EQ(main->_arrayOfShapes.at(2, 5), gem);
  EXPECT_EQ(main->_arrayOfShapes.at(1, 5), left);
  EXPECT_EQ(main->_scoreTotal, 40);
}

const TimeCase kTimeCases[] = {
    {"ResetTime", true, -1},
    {"IncreaseTime", false, +1},
};
INSTANTIATE_TEST_SUITE_P(TwoPowers, TimePowers, ::testing::ValuesIn(kTimeCases));

// An empty handle skips the copy, so the live count stays equal. The timer goes from 0 to -0.25,
// then to 0.25.
TEST_F(PowerFixture, TimePowersWithoutAGemOnlyMoveTheTimer) {
  begin();
  main->_theResetimeAmount = 0.25f;
  main->_theIncreasetimeAmount = 0.5f;
  const size_t objects = engine.objects().liveCount();
  main->FreezeTime(Obj{});
  main->IncreaseTime(Obj{});
  EXPECT_FLOAT_EQ(main->timing, 0.25f);
  EXPECT_EQ(engine.objects().liveCount(), objects);
}

}  // namespace
}  // namespace gt::testing
