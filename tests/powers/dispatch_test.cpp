// The special-gem dispatch: which kind fires, in which order, and what each firing does to the
// tapped gem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

using Outcome = Main::TapOutcome;

struct KindCase {
  const char* gem;          // template name of the tapped gem
  thePlayingEffect effect;  // the power recorded for the frame
  Outcome outcome;          // how the tap handling goes on
  bool destroyed;           // the gem's destruction is requested by the dispatch
  bool appended;            // the gem joins the frame's matched list
  const char* effectCopy;   // the effect template spawned at the gem, or nullptr
  float lifetime;           // its lifetime in seconds
  ClipRef Main::*sound;     // the clip played after the steps
};

void PrintTo(const KindCase& k, std::ostream* os) {
  *os << k.gem;
}

class DispatchKinds : public PowerFixture, public ::testing::WithParamInterface<KindCase> {
 protected:
  AudioClip clip;
};

TEST_P(DispatchKinds, FiresWithItsOwnSteps) {
  const KindCase& k = GetParam();
  begin();
  clip.name = std::string(k.gem) + "-sound";
  main->*k.sound = &clip;
  Obj gem = place(3, 4, engine.findTemplate(k.gem));
  main->_FirstObject = gem;
  main->_currentIndicator = engine.spawn(main->_indicator, {3, 4, -1}, Quat{});
  (void)engine.audio().takePlayed();

  std::vector<Obj> matched;
  EXPECT_EQ(main->DispatchSpecialGem(gem, 3, 4, matched), k.outcome);

  EXPECT_EQ(main->_thePlayingEffect, k.effect);
  EXPECT_FALSE(inGrid(gem));
  // A placeholder took the gem's cell (the bomb's settle may already have replaced it).
  size_t placeholders = 0;
  for (const Obj& o : live("Empty(Clone)"))
    if (o->serial() > gem->serial() && o->position() == (Vec3{3, 4, -1})) ++placeholders;
  EXPECT_GE(placeholders, 1u);
  EXPECT_EQ(gem->destroyRequested(), k.destroyed);
  EXPECT_TRUE(main->_currentIndicator->destroyRequested());
  EXPECT_EQ(matched, k.appended ? std::vector<Obj>{gem} : std::vector<Obj>{});
  EXPECT_EQ(engine.audio().takePlayed(), std::vector<std::string>{clip.name});

  if (k.effectCopy) {
    auto copies = live(std::string(k.effectCopy) + "(Clone)");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->position(), (Vec3{3, 4, -2}));
    stepSeconds(k.lifetime - 0.1f);
    EXPECT_TRUE(copies[0]) << "the effect copy lives " << k.lifetime << " s";
    stepSeconds(0.2f);
    EXPECT_FALSE(copies[0]);
  } else {
    step();
  }
  // The gem has left the grid, so the next frame step drops the choice that pointed at it.
  EXPECT_FALSE(main->_FirstObject);
  EXPECT_EQ(bool(gem), !k.destroyed);
}

const KindCase kKinds[] = {
    {"Randomize", thePlayingEffect::Randomize, Outcome::EndTap, true, false, "RandomizeEffect", 3,
     &Main::RandomizeSound},
    {"ChangeFate", thePlayingEffect::ChangeFate, Outcome::EndTap, true, true, "ChangeFateEffect",
     10, &Main::ChangeFateSound},
    {"FlappyBird", thePlayingEffect::FlappyBird, Outcome::EndTap, false, true, nullptr, 0,
     &Main::FlappySound},
    {"ResetTime", thePlayingEffect::TimeReset, Outcome::EndTap, true, true, nullptr, 0,
     &Main::ResetTimeSound},
    {"BlackHole", thePlayingEffect::BLackHole, Outcome::Continue, true, false, "BlackHoleEffect", 1,
     &Main::BlackHoleSound},
    {"Bomb", thePlayingEffect::BombermanBomb, Outcome::EndTap, true, false, "BombEffect", 3,
     &Main::BombermanSound},
    {"Freeze", thePlayingEffect::Freeze, Outcome::EndTap, true, true, "FreezeEffect", 1,
     &Main::FreezeSound},
    {"IncreaseTime", thePlayingEffect::TimeIncrease, Outcome::EndTap, true, true, nullptr, 0,
     &Main::IncreaseTimeSound},
    {"Blindness", thePlayingEffect::Blindness, Outcome::EndTap, true, true, nullptr, 0,
     &Main::BlindnessSound},
};
INSTANTIATE_TEST_SUITE_P(NineKinds, DispatchKinds, ::testing::ValuesIn(kKinds));

// Which kind fires when the tapped gem and the second choice are of different kinds: the
// kinds are tested in their fixed order, each against both objects, and the power always
// acts on the tapped gem.
struct OrderCase {
  const char* tapped;
  const char* second;  // nullptr: no second choice
  bool secondDead;     // the second choice was destroyed in an earlier frame
  thePlayingEffect fired;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.tapped << " with second " << (c.second ? c.second : "none")
      << (c.secondDead ? " (dead)" : "");
}

