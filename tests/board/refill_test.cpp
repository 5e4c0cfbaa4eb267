// Gravity and refill: compaction of the columns, the refill thresholds as cumulative
// bounds, the gems many refills bring, and the drop to the resting places.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/board_fixture.h"

namespace gt::testing {
namespace {

// The refill order of the specials, by the names of the fixture's templates.
const char* const kOrder[] = {"ChangeFate", "Blindness", "BlackHole",    "Bomb",      "FlappyBird",
                              "Freeze",     "Randomize", "IncreaseTime", "ResetTime", "Joker"};

class RefillTest : public BoardFixture {
 protected:
  /// A grid of `w` by `h` placeholders at rest, apart from the board of the fixture.
  Grid emptyGrid(int w, int h) {
    Grid g(w, h);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        g.at(x, y) = engine.spawn(empty, {float(x), float(y), -1}, Quat{});
    return g;
  }
  void setThresholds(const std::array<float, 10>& t) {
    float* fields[] = {&main->_theChangeFatePurcentToAppear, &main->_theBlindnessPurcentToAppear,
                       &main->_theBlackHolePurcentToAppear,  &main->_theBombPurcentToAppear,
                       &main->_theFlappyBirdPurcentToAppear, &main->_theFreezePurcentToAppear,
                       &main->_theRandomizePurcentToAppear,  &main->_theIncreasetimePurcentToAppear,
                       &main->_theResetimePurcentToAppear,   &main->_theJokerGemPurcentToAppear};
    for (size_t i = 0; i < 10; ++i) *fields[i] = t[i];
  }
  /// Expects `got` of `n` new gems to be of a kind with a chance of `percent`: none at all
  /// for a chance of 0, else within five standard deviations of the binomial mean.
  static void expectShare(const std::string& kind, int got, double n, float percent) {
    if (percent <= 0) {
      EXPECT_EQ(got, 0) << kind << " can never be chosen";
      return;
    }
    const double p = percent / 100.0, sd = std::sqrt(n * p * (1 - p));
    EXPECT_NEAR(got, n * p, 5 * sd + 1) << kind;
  }
  /// Steps until no object of the grid moves.
  void settleGrid(const Grid& g) {
    for (int i = 0; i < 600; ++i) {
      bool moving = false;
      for (int x = 0; x < g.width(); ++x)
        for (int y = 0; y < g.height(); ++y)
          moving = moving || engine.tweens().isMoving(g.at(x, y));
      if (!moving) return;
      step();
    }
  }
};

struct ThresholdCase {
  const char* what;
  std::array<float, 10> thresholds;    // in the refill order
  std::map<std::string, float> share;  // expected share of each special, in percent
  float normalShare;                   // of all normal kinds together
};

class RefillThresholdTest : public RefillTest,
                            public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(RefillThresholdTest, SpecialsComeByCumulativeBounds) {
  const ThresholdCase& c = GetParam();
  setThresholds(c.thresholds);
  Grid g = emptyGrid(100, 100);
  main->DoEmptyDown(g);

  std::map<std::string, int> count;
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 100; ++y) ++count[g.at(x, y)->name()];
  const double n = 10000;
  int normals = 0;
  for (const Obj& gem : gems) {
    const int got = count[gem->name() + "(Clone)"];
    normals += got;
    // The normal kinds share their part evenly.
    if (c.normalShare > 0) expectShare(gem->name(), got, n, c.normalShare / 6);
  }
  expectShare("normal gems", normals, n, c.normalShare);
  for (const char* kind : kOrder) {
    auto it = c.share.find(kind);
    expectShare(kind, count[std::string(kind) + "(Clone)"], n,
                it == c.share.end() ? 0 : it->second);
  }
  EXPECT_EQ(count["Empty(Clone)"], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RefillThresholdTest,
    ::testing::Values(
        ThresholdCase{"AllZero", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 100},
        ThresholdCase{"OnePercentEach",
                      {1, 2, 3, 3, 3, 3, 3, 3, 3, 3},
                      {{"ChangeFate", 1}, {"Blindness", 1}, {"BlackHole", 1}},
                      97},
        ThresholdCase{"SmallerThanAnEarlierOne",
                      {1, 0.5f, 3, 0, 0, 0, 0, 0, 0, 0},
                      {{"ChangeFate", 1}, {"BlackHole", 2}},
                      97},
        ThresholdCase{
            "HundredTakesEverything", {0, 0, 0, 100, 0, 0, 0, 0, 0, 60}, {{"Bomb", 100}}, 0},
        ThresholdCase{"GrownPastHundred",
                      {0, 0, 0, 20, 0, 0, 0, 0, 0, 150},
                      {{"Bomb", 20}, {"Joker", 80}},
                      0},
        ThresholdCase{"LaterRowsTakeWhatLiesAbove",
                      {0, 0, 0, 0, 0, 10, 30, 30, 40, 50},
                      {{"Freeze", 10}, {"Randomize", 20}, {"ResetTime", 10}, {"Joker", 10}},
                      50},
        ThresholdCase{
            "NegativeCountsAsZero", {-5, 10, 0, 0, 0, 0, 0, 0, 0, 0}, {{"Blindness", 10}}, 90}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) {
      return std::string(info.param.what);
    });

// The board as the game refills it, cleared and refilled again and again with the bomb
// below 10 and the joker below 30: a tenth of the new gems are bombs, a fifth jokers, and
// the other seven tenths the six normal kinds in equal parts, no other special among
// them. The generator decides them all: started from the same state, the refills bring
// the same gems in the same cells, so a seeded game can be replayed.
TEST_F(RefillTest, ManyRefillsBringEachKindAsOftenAsItsChance) {
  setThresholds({0, 0, 0, 10, 0, 0, 0, 0, 0, 30});
  constexpr int kRefills = 160, kW = 7, kH = 9;
  auto refillMany = [&] {
    std::vector<std::string> names;
    Grid g = emptyGrid(kW, kH);
    for (int i = 0; i < kRefills; ++i) {
      main->DoEmptyDown(g);
      for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y) {
          names.push_back(g.at(x, y)->name());
          engine.destroy(g.at(x, y));
          g.at(x, y) = engine.spawn(empty, {float(x), float(y), -1}, Quat{});
        }
    }
    return names;
  };
  const Random start = engine.random();
  const std::vector<std::string> names = refillMany();
  engine.random() = start;
  EXPECT_EQ(refillMany(), names) << "the same draws must bring the same gems";

