// The black hole: the ring table, the pace of the swallows, the score and the level bar, the hole
// itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

struct Cell {
  int x, y;
};

class BlackHoleTest : public PowerFixture {
 protected:
  void configure(Main& m) override { m._scoreIncrement = 1; }
};

// Ring 0 holds the placeholder that the dispatch put into the gem's cell in all eight slots.
// It is swallowed eight times; each placeholder it leaves behind replaces the one before,
// which is destroyed at once, so no placeholder strays outside the grid. Eight points, ten
// calls of the level bar, seven pauses of 0.035 s (three frames each).
TEST_F(BlackHoleTest, RingZeroSwallowsTheCentreEightTimesWithoutStrayPlaceholders) {
  begin();
  main->_theBlackNumberOfGemsToAspire = 0;
  Obj gem = place(3, 4, blackHole);
  const int score0 = main->_scoreTotal;
  const float level0 = main->ScoreByLevel;
  std::vector<Obj> matched;
  main->DispatchSpecialGem(gem, 3, 4, matched);
  EXPECT_EQ(main->_scoreTotal, score0) << "a swallow scores after its pause";
  EXPECT_TRUE(matched.empty());

  for (int frame = 1; frame <= 20; ++frame) {
    step();
    EXPECT_EQ(strayPlaceholders(), 1u) << "only the swallowed one, frame " << frame;
    EXPECT_EQ(nameAt(3, 4), "Empty(Clone)");
    EXPECT_EQ(main->_scoreTotal, score0 + frame / 3) << "frame " << frame;
  }
  step();
  EXPECT_EQ(main->_scoreTotal, score0 + 8);
  EXPECT_FLOAT_EQ(levelCalls(level0), 10);
  stepSeconds(1.05f);
  EXPECT_EQ(strayPlaceholders(), 0u) << "the swallowed placeholder goes 1 s after its ring";
  EXPECT_EQ(main->_scoreTotal, score0 + 8);
}

struct RingCase {
  const char* name;
  Cell centre;
  int radius;
  std::vector<Cell> swallowed;  // besides the centre (which every radius from 0 swallows)
  int score;                    // in score increments
  int levelCalls;
};

void PrintTo(const RingCase& c, std::ostream* os) {
  *os << c.name;
}

class BlackHoleRings : public BlackHoleTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(BlackHoleRings, SwallowsTheStarInsideTheBoardAndScoresIt) {
  const RingCase& c = GetParam();
  begin();
  main->_theBlackNumberOfGemsToAspire = c.radius;
  std::vector<Obj> before;  // column-major
  for (int x = 0; x < main->_gridWidth; ++x)
    for (int y = 0; y < main->_gridHeight; ++y) before.push_back(main->_arrayOfShapes.at(x, y));
  auto objectAt = [&](Cell k) { return before[size_t(k.x * main->_gridHeight + k.y)]; };
  std::vector<Obj> swallowed;
  for (Cell k : c.swallowed) swallowed.push_back(objectAt(k));
  if (c.radius >= 0) swallowed.push_back(objectAt(c.centre));

  const int score0 = main->_scoreTotal;
  const float level0 = main->ScoreByLevel;
  const RoutineId id =
      main->startRoutine(main->ShowBlackHole(Vec3{float(c.centre.x), float(c.centre.y), -1}));
  EXPECT_EQ(count("Hole(Clone)"), 1u);
  finish(id);
  EXPECT_FALSE(running(id));
  EXPECT_EQ(main->_scoreTotal - score0, c.score);
  EXPECT_FLOAT_EQ(levelCalls(level0), float(c.levelCalls));
  for (const Obj& o : swallowed) EXPECT_FALSE(inGrid(o)) << ::testing::PrintToString(o);
  stepSeconds(1.05f);

  size_t kept = 0;
  for (const Obj& o : before) {
    const bool isSwallowed = std::find(swallowed.begin(), swallowed.end(), o) != swallowed.end();
    EXPECT_EQ(bool(o), !isSwallowed) << ::testing::PrintToString(o);
    kept += bool(o) ? 1 : 0;
  }
  EXPECT_EQ(kept, before.size() - swallowed.size());
}

