// The chances of the special gems on the shipped game scene as the levels go by.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art/game_scene.h"

namespace gt::testing {
namespace {

// Every level-up multiplies the refill bounds, freeze, increase time and blindness by a
// little more than the others. A bound that catches up with a later one in the refill
// order takes that later special's whole share, and it never comes back. A game that
// lasts a few levels should still meet every kind of special gem.
TEST_F(GameScene, EverySpecialGemStaysPossibleForTheFirstLevels) {
  load();
  constexpr int kLevels = 5;
  struct Row {
    const char* name;
    float Main::*bound;
  } const order[] = {
      {"change fate", &Main::_theChangeFatePurcentToAppear},
      {"blindness", &Main::_theBlindnessPurcentToAppear},
      {"black hole", &Main::_theBlackHolePurcentToAppear},
      {"bomb", &Main::_theBombPurcentToAppear},
      {"flappy bird", &Main::_theFlappyBirdPurcentToAppear},
      {"freeze", &Main::_theFreezePurcentToAppear},
      {"randomize", &Main::_theRandomizePurcentToAppear},
      {"increase time", &Main::_theIncreasetimePurcentToAppear},
      {"reset time", &Main::_theResetimePurcentToAppear},
      {"joker", &Main::_theJokerGemPurcentToAppear},
  };
  for (int level = 0; level <= kLevels; ++level) {
    float highest = 0;
    for (const Row& row : order) {
      const float bound = main->*row.bound;
      const float chance = std::min(bound, 100.0f) - highest;
      EXPECT_GT(chance, 0.05f) << row.name << " at level " << level << " (bound " << bound
                               << ", an earlier bound " << highest << ")";
      highest = std::max(highest, bound);
    }
    EXPECT_LT(highest, 15.0f) << "specials crowd out the gems at level " << level;
    main->UpdatePowers(main->_Amount);
  }
}

}  // namespace
}  // namespace gt::testing