class DispatchOrder : public PowerFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DispatchOrder, FirstKindOfTheOrderFiresOnTheTappedGem) {
  const OrderCase& c = GetParam();
  begin();
  main->_theRandomizeNumberOfGems = -1;  // no shuffle: the cells stay where they are
  Obj gem = place(3, 4, engine.findTemplate(c.tapped));
  if (c.second) {
    Obj second = place(0, 8, engine.findTemplate(c.second));
    main->_SecondObject = second;
    if (c.secondDead) {
      engine.destroy(second);
      step();
    }
  }
  const Obj secondBefore = main->_arrayOfShapes.at(0, 8);

  std::vector<Obj> matched;
  const Outcome outcome = main->DispatchSpecialGem(gem, 3, 4, matched);

  EXPECT_EQ(main->_thePlayingEffect, c.fired);
  const bool fired = c.fired != thePlayingEffect::None;
  EXPECT_EQ(outcome, fired ? Outcome::EndTap : Outcome::Continue);
  EXPECT_EQ(main->_arrayOfShapes.at(3, 4) == gem, !fired) << "the tapped gem leaves its cell";
  EXPECT_EQ(main->_arrayOfShapes.at(0, 8), secondBefore) << "the second choice is never acted on";
  if (!fired) {
    EXPECT_TRUE(matched.empty());
  }
}

const OrderCase kOrder[] = {
    {"Blindness", "Bomb", false, thePlayingEffect::BombermanBomb},
    {"Randomize", "Bomb", false, thePlayingEffect::Randomize},
    {"Bomb", "ResetTime", false, thePlayingEffect::TimeReset},
    {"GemA", "Freeze", false, thePlayingEffect::Freeze},
    {"GemA", "Freeze", true, thePlayingEffect::None},
    {"GemA", "GemB", false, thePlayingEffect::None},
    {"GemA", nullptr, false, thePlayingEffect::None},
    {"Joker", nullptr, false, thePlayingEffect::None},
    {"Joker", "Joker", false, thePlayingEffect::None},
};
INSTANTIATE_TEST_SUITE_P(Pairs, DispatchOrder, ::testing::ValuesIn(kOrder));

TEST_F(PowerFixture, NothingFiresForAnOrdinaryGemAndNothingChanges) {
  begin();
  Obj gem = place(3, 4, gems[0]);
  main->_currentIndicator = engine.spawn(main->_indicator, {3, 4, -1}, Quat{});
  const size_t objects = engine.objects().liveCount();
  (void)engine.audio().takePlayed();
  std::vector<Obj> matched;
  EXPECT_EQ(main->DispatchSpecialGem(gem, 3, 4, matched), Outcome::Continue);
  EXPECT_EQ(main->_thePlayingEffect, thePlayingEffect::None);
  EXPECT_EQ(main->_arrayOfShapes.at(3, 4), gem);
  EXPECT_FALSE(gem->destroyRequested());
  EXPECT_FALSE(main->_currentIndicator->destroyRequested()) << "the marker stays for the pair step";
  EXPECT_EQ(engine.objects().liveCount(), objects);
  EXPECT_TRUE(engine.audio().takePlayed().empty());
}

// The reset-time gem's placeholder goes to the tapped cell; every other kind's goes to the
// cell under the gem's position. They differ for a gem caught between two cells.
class PlaceholderCell : public PowerFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlaceholderCell, ResetTimeUsesTheTappedCellOthersThePosition) {
  const char* kind = GetParam();
  begin();
  Obj gem = place(3, 4, engine.findTemplate(kind));
  gem->setPosition({2.9f, 4, -1});
  const Obj left = main->_arrayOfShapes.at(2, 4);
  std::vector<Obj> matched;
  main->DispatchSpecialGem(gem, 3, 4, matched);
  const bool atTappedCell = std::string(kind) == "ResetTime";
  EXPECT_EQ(nameAt(3, 4), atTappedCell ? "Empty(Clone)" : std::string(kind) + "(Clone)");
  EXPECT_EQ(main->_arrayOfShapes.at(2, 4) == left, atTappedCell);
}
INSTANTIATE_TEST_SUITE_P(TwoTimeGems, PlaceholderCell,
                         ::testing::Values("ResetTime", "IncreaseTime"));

TEST_F(PowerFixture, DispatchOfNoObjectDoesNothing) {
  begin();
  std::vector<Obj> matched;
  EXPECT_EQ(main->DispatchSpecialGem(Obj{}, 3, 4, matched), Outcome::Continue);
  EXPECT_EQ(main->_thePlayingEffect, thePlayingEffect::None);
}

}  // namespace
}  // namespace gt::testing