  std::map<std::string, int> count;
  for (const std::string& name : names) ++count[name];
  const double n = double(names.size());
  expectShare("Bomb", count["Bomb(Clone)"], n, 10);
  expectShare("Joker", count["Joker(Clone)"], n, 20);
  int normals = 0;
  for (const Obj& gem : gems) {
    normals += count[gem->name() + "(Clone)"];
    expectShare(gem->name(), count[gem->name() + "(Clone)"], n, 70.0f / 6);
  }
  EXPECT_EQ(normals + count["Bomb(Clone)"] + count["Joker(Clone)"], int(n))
      << "no other kind, and no placeholder left";
}

struct ColumnCase {
  const char* before;  // from the bottom: a letter is a gem, 'E' a placeholder
  const char* after;   // the gems after compaction; '+' a new gem
};

TEST_F(RefillTest, ColumnsCloseTheirGapsAndNewGemsFallFromAbove) {
  const ColumnCase cases[] = {
      {"pEqEs", "pqs++"}, {"EEEE", "++++"}, {"pqrs", "pqrs"}, {"EEpq", "pq++"},
      {"pEEq", "pq++"},   {"pqEE", "pq++"}, {"E", "+"},       {"Ep", "p+"},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.before);
    const int h = int(std::string(c.before).size());
    Grid g(1, h);
    std::map<char, Obj> byLetter;
    std::vector<Obj> placeholders;
    for (int y = 0; y < h; ++y) {
      const char letter = c.before[y];
      Obj o = engine.spawn(letter == 'E' ? empty : gems[size_t(letter - 'p')], {0, float(y), -1},
                           Quat{});
      (letter == 'E' ? placeholders.push_back(o) : void(byLetter[letter] = o));
      g.at(0, y) = o;
    }
    main->DoEmptyDown(g);
    for (int y = 0; y < h; ++y) {
      const Obj& o = g.at(0, y);
      ASSERT_TRUE(o);
      if (c.after[y] == '+') {
        EXPECT_NE(o->name(), "Empty(Clone)");
        EXPECT_EQ(o->position(), (Vec3{0, float(h + 1), 0})) << "two rows above the top";
      } else {
        EXPECT_EQ(o, byLetter[c.after[y]]);
      }
      EXPECT_TRUE(engine.tweens().isMoving(o));
    }
    for (const Obj& p : placeholders) EXPECT_TRUE(p->destroyRequested());
    settleGrid(g);
    for (int y = 0; y < h; ++y) EXPECT_EQ(g.at(0, y)->position(), (Vec3{0, float(y), -1}));
  }
}

