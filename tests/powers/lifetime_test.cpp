// The powers' routines end with the board: leaving the scene mid-power is safe.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

// Each case starts one power through DispatchSpecialGem, steps some frames into it and destroys
// the board. The scheduler must then hold no routine, and grid objects that survive must keep
// their tags.
struct PowerCase {
  const char* gem;
  int framesBeforeLeaving;
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.gem; }

class LeavingMidPower : public PowerFixture, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(LeavingMidPower, EndsTheRoutineWithTheBoard) {
  const PowerCase& c = GetParam();
  begin();
  main->_theBlackNumberOfGemsToAspire = 3;
  main->_theFreezeNumberOfGems = 3;
  main->_theRandomizeNumberOfGems = 50;
  Obj gem = place(3, 4, engine.findTemplate(c.gem));
  std::vector<Obj> matched;
  main->DispatchSpecialGem(gem, 3, 4, matched);
  step(c.framesBeforeLeaving);
  // Copied while main still exists, so the cells can be read after the board is gone.
  const Grid grid = main->_arrayOfShapes;
  // Without a routine still running here, the zero count below would prove nothing.
  EXPECT_GT(engine.scheduler().routineCount(), 0u);
  engine.destroy(board);
  step();
  main = nullptr;
  EXPECT_EQ(engine.scheduler().routineCount(), 0u) << "the board's routines went with it";
  // Nothing of the power runs on: a frozen ring, for one, is never lifted.
  std::vector<std::pair<Obj, std::string>> tags;
  for (int x = 0; x < grid.width(); ++x)
    for (int y = 0; y < grid.height(); ++y)
      if (const Obj o = grid.at(x, y)) tags.emplace_back(o, o->tag());
  // 300 frames, 5 s at 60 per second, give a leftover routine time to change a tag. Objects
  // destroyed meanwhile test false and are skipped.
  step(300);
  for (const auto& [o, tag] : tags) {
    if (o) {
      EXPECT_EQ(o->tag(), tag);
    }
  }
}

const PowerCase kPowers[] = {
    {"Randomize", 4}, {"BlackHole", 10}, {"Bomb", 0}, {"Freeze", 30}, {"Blindness", 0},
};
INSTANTIATE_TEST_SUITE_P(Routines, LeavingMidPower, ::testing::ValuesIn(kPowers));

}  // namespace
}  // namespace gt::testing