const RingCase kRings[] = {
    {"Middle_R1",
     {3, 4},
     1,
     {{2, 5}, {2, 4}, {2, 3}, {3, 5}, {3, 3}, {4, 5}, {4, 4}, {4, 3}},
     16,
     20},
    {"BottomLeft_R1", {0, 0}, 1, {{0, 1}, {1, 1}, {1, 0}}, 11, 13},
    {"BottomRight_R1", {6, 0}, 1, {{5, 1}, {5, 0}, {6, 1}}, 11, 13},
    // Top-left: down, right and down-right; the last slot feeds the bar three times.
    {"TopLeft_R1", {0, 8}, 1, {{0, 7}, {1, 8}, {1, 7}}, 11, 15},
    {"TopRight_R2", {6, 8}, 2, {{5, 8}, {5, 7}, {6, 7}, {4, 8}, {4, 6}, {6, 6}}, 14, 16},
    {"NegativeRadius", {3, 4}, -1, {}, 0, 0},
    {"RadiusZero", {3, 4}, 0, {}, 8, 10},
    {"BeyondTheBoard",
     {3, 4},
     20,
     {{2, 5}, {2, 4}, {2, 3}, {3, 5}, {3, 3}, {4, 5}, {4, 4}, {4, 3}, {1, 6},
      {1, 4}, {1, 2}, {3, 6}, {3, 2}, {5, 6}, {5, 4}, {5, 2}, {0, 7}, {0, 4},
      {0, 1}, {3, 7}, {3, 1}, {6, 7}, {6, 4}, {6, 1}, {3, 8}, {3, 0}},
     34,
     42},
};

INSTANTIATE_TEST_SUITE_P(Table, BlackHoleRings, ::testing::ValuesIn(kRings));

// The largest radius a designer can give ends as soon as the rings leave the board.
RingCase Huge() {
  RingCase c = kRings[7];
  c.name = "LargestRadius";
  c.radius = 2147483647;
  return c;
}
INSTANTIATE_TEST_SUITE_P(Largest, BlackHoleRings, ::testing::Values(Huge()));

// Each swallow of the first seven slots is followed by a pause; a slot whose object was
// destroyed before its turn is skipped without a pause or a point.
TEST_F(BlackHoleTest, PacesSwallowsAndSkipsObjectsDestroyedBeforeTheirTurn) {
  struct Case {
    bool destroyUpLeft;
    int frames, score, levelCalls;
  };
  for (const Case c : {Case{false, 42, 16, 20}, Case{true, 39, 15, 19}}) {
    SCOPED_TRACE(c.destroyUpLeft ? "up-left destroyed" : "full ring");
    begin();
    main->_theBlackNumberOfGemsToAspire = 1;
    if (c.destroyUpLeft) engine.destroy(main->_arrayOfShapes.at(2, 5));
    const int score0 = main->_scoreTotal;
    const float level0 = main->ScoreByLevel;
    const RoutineId id = main->startRoutine(main->ShowBlackHole({3, 4, -1}));
    step(c.frames - 1);
    EXPECT_TRUE(running(id));
    step();
    EXPECT_FALSE(running(id));
    EXPECT_EQ(main->_scoreTotal - score0, c.score);
    EXPECT_FLOAT_EQ(levelCalls(level0), float(c.levelCalls));
  }
}

// The order of the eight slots of a ring: up-left, left, down-left, up, down, up-right,
// right, down-right, one swallow per step.
TEST_F(BlackHoleTest, SwallowsARingInItsSlotOrder) {
  begin();
  main->_theBlackNumberOfGemsToAspire = 1;
  const std::vector<Cell> order{{2, 5}, {2, 4}, {2, 3}, {3, 5}, {3, 3}, {4, 5}, {4, 4}, {4, 3}};
  std::vector<Obj> ring;
  for (Cell k : order) ring.push_back(main->_arrayOfShapes.at(k.x, k.y));
  const RoutineId id = main->startRoutine(main->ShowBlackHole({3, 4, -1}));
  std::vector<Obj> left;
  for (int frame = 0; frame < 100; ++frame) {
    for (const Obj& o : ring)
      if (!inGrid(o) && std::find(left.begin(), left.end(), o) == left.end()) left.push_back(o);
    if (!running(id)) break;
    step();
  }
  EXPECT_EQ(left, ring);
}

