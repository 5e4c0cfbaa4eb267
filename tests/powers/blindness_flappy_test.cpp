// The blindness veil and the spawning of the flappy bird.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "powers/bird.h"
#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

// Runs the blindness routine over a table of positions and durations, then spawns the flappy bird
// directly and through its gem. Each veil case snapshots the board, follows the veil frame by
// frame to its end, and compares cells, score and timing with their starting values. The bird
// tests follow the object that the game records as its current bird.
struct VeilCase {
  const char* name;
  Vec3 position;
  float timeToStay;
  bool shown;
};

void PrintTo(const VeilCase& c, std::ostream* os) { *os << c.name; }

class Blindness : public PowerFixture, public ::testing::WithParamInterface<VeilCase> {};

TEST_P(Blindness, LaysAFadingVeilOverTheCentreCellAndTouchesNothingElse) {
  const VeilCase& c = GetParam();
  begin();
  main->_theBlindnessTimeToStay = c.timeToStay;
  main->_scoreTotal = 30;
  main->timing = 0.25f;
  std::vector<Obj> before;
  for (int x = 0; x < main->_gridWidth; ++x)
    for (int y = 0; y < main->_gridHeight; ++y) before.push_back(main->_arrayOfShapes.at(x, y));

  // The first part of the routine runs inside this call, so the veil is looked up before any frame
  // is stepped.
  const RoutineId id = main->startRoutine(main->ShowBlindness(c.position));
  auto veils = live("Veil(Clone)");
  ASSERT_EQ(veils.size(), c.shown ? 1u : 0u);
  step();
  EXPECT_FALSE(running(id)) << "the routine ends one frame after it starts";
  if (c.shown) {
    Obj veil = veils[0];
    // The cast drops the fraction, so {3.4, 4.6} must give a veil at cell (3, 4).
    const int cx = int(c.position.x), cy = int(c.position.y);
    if (c.timeToStay > 0) {
      EXPECT_EQ(veil->position(), (Vec3{float(cx), float(cy), -2}));
      // One frame has already run, hence the minus kFrame. For 2 s the checks fall at 1 s, 1.95 s
      // and 2.05 s, on both sides of the veil's end.
      stepSeconds(c.timeToStay / 2 - kFrame);
      EXPECT_GT(Main::GetColor(veil).a, 0.9f) << "the veil clears only towards its end";
      stepSeconds(c.timeToStay / 2 - 0.05f);
      EXPECT_TRUE(veil);
      stepSeconds(0.1f);
    }
    EXPECT_FALSE(veil);
  }
  // Walks the cells in the same column-by-column order as the snapshot, so i pairs each cell with
  // its earlier object.
  size_t i = 0;
  for (int x = 0; x < main->_gridWidth; ++x)
    for (int y = 0; y < main->_gridHeight; ++y) EXPECT_EQ(main->_arrayOfShapes.at(x, y), before[i++]);
  EXPECT_EQ(main->_scoreTotal, 30);
  EXPECT_FLOAT_EQ(main->timing, 0.25f);
  EXPECT_FALSE(main->AnyCellMoving()) << "no refill";
}

// Columns run 0 to 6 and rows 0 to 8, so {0, 8} is still a cell, while x = 9 and y = -3 expect no
// veil.
const VeilCase kVeils[] = {
    {"Middle", {3.4f, 4.6f, -1}, 2, true},
    {"Corner", {0, 8, -1}, 1, true},
    {"Instant", {3, 4, -1}, 0, true},
    {"OffTheBoard", {9, 4, -1}, 2, false},
    {"BelowTheBoard", {3, -3, -1}, 2, false},
};
INSTANTIATE_TEST_SUITE_P(Table, Blindness, ::testing::ValuesIn(kVeils));

class FlappyBirdTest : public PowerFixture {
 protected:
  void configure(Main& m) override {
    Obj bird = engine.objects().create("Birdie", {}, true);
    bird->add<SpriteRenderer>();
    bird->add<CircleCollider2D>();
    bird->add<RigidBody2D>();
    bird->add<Bird>().tapForce = 5;
    m._theFlappyBirdCharacter = bird;
    m._flappyBirdCharacterXVelocity = 3;
  }
};

TEST_F(FlappyBirdTest, KeepsOneBirdAtATime) {
  begin();
  main->CreateAFlappyBird({1, 6, -3});
  Obj first = main->_currentFlappyBirdCharacter;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "Birdie(Clone)");
  EXPECT_EQ(first->position(), (Vec3{1, 6, -3}));
  EXPECT_FLOAT_EQ(first->get<RigidBody2D>()->velocity().x, 3.0f);
  // The bird must outlast a few frames alone, so that its later disappearance can be put down to
  // the second spawn.
  step(5);
  ASSERT_TRUE(first);

  main->CreateAFlappyBird({0, 6, -3});
  Obj second = main->_currentFlappyBirdCharacter;
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->position(), (Vec3{0, 6, -3}));
  step();
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(count("Birdie(Clone)"), 1u);
}

TEST_F(FlappyBirdTest, TheGemSpawnsTheBirdAtItsStartingPlace) {
  begin();
  // Differs from the gem's cell (2, 2), which shows that the bird takes this field and not the
  // gem's place.
  main->_theFlappyBirdStartingPosition = {0.5f, 7, -3};
  Obj gem = place(2, 2, flappy);
  std::vector<Obj> matched;
  main->DispatchSpecialGem(gem, 2, 2, matched);
  ASSERT_TRUE(main->_currentFlappyBirdCharacter);
  EXPECT_EQ(main->_currentFlappyBirdCharacter->position(), (Vec3{0.5f, 7, -3}));
  EXPECT_EQ(count("Birdie(Clone)"), 1u);
}

// Uses the plain fixture, so the configure above that sets the bird template does not run.
TEST_F(PowerFixture, NoBirdTemplateSpawnsNoBird) {
  begin();
  main->CreateAFlappyBird({1, 6, -3});
  EXPECT_FALSE(main->_currentFlappyBirdCharacter);
}

}  // namespace
}  // namespace gt::testing
