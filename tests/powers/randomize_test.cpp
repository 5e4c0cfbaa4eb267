// The randomize shuffle: attempt count, rejected pairs, the pause after each swap, the final settle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

class RandomizeTest : public PowerFixture {
 protected:
  // Reseeds the run's random source and returns a twin that draws the same numbers.
  Random twin(uint64_t seed) {
    engine.random().reseed(seed);
    return Random(seed);
  }
  // The next draw of the run's source equals the twin's: both drew equally often.
  void expectInStep(Random& expected) {
    EXPECT_EQ(engine.random().range(0, 1 << 30), expected.range(0, 1 << 30));
  }
};

// Every attempt draws column and row of both cells; a board of randomize gems only rejects
// every pair, so the attempts all happen at once and the draws count them.
TEST_F(RandomizeTest, MakesOneAttemptMoreThanItsNumberAllRejectedAtOnce) {
  struct Case {
    int number;
    int attempts;
  };
  for (const Case c : {Case{-3, 0}, Case{-1, 0}, Case{0, 1}, Case{4, 5}, Case{9, 10}}) {
    SCOPED_TRACE("number of gems " + std::to_string(c.number));
    begin();
    for (int x = 0; x < main->_gridWidth; ++x)
      for (int y = 0; y < main->_gridHeight; ++y) place(x, y, randomize);
    main->_theRandomizeNumberOfGems = c.number;
    Random expected = twin(77);
    const RoutineId id = main->startRoutine(main->Randomize());
    EXPECT_FALSE(running(id)) << "rejected attempts take no time";
    for (int i = 0; i < 4 * c.attempts; ++i) expected.range(0, 7);
    expectInStep(expected);
    for (int x = 0; x < main->_gridWidth; ++x)
      for (int y = 0; y < main->_gridHeight; ++y) EXPECT_EQ(nameAt(x, y), "Randomize(Clone)");
  }
}

// The shuffle swaps exactly the pairs that a replay of its draws accepts: no randomize gem,
// no placeholder and no moving cell is ever picked, and a cell may be swapped with itself.
// Each accepted swap is followed by a pause of 0.035 s (three frames at 60 per second).
TEST_F(RandomizeTest, SwapsTheAcceptedPairsOfItsDrawsAndPausesAfterEach) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    begin();
    const int w = main->_gridWidth, h = main->_gridHeight;
    for (int x = 0; x < w; ++x) place(x, h - 1, empty);  // the top row waits for its refill
    for (int x = 0; x < w; x += 2) place(x, 1, randomize);
    std::vector<Obj> model;  // column-major like the grid
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) model.push_back(main->_arrayOfShapes.at(x, y));
    // A cell already moving when the shuffle starts.
    Obj busy = main->_arrayOfShapes.at(3, 3);
    engine.tweens().moveLocal(busy, busy->localPosition(), 1.0f);
    std::vector<Obj> moving{busy};

    main->_theRandomizeNumberOfGems = 3;  // four attempts, all within one swap's 0.2 s
    Random replay = twin(seed);
    int accepted = 0;
    for (int r = 0; r <= 3; ++r) {
      const int ax = replay.range(0, w), ay = replay.range(0, h);
      const int bx = replay.range(0, w), by = replay.range(0, h);
      Obj& a = model[size_t(ax * h + ay)];
      Obj& b = model[size_t(bx * h + by)];
      auto isMoving = [&](const Obj& o) { return std::find(moving.begin(), moving.end(), o) != moving.end(); };
      auto banned = [&](const Obj& o) { return o->name() == "Randomize(Clone)" || o->name() == "Empty(Clone)"; };
      if (isMoving(a) || isMoving(b) || banned(a) || banned(b)) continue;
      moving.push_back(a);
      moving.push_back(b);
      std::swap(a, b);
      ++accepted;
    }

    const RoutineId id = main->startRoutine(main->Randomize());
    if (accepted > 0) {
      step(3 * accepted - 1);
      EXPECT_TRUE(running(id));
      step();
    }
    EXPECT_FALSE(running(id)) << accepted << " swaps";
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h - 1; ++y)
        EXPECT_EQ(main->_arrayOfShapes.at(x, y), model[size_t(x * h + y)]) << "cell " << x << "," << y;
    for (int x = 0; x < w; ++x) EXPECT_NE(nameAt(x, h - 1), "Empty(Clone)") << "the settle refills the top row";
  }
}

TEST_F(RandomizeTest, FrozenAndSpecialGemsAreShuffledWithTheirTags) {
  begin();
  const int w = main->_gridWidth, h = main->_gridHeight;
  // The seed's first attempt picks two different cells; a frozen gem and a bomb go there.
  uint64_t seed = 1;
  int ax = 0, ay = 0, bx = 0, by = 0;
  for (;; ++seed) {
    Random replay(seed);
    ax = replay.range(0, w), ay = replay.range(0, h), bx = replay.range(0, w), by = replay.range(0, h);
    if (ax != bx || ay != by) break;
  }
  Obj frozen = place(ax, ay, gems[0]);
  frozen->setTag("Freeze");
  Obj bombGem = place(bx, by, bomb);
  main->_theRandomizeNumberOfGems = 0;
  twin(seed);
  const RoutineId id = main->startRoutine(main->Randomize());
  finish(id);
  EXPECT_EQ(main->_arrayOfShapes.at(ax, ay), bombGem);
  EXPECT_EQ(main->_arrayOfShapes.at(bx, by), frozen);
  EXPECT_EQ(frozen->tag(), "Freeze");
}

}  // namespace
}  // namespace gt::testing
