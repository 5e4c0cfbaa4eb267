// The bomb: the arm table, the centre handled four times, score and level bar, what stays visible.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

struct Cell {
  int x, y;
};

class BombTest : public PowerFixture {
 protected:
  void configure(Main& m) override { m._scoreIncrement = 1; }
};

struct ArmCase {
  const char* name;
  Cell centre;
  int distance;
  std::vector<Cell> exploded;  // besides the centre (handled four times from distance 0)
  int score;                   // in score increments; the level bar takes the same
};

void PrintTo(const ArmCase& c, std::ostream* os) {
  *os << c.name;
}

class BombArms : public BombTest, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(BombArms, ExplodesTheCrossInsideTheBoardAndScoresIt) {
  const ArmCase& c = GetParam();
  begin();
  main->_theBombNumberOfGemsToExplode = c.distance;
  std::vector<Obj> before;  // column-major
  for (int x = 0; x < main->_gridWidth; ++x)
    for (int y = 0; y < main->_gridHeight; ++y) before.push_back(main->_arrayOfShapes.at(x, y));
  auto objectAt = [&](Cell k) { return before[size_t(k.x * main->_gridHeight + k.y)]; };
  std::vector<Obj> exploded;
  for (Cell k : c.exploded) exploded.push_back(objectAt(k));
  if (c.distance >= 0) exploded.push_back(objectAt(c.centre));

  const int score0 = main->_scoreTotal;
  const float level0 = main->ScoreByLevel;
  const RoutineId id =
      main->startRoutine(main->ShowBombermanBomb(Vec3{float(c.centre.x), float(c.centre.y), -1}));

  // The whole bomb happens in the first step, the settle included.
  EXPECT_EQ(main->_scoreTotal - score0, c.score);
  EXPECT_FLOAT_EQ(levelCalls(level0), float(c.score));
  EXPECT_EQ(count("Explosion(Clone)"), size_t(c.score));
  EXPECT_TRUE(main->AnyCellMoving()) << "the board settles even when nothing exploded";
  EXPECT_TRUE(running(id));
  for (const Obj& o : exploded) {
    EXPECT_FALSE(inGrid(o)) << ::testing::PrintToString(o);
    EXPECT_FALSE(o->destroyRequested()) << "stays visible for a moment";
  }
  step();
  EXPECT_FALSE(running(id)) << "ends one frame later";

  stepSeconds(0.4f);
  for (const Obj& o : exploded) EXPECT_TRUE(o);
  stepSeconds(0.15f);
  for (const Obj& o : before) {
    const bool isExploded = std::find(exploded.begin(), exploded.end(), o) != exploded.end();
    EXPECT_EQ(bool(o), !isExploded) << ::testing::PrintToString(o);
  }
  stepSeconds(1.5f);
  EXPECT_EQ(count("Explosion(Clone)"), 0u) << "explosions last 2 s";
}

// Every cell of column 3 and row 4 but the centre: the cross of a bomb that reaches past
// every edge of the 7 by 9 board.
const std::vector<Cell> kWholeCross{{0, 4}, {1, 4}, {2, 4}, {4, 4}, {5, 4}, {6, 4}, {3, 0},
                                    {3, 1}, {3, 2}, {3, 3}, {3, 5}, {3, 6}, {3, 7}, {3, 8}};

const ArmCase kArms[] = {
    {"DistanceZero", {3, 4}, 0, {}, 4},
    {"Middle_D2", {3, 4}, 2, {{1, 4}, {2, 4}, {3, 2}, {3, 3}, {3, 5}, {3, 6}, {4, 4}, {5, 4}}, 12},
    {"TopRow_D2", {3, 8}, 2, {{1, 8}, {2, 8}, {4, 8}, {5, 8}, {3, 7}, {3, 6}}, 10},
    {"Corner_D2", {0, 0}, 2, {{0, 1}, {0, 2}, {1, 0}, {2, 0}}, 8},
    {"NegativeDistance", {3, 4}, -1, {}, 0},
    {"BeyondTheBoard", {3, 4}, 100, kWholeCross, 18},
    {"LargestDistance", {3, 4}, 2147483647, kWholeCross, 18},
};
INSTANTIATE_TEST_SUITE_P(Table, BombArms, ::testing::ValuesIn(kArms));

// Distance 0: the four arms are the placeholder that the dispatch put into the gem's cell.
// Four placeholders follow it into the cell, each replacing the one before, which is
// destroyed at once; the centre explodes and scores four times.
TEST_F(BombTest, CentreIsHandledFourTimesWithoutStrayPlaceholders) {
  begin();
  main->_theBombNumberOfGemsToExplode = 0;
  Obj gem = place(3, 4, bomb);
  const int score0 = main->_scoreTotal;
  const float level0 = main->ScoreByLevel;
  std::vector<Obj> matched;
  main->DispatchSpecialGem(gem, 3, 4, matched);
  EXPECT_EQ(main->_scoreTotal - score0, 4);
  EXPECT_FLOAT_EQ(levelCalls(level0), 4);
  auto booms = live("Explosion(Clone)");
  ASSERT_EQ(booms.size(), 4u);
  for (const Obj& b : booms) EXPECT_EQ(b->position(), (Vec3{3, 4, -1}));
  EXPECT_EQ(strayPlaceholders(), 1u) << "only the exploded placeholder, for its half second";
  stepSeconds(0.55f);
  EXPECT_EQ(strayPlaceholders(), 0u);
}

}  // namespace
}  // namespace gt::testing
