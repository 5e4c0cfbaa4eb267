// Special gems tapped in a running game: the frame step, the dispatch and the resolution together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/records.h"
#include "powers/bird.h"
#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

class InGame : public PowerFixture {
 protected:
  void configure(Main& m) override {
    engine.prefs().setInt(records::kTutorial, 1);  // no tutorial panel: the countdown runs at once
    Obj bird = engine.objects().create("Birdie", {}, true);
    bird->add<SpriteRenderer>();
    auto& collider = bird->add<CircleCollider2D>();
    collider.radius = 0.3f;
    collider.isTrigger = true;
    auto& body = bird->add<RigidBody2D>();
    body.gravityScale = 0;
    bird->add<Bird>().tapForce = 5;
    m._theFlappyBirdCharacter = bird;
    m._flappyBirdCharacterXVelocity = 0;
    m._theFlappyBirdStartingPosition = {-3, 20, -3};  // far from the board
  }
  /// Runs the countdown out, then lays a board without runs and lets it rest.
  void play() {
    start();
    for (int i = 0; i < 600 && main->isPaused; ++i) step();
    ASSERT_FALSE(main->isPaused) << "the countdown ended";
    ASSERT_FALSE(main->_arrayOfShapes.empty()) << "the start step built the grid";
    settle();
    fillWithoutMatches();
    step();
    settle();
    ASSERT_FALSE(main->AnyCellMoving());
  }
  void tapCell(int x, int y) {
    tapWorld(float(x), float(y));
    step();
  }
};

struct TapCase {
  const char* gem;
  int score;  // points of the tap's own frame, in score increments
};

void PrintTo(const TapCase& c, std::ostream* os) {
  *os << c.gem;
}

class TapInGame : public InGame, public ::testing::WithParamInterface<TapCase> {};

// The gems that put themselves into the matched list score one cell in the frame of the tap;
// randomize and black hole score nothing there, the bomb scores its explosions, the change of
// fate every non-empty cell of the board.
TEST_P(TapInGame, ScoresTheFrameOfTheTapAsTheKindAsks) {
  const TapCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(play());
  Obj gem = place(3, 4, engine.findTemplate(c.gem));
  step();
  const int score0 = main->_scoreTotal;
  tapCell(3, 4);
  EXPECT_EQ(main->_scoreTotal - score0, c.score * main->_scoreIncrement);
  EXPECT_EQ(main->_thePlayingEffect, thePlayingEffect::None) << "a power shapes one frame only";
  EXPECT_FALSE(gem) << "the gem is gone after its frame";
}

const TapCase kTaps[] = {
    {"ResetTime", 1}, {"Freeze", 1},    {"IncreaseTime", 1}, {"Blindness", 1},   {"FlappyBird", 1},
    {"Randomize", 0}, {"BlackHole", 0}, {"Bomb", 12},        {"ChangeFate", 63},
};
INSTANTIATE_TEST_SUITE_P(Kinds, TapInGame, ::testing::ValuesIn(kTaps));

TEST_F(InGame, ASpecialGemTappedAsSecondChoiceFiresWithoutTheNeighbourTest) {
  ASSERT_NO_FATAL_FAILURE(play());
  Obj first = main->_arrayOfShapes.at(0, 0);
  place(5, 6, freeze);
  step();
  tapCell(0, 0);
  ASSERT_EQ(main->_FirstObject, first);
  tapCell(5, 6);
  EXPECT_EQ(main->_arrayOfShapes.at(4, 6)->tag(), "Freeze");
  EXPECT_EQ(main->_arrayOfShapes.at(0, 0), first) << "no swap with a far cell";
}

TEST_F(InGame, TheFlappyGemSpawnsTheBirdAndAsksForTaps) {
  ASSERT_NO_FATAL_FAILURE(play());
  place(2, 2, flappy);
  step();
  tapCell(2, 2);
  ASSERT_TRUE(main->_currentFlappyBirdCharacter);
  EXPECT_EQ(main->_currentFlappyBirdCharacter->name(), "Birdie(Clone)");
  bool asked = false;
  for (const Obj& m : live("Message(Clone)"))
    if (Main::GetText(m) == "Tap Tap Tap...!!") asked = true;
  EXPECT_TRUE(asked);
}

// While the bird exists, the cells it covers are cleared, from the very frame it appears.
TEST_F(InGame, TheBirdClearsTheGemItCovers) {
  main->_theFlappyBirdStartingPosition = {2, 3, -3};
  ASSERT_NO_FATAL_FAILURE(play());
  Obj covered = main->_arrayOfShapes.at(2, 3);
  place(5, 5, flappy);
  step();
  const int score0 = main->_scoreTotal;
  tapCell(5, 5);
  EXPECT_EQ(main->_scoreTotal - score0, 2 * main->_scoreIncrement)
      << "the gem and the covered cell";
  EXPECT_FALSE(covered);
}

// A black hole tapped as second choice goes on to the pair step: its neighbour, the first
// choice, swaps into the black hole's cell.
TEST_F(InGame, ABlackHoleAsSecondChoiceGoesOnToThePairStep) {
  ASSERT_NO_FATAL_FAILURE(play());
  main->_theBlackNumberOfGemsToAspire = 0;
  Obj first = main->_arrayOfShapes.at(2, 4);
  place(3, 4, blackHole);
  step();
  tapCell(2, 4);
  tapCell(3, 4);
  EXPECT_EQ(main->_arrayOfShapes.at(3, 4), first);
  EXPECT_EQ(nameAt(2, 4), "Empty(Clone)");
}

}  // namespace
}  // namespace gt::testing