TEST_F(BlackHoleTest, SwallowedGemsFlyIntoTheHoleAndShrink) {
  begin();
  main->_theBlackNumberOfGemsToAspire = 1;
  Obj upLeft = main->_arrayOfShapes.at(2, 5);
  const Vec3 hole{3.2f, 4.3f, -1.5f};
  main->startRoutine(main->ShowBlackHole(hole));
  step(21);  // ring 0 done: the first slot of ring 1 has just been swallowed
  EXPECT_FALSE(inGrid(upLeft));
  stepSeconds(0.25f);
  ASSERT_TRUE(upLeft);
  EXPECT_NEAR(upLeft->position().x, hole.x, 1e-4);
  EXPECT_NEAR(upLeft->position().y, hole.y, 1e-4);
  EXPECT_NEAR(upLeft->position().z, hole.z, 1e-4);
  EXPECT_GT(upLeft->localScale().x, 0.0f);
  stepSeconds(0.3f);
  EXPECT_EQ(upLeft->localScale(), (Vec3{0, 0, 0}));
}

TEST_F(BlackHoleTest, TheHoleTurnsFadesAndShrinksForTwoSeconds) {
  begin();
  main->_theBlackHoleToAnimate->get<SpriteRenderer>()->color = {1, 0.8f, 0.2f, 1};
  main->_theBlackNumberOfGemsToAspire = -1;
  main->startRoutine(main->ShowBlackHole({3.5f, 4.5f, -1}));
  auto holes = live("Hole(Clone)");
  ASSERT_EQ(holes.size(), 1u);
  Obj hole = holes[0];
  EXPECT_EQ(hole->position(), (Vec3{3.5f, 4.5f, -1}));
  stepSeconds(1.9f);
  ASSERT_TRUE(hole);
  EXPECT_GT(std::fabs(hole->rotation().zDegrees()), 90.0f) << "on its way to a half turn";
  const Color k = Main::GetColor(hole);
  EXPECT_LT(k.g, 0.8f) << "green heads for the old blue";
  EXPECT_GT(k.b, 0.2f) << "blue heads for the old green";
  EXPECT_LT(k.a, 1.0f);
  EXPECT_LT(hole->localScale().x, 1.0f);
  stepSeconds(0.15f);
  EXPECT_FALSE(hole);
}

// The player may clear gems under a ring while the hole works on it, so a gem read into a
// slot can be falling to a lower cell by its turn. Its placeholder must take the cell that
// holds it, not the cell its falling position passes: otherwise a gem that has just
// landed there leaves the grid but stays on screen, and the swallowed gem's own cell ends
// up holding nothing once the gem is gone, a hole that no refill ever fills.
TEST_F(BlackHoleTest, AGemFallingByItsTurnLeavesItsOwnCellToAPlaceholder) {
  begin();
  main->_theBlackNumberOfGemsToAspire = 1;
  Obj down = main->_arrayOfShapes.at(3, 3);  // the fifth slot of ring 1
  const int score0 = main->_scoreTotal;
  const RoutineId id = main->startRoutine(main->ShowBlackHole({3, 4, -1}));
  // Ring 0 scores 8, then ring 1 has swallowed up-left, left and down-left and their
  // pauses are over; up is swallowed and pausing, down comes next.
  for (int i = 0; i < 200 && main->_scoreTotal < score0 + 11; ++i) step();
  ASSERT_EQ(main->_scoreTotal, score0 + 11);
  ASSERT_TRUE(inGrid(down));
  // A match clears the two gems under it; the column falls.
  for (int row : {1, 2}) {
    Obj cleared = main->_arrayOfShapes.at(3, row);
    main->PutPlaceholder(3, row, cleared);
    engine.destroy(cleared);
  }
  main->DoEmptyDown(main->_arrayOfShapes);
  ASSERT_EQ(main->_arrayOfShapes.at(3, 1), down);
  for (int i = 0; i < 200 && inGrid(down); ++i) step();
  EXPECT_FALSE(inGrid(down));
  EXPECT_EQ(nameAt(3, 1), "Empty(Clone)") << "the swallowed gem's own cell";
  finish(id);
  stepSeconds(1.05f);
  settle();
  for (int x = 0; x < main->_gridWidth; ++x)
    for (int y = 0; y < main->_gridHeight; ++y)
      EXPECT_TRUE(main->_arrayOfShapes.at(x, y)) << "cell " << x << "," << y << " holds nothing";
  for (const Obj& g : gems)
    for (const Obj& o : live(Main::CopyName(g)))
      EXPECT_TRUE(inGrid(o) || o->destroyRequested()) << "a gem left on screen outside the grid";
}