TEST_F(RefillTest, AFullBoardOnlyReturnsItsCellsToTheirPlaces) {
  Grid g(3, 3);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      g.at(x, y) = engine.spawn(gems[size_t((x + y) % 6)], {float(x), float(y), -1}, Quat{});
  g.at(1, 2)->setPosition({4.5f, -2, 0});  // out of place
  const Grid before = g;
  const size_t objects = engine.objects().liveCount();
  main->DoEmptyDown(g);
  EXPECT_EQ(engine.objects().liveCount(), objects) << "nothing spawned";
  settleGrid(g);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(g.at(x, y), before.at(x, y));
      EXPECT_EQ(g.at(x, y)->position(), (Vec3{float(x), float(y), -1}));
    }
}

// Two refills can start while the cells still fall from an earlier one, even in the same
// frame: a match clears the bottom of a column and a black hole's last swallow there
// refills it again before the drops end. Each cell must land where the last refill put
// it, one row lower than the first refill meant, whatever order the tween engine keeps
// its tweens in (a long game reuses the places of finished tweens, so a new drop may be
// advanced before an older one).
TEST_F(RefillTest, ARefillDuringTheDropsOfAnotherLandsEveryCellInItsPlace) {
  for (int framesBetween : {0, 1, 5, 12}) {
    SCOPED_TRACE(framesBetween);
    Grid g(1, 4);
    for (int y = 0; y < 4; ++y)
      g.at(0, y) = engine.spawn(gems[size_t(y)], {0, float(y), -1}, Quat{});
    // Tweens that finish early leave free places ahead of the first refill's drops.
    Obj filler = engine.spawn(gems[5], {5, 5, -1}, Quat{});
    for (int i = 0; i < 16; ++i)
      engine.tweens().scaleLocal(filler, {1, 1, 1}, 0.001f, Ease::OutQuart);
    for (int refill = 0; refill < 2; ++refill) {
      Obj cleared = g.at(0, 0);
      g.at(0, 0) = engine.spawn(empty, {0, 0, -1}, Quat{});
      engine.destroy(cleared);
      main->DoEmptyDown(g);
      if (refill == 0) {
        engine.tweens().killAll(filler);
        step(framesBetween);
      }
    }
    settleGrid(g);
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(g.at(0, y)->position(), (Vec3{0, float(y), -1})) << "row " << y;
  }
}

TEST_F(RefillTest, WithoutGemKindsThePlaceholdersStay) {
  main->_listOfGems.clear();
  Grid g = emptyGrid(2, 2);
  const Grid before = g;
  main->DoEmptyDown(g);
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(g.at(x, y), before.at(x, y));
      EXPECT_FALSE(g.at(x, y)->destroyRequested());
    }
}

}  // namespace
}  // namespace gt::testing