// The frame step may clear a gem of the current ring (a run that the board made while the
// hole works) in the very frame in which its turn comes. Cleared, it is no longer on the
// board even though it is only gone at the end of the frame: the hole must not take it
// again and put a placeholder where the gem that has just fallen into its cell now lies,
// which would leave that gem on screen outside the grid and, once gone, a cell holding
// nothing. Holding the board still for a varying number of frames makes the run clear at
// every moment around the turn of the down slot.
TEST_F(BlackHoleTest, AGemClearedInTheFrameOfItsTurnIsNotSwallowedAgain) {
  for (int hold = 18; hold <= 42; ++hold) {
    SCOPED_TRACE("board held for " + std::to_string(hold) + " frames");
    begin();
    main->isPaused = false;
    main->isCountingDown = false;
    main->_theBlackNumberOfGemsToAspire = 1;
    Obj kind = gems[0];
    for (int row = 1; row <= 3; ++row) place(3, row, kind);  // a run under the hole
    Obj& still = main->_arrayOfShapes.at(6, 8);
    engine.tweens().move(still, still->position(), float(hold) * kFrame, Ease::OutQuart);
    const RoutineId id = main->startRoutine(main->ShowBlackHole({3, 4, -1}));
    finish(id);
    stepSeconds(1.5f);
    settle();
    for (int x = 0; x < main->_gridWidth; ++x)
      for (int y = 0; y < main->_gridHeight; ++y)
        ASSERT_TRUE(main->_arrayOfShapes.at(x, y)) << "cell " << x << "," << y << " holds nothing";
    for (const Obj& g : gems)
      for (const Obj& o : live(Main::CopyName(g)))
        ASSERT_TRUE(inGrid(o) || o->destroyRequested())
            << "a gem left on screen outside the grid at " << o->position().x << ","
            << o->position().y << " scale " << o->localScale().x;
  }
}

// A gem still dropping into its cell when its turn comes flies into the hole like any other,
// whatever order the tween engine advances its tweens in; it must not finish its drop and
// shrink away in its old cell.
TEST_F(BlackHoleTest, AFallingGemFliesIntoTheHoleToo) {
  begin();
  main->_theBlackNumberOfGemsToAspire = 1;
  Obj filler = main->_arrayOfShapes.at(6, 8);
  for (int i = 0; i < 16; ++i)
    engine.tweens().scaleLocal(filler, {1, 1, 1}, 0.001f, Ease::OutQuart);
  Obj upLeft = main->_arrayOfShapes.at(2, 5);  // the first slot of ring 1
  upLeft->setPosition({2, 5.9f, -1});
  engine.tweens().move(upLeft, {2, 5, -1}, 1.0f, Ease::OutQuart);
  engine.tweens().killAll(filler);
  const Vec3 hole{3, 4, -1};
  main->startRoutine(main->ShowBlackHole(hole));
  for (int i = 0; i < 100 && inGrid(upLeft); ++i) step();
  ASSERT_FALSE(inGrid(upLeft));
  stepSeconds(0.3f);
  ASSERT_TRUE(upLeft);
  EXPECT_NEAR(upLeft->position().x, hole.x, 1e-3);
  EXPECT_NEAR(upLeft->position().y, hole.y, 1e-3);
}

}  // namespace
}  // namespace gt::testing
