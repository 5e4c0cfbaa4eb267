// Match resolution and scoring: the tween gate, praise, score, the effect table, the
// placeholder of a cleared special gem, the end-of-frame bookkeeping and cascades.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/records.h"
#include "common/board_fixture.h"

namespace gt::testing {
namespace {

/// A board in play without runs, with the two match sounds and a high record, so that
/// no "Best score" announcement gets in the way unless a test asks for it.
class ResolutionTest : public BoardFixture {
 protected:
  AudioClip matchClip{"sounds/match.wav", "match", {}, nullptr};
  AudioClip jokerClip{"sounds/joker.wav", "joker", {}, nullptr};

  void configure(Main& m) override {
    engine.prefs().setInt(records::kTutorial, 1);
    engine.prefs().setInt(records::kHighScore, 100000);
    engine.prefs().setInt(records::kHighLevel, 1000);
    m.MatchSound = &matchClip;
    m.JokerMatchSound = &jokerClip;
    makeMarkersUntouchable(m);
  }
  void SetUp() override {
    BoardFixture::SetUp();
    startAndPlay();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(main->FindMatch(main->_arrayOfShapes).empty());
    step();
    engine.audio().takePlayed();
    engine.log().take();
    main->ListOfMessages.clear();  // no announcement of the countdown's cascades in the way
  }
  /// The serial of the newest object so far: objects made later have larger ones.
  uint64_t mark() {
    uint64_t m = 0;
    for (const Obj& o : engine.objects().all()) m = std::max(m, o->serial());
    return m;
  }
  std::vector<Obj> madeSince(uint64_t since, const std::string& suffix) {
    std::vector<Obj> out;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->serial() > since && o->name().ends_with(suffix)) out.push_back(o);
    return out;
  }
  Obj cell(int x, int y) const { return main->_arrayOfShapes.at(x, y); }
  /// GemA in column 0 from row 0 up to row n - 1 (the pattern holds no other GemA there).
  void columnRun(int n) {
    for (int y = 0; y < n; ++y) place(0, y, gems[0]);
  }
  std::vector<Obj> alive(const std::string& name) {
    std::vector<Obj> out;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->name() == name && !o->destroyRequested()) out.push_back(o);
    return out;
  }
  std::vector<std::string> played() { return engine.audio().takePlayed(); }
  int count(const std::vector<std::string>& v, const std::string& s) {
    int n = 0;
    for (const auto& e : v) n += e == s;
    return n;
  }
};

TEST_F(ResolutionTest, ARunOfThreeIsScoredClearedAndRefilled) {
  columnRun(3);
  const std::vector<Obj> run = {cell(0, 0), cell(0, 1), cell(0, 2)};
  const Obj above = cell(0, 3);
  const uint64_t since = mark();
  step();
  EXPECT_EQ(main->_scoreTotal, 30);
  EXPECT_EQ(Main::GetText(board), "30");
  EXPECT_EQ(main->ScoreByLevel, 30.0f) << "the level bar gets the points of the frame";
  EXPECT_TRUE(main->ListOfMessages.empty()) << "no praise for three";
  const auto sounds = played();
  EXPECT_EQ(count(sounds, "match"), 3);
  EXPECT_EQ(count(sounds, "joker"), 0);
  EXPECT_EQ(engine.log().take(), (std::vector<std::string>(3, "Matched GemA(Clone) tag Untagged")));
  for (const Obj& o : run) EXPECT_FALSE(o) << "destroyed at the end of the frame";
  // Effects in front of the cleared cells, for one second.
  const auto effects = madeSince(since, "MatchEffect(Clone)");
  ASSERT_EQ(effects.size(), 3u);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(effects[size_t(y)]->position(), (Vec3{0, float(y), -2}));
  // The column fell by three; three new gems come from above; no placeholder is left.
  EXPECT_EQ(cell(0, 0), above);
  for (int y = 6; y < 9; ++y) EXPECT_EQ(cell(0, y)->position(), (Vec3{0, 10, 0}));
  EXPECT_TRUE(alive("Empty(Clone)").empty());
  EXPECT_FALSE(main->_FirstObject);

  step(60 - 3);
  for (const Obj& e : effects) EXPECT_TRUE(e);
  step(4);
  for (const Obj& e : effects) EXPECT_FALSE(e) << "gone after one second";
}

TEST_F(ResolutionTest, TheScoreAndLevelTextsShowTheNumbersWhateverHappenedToThemMeanwhile) {
  // The texts are written only when they differ, through a kept lookup: each change below
  // made between two steps must still end with the numbers shown.
  main->_scoreTotal = 1234;
  main->level = 7;
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing", [] {}},
      {"the score's text written from outside", [&] { Main::SetText(board, "tampered"); }},
      {"the level's text emptied", [&] { Main::SetText(main->_LevelTextValue, ""); }},
      {"a new level text object",
       [&] {
         engine.destroy(main->_LevelTextValue);
         Obj fresh = engine.objects().create("LevelText");
         fresh->add<TextMesh>().text = "old";
         main->_LevelTextValue = fresh;
       }},
      {"a level object without a text, then with one",
       [&] {
         engine.destroy(main->_LevelTextValue);
         main->_LevelTextValue = engine.objects().create("Bare");
         step();
         EXPECT_EQ(Main::GetText(main->_LevelTextValue), "");
         main->_LevelTextValue->add<TextMesh>();
       }},
      {"the score and the level moved on", [&] { main->_scoreTotal = 99, main->level = 12; }},
  };
  for (const Case& c : cases) {
    c.change();
    step();
    EXPECT_EQ(Main::GetText(board), std::to_string(main->_scoreTotal)) << c.what;
    EXPECT_EQ(Main::GetText(main->_LevelTextValue), std::to_string(main->level)) << c.what;
  }
}

TEST_F(ResolutionTest, PraiseAndScoreGrowWithTheCount) {
  struct Case {
    int run;        // GemA in column 0 from row 0
    bool crossRow;  // plus GemA at [1, 0] and [2, 0]
    int count;
    const char* praise;
  };
  const Case cases[] = {
      {3, false, 3, nullptr},     {4, false, 4, "Superb"},    {5, false, 5, "Outstanding"},
      {6, false, 6, "Marvelous"}, {7, false, 7, "Marvelous"}, {3, true, 5, "Outstanding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    fillWithoutMatches();
    main->ListOfMessages.clear();
    columnRun(c.run);
    if (c.crossRow) {
      place(1, 0, gems[0]);
      place(2, 0, gems[0]);
    }
    const int32_t before = main->_scoreTotal;
    std::vector<Obj> matched;
    ASSERT_TRUE(main->MatchCheck(matched));
    EXPECT_EQ(int(matched.size()), c.count);
    EXPECT_EQ(main->_scoreTotal - before, c.count * 10);
    if (c.praise) {
      EXPECT_EQ(main->ListOfMessages, (std::vector<std::string>{c.praise}));
    } else {
      EXPECT_TRUE(main->ListOfMessages.empty());
    }
    settle();
  }
}

struct EffectCase {
  const char* what;
  const char* kind;  // template of the cleared object
  const char* tag;   // its tag, or null to keep the template's
  thePlayingEffect effect;
  const char* sound;    // "match" or "joker"; null: nothing (frozen)
  const char* spawned;  // effect template, or null
  float lifetime;
};

class EffectTableTest : public ResolutionTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectTableTest, TheFirstRowThatAppliesChoosesSoundAndEffect) {
  const EffectCase& c = GetParam();
  Obj o = place(3, 4, engine.findTemplate(c.kind));
  if (c.tag) o->setTag(c.tag);
  main->_thePlayingEffect = c.effect;
  std::vector<Obj> matched{o};
  const uint64_t since = mark();
  main->Resolve(matched);

  const auto sounds = played();
  EXPECT_EQ(engine.log().take(),
            (std::vector<std::string>{"Matched " + o->name() + " tag " + o->tag()}));
  if (!c.sound) {
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(cell(3, 4), o) << "a frozen gem keeps its cell";
    EXPECT_FALSE(o->destroyRequested());
    EXPECT_EQ(main->_scoreTotal, 10) << "and is scored all the same";
    return;
  }
  EXPECT_EQ(sounds, (std::vector<std::string>{c.sound}));
  EXPECT_TRUE(o->destroyRequested());
  const std::vector<Obj> spawned = madeSince(since, "Effect(Clone)");
  if (!c.spawned) {
    EXPECT_TRUE(spawned.empty());
    return;
  }
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0]->name(), std::string(c.spawned) + "(Clone)");
  EXPECT_EQ(spawned[0]->position(), (Vec3{3, 4, -2}));
  const Obj effect = spawned[0];
  step(int(c.lifetime * 60) - 2);
  EXPECT_TRUE(effect);
  step(4);
  EXPECT_FALSE(effect) << "destroyed after its lifetime";
}

using PE = thePlayingEffect;
INSTANTIATE_TEST_SUITE_P(
    Rows, EffectTableTest,
    ::testing::Values(
        EffectCase{"PlainGem", "GemA", nullptr, PE::None, "match", "MatchEffect", 1},
        EffectCase{"Joker", "Joker", nullptr, PE::None, "joker", "JokerEffect", 3},
        EffectCase{"JokerWinsOverAPower", "Joker", nullptr, PE::BombermanBomb, "joker",
                   "JokerEffect", 3},
        EffectCase{"RandomizeGem", "Randomize", nullptr, PE::None, "joker", "RandomizeEffect", 3},
        EffectCase{"RandomizeTag", "GemB", "RandomizeMatch", PE::None, "joker", "RandomizeEffect",
                   3},
        EffectCase{"RandomizePower", "GemB", nullptr, PE::Randomize, "joker", "RandomizeEffect", 3},
        EffectCase{"ChangeFateGem", "ChangeFate", nullptr, PE::None, "joker", nullptr, 0},
        EffectCase{"ChangeFateTag", "GemC", "ChangeFateMatch", PE::None, "joker", nullptr, 0},
        EffectCase{"ChangeFatePower", "GemC", nullptr, PE::ChangeFate, "joker", nullptr, 0},
        EffectCase{"FlappyGem", "FlappyBird", nullptr, PE::None, "joker", "FlappyEffect", 3},
        EffectCase{"FlappyTag", "GemD", "FlappyBirdCollision", PE::None, "joker", "FlappyEffect",
                   3},
        EffectCase{"FlappyPowerHasNoRow", "GemD", nullptr, PE::FlappyBird, "match", "MatchEffect",
                   1},
        EffectCase{"ResetTimeTag", "GemE", "ResetTime", PE::None, "joker", "ResetTimeEffect", 3},
        EffectCase{"ResetTimePower", "GemE", nullptr, PE::TimeReset, "joker", "ResetTimeEffect", 3},
        EffectCase{"BlackHolePower", "GemF", nullptr, PE::BLackHole, "joker", "BlackHoleEffect", 3},
        EffectCase{"BombGem", "Bomb", nullptr, PE::None, "joker", "BombEffect", 3},
        EffectCase{"FreezeGem", "Freeze", nullptr, PE::None, "joker", "FreezeEffect", 3},
        EffectCase{"FreezePower", "GemA", nullptr, PE::Freeze, "joker", "FreezeEffect", 3},
        EffectCase{"IncreaseTimeTag", "GemB", "IncreaseTime", PE::None, "joker",
                   "IncreaseTimeEffect", 3},
        EffectCase{"BlindnessPower", "GemC", nullptr, PE::Blindness, "joker", "BlindnessEffect", 3},
        EffectCase{"EarlierRowWins", "Bomb", nullptr, PE::Randomize, "joker", "RandomizeEffect", 3},
        EffectCase{"FrozenIsSkipped", "GemA", "Freeze", PE::BombermanBomb, nullptr, nullptr, 0}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.what); });

TEST_F(ResolutionTest, ClearingASpecialWhoseCellHoldsAPlaceholderLeavesNoStrayPlaceholder) {
  // What the special-gem dispatch does: the gem leaves the grid for a placeholder and
  // is cleared in the same frame.
  const Obj gem = place(3, 4, randomize);
  const Obj first = main->PutPlaceholder(3, 4);
  ASSERT_EQ(cell(3, 4), first);
  std::vector<Obj> matched{gem};
  main->Resolve(matched);
  EXPECT_TRUE(first->destroyRequested()) << "the replaced placeholder belongs to no cell";
  step();
  EXPECT_TRUE(alive("Empty(Clone)").empty());

  // A placeholder that is itself being cleared is destroyed once, by the clearing.
  const Obj hole = main->PutPlaceholder(5, 5);
  std::vector<Obj> self{hole};
  main->Resolve(self);
  step();
  EXPECT_FALSE(hole);
  EXPECT_TRUE(alive("Empty(Clone)").empty());
}

TEST_F(ResolutionTest, UnderChangeFateEveryGemIsClearedAndNoPlaceholderStays) {
  const Obj gem = place(3, 4, changeFate);
  const Vec3 at = gem->position();
  tapWorld(at.x, at.y);
  step();
  // The tapped gem plus the 62 other cells, each with the change-fate row.
  EXPECT_EQ(main->_scoreTotal, 63 * 10);
  EXPECT_EQ(count(played(), "joker"), 63);
  EXPECT_EQ(main->ListOfMessages, (std::vector<std::string>{"Marvelous"}));
  EXPECT_TRUE(alive("Empty(Clone)").empty());
  EXPECT_EQ(main->_thePlayingEffect, thePlayingEffect::None) << "reset at the end of the frame";
}

TEST_F(ResolutionTest, TheGateWaitsForEveryCellToRest) {
  columnRun(3);
  const TweenId t = engine.tweens().move(cell(6, 8), {6, 8.2f, -1}, 0.1f);
  const float timing = main->timing;
  step();
  EXPECT_EQ(main->_scoreTotal, 0) << "a cell moves: no matching";
  EXPECT_GT(main->timing, timing) << "the timer still ticks";
  while (engine.tweens().alive(t)) step();
  step();
  EXPECT_EQ(main->_scoreTotal, 30);
}

TEST_F(ResolutionTest, NothingRunsWhilePaused) {
  columnRun(3);
  main->isPaused = true;
  main->_thePlayingEffect = thePlayingEffect::BombermanBomb;
  Main::SetText(board, "before");
  const float timing = main->timing;
  step(3);
  EXPECT_EQ(main->_scoreTotal, 0);
  EXPECT_EQ(Main::GetText(board), "before");
  EXPECT_EQ(main->timing, timing);
  EXPECT_EQ(main->_thePlayingEffect, thePlayingEffect::BombermanBomb);
  main->isPaused = false;
  step();
  EXPECT_EQ(main->_scoreTotal, 30);
  EXPECT_EQ(main->_thePlayingEffect, thePlayingEffect::None);
}

TEST_F(ResolutionTest, ANegativeTimerIsRaisedToZeroByAClearing) {
  main->timing = -0.5f;
  step();
  EXPECT_LT(main->timing, 0) << "no clearing, no change but the tick";
  columnRun(3);
  step();
  EXPECT_FLOAT_EQ(main->timing, 0.001f);
}

TEST_F(ResolutionTest, RecordsAreAnnouncedOncePerGame) {
  struct Case {
    int32_t highScore, highLevel, level;
    bool bestScore, bestLevel;
  };
  const Case cases[] = {
      {0, 0, 0, true, false},   // no record yet: the first positive score beats it
      {29, 5, 5, true, false},  // a level equal to the record is no record
      {30, 0, 1, false, true},  // a score equal to the record is no record
      {1000, 1000, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highScore);
    main->_scoreTotal = 0;
    main->_BestScoreReached = main->_BestLevelReached = false;
    main->level = c.level;
    main->ListOfMessages.clear();
    engine.prefs().setInt(records::kHighScore, c.highScore);
    engine.prefs().setInt(records::kHighLevel, c.highLevel);
    fillWithoutMatches();
    columnRun(3);
    std::vector<Obj> matched;
    ASSERT_TRUE(main->MatchCheck(matched));
    main->EndOfFrame(matched.size());
    EXPECT_EQ(main->_BestScoreReached, c.bestScore);
    EXPECT_EQ(main->_BestLevelReached, c.bestLevel);
    // The first announcement of the frame is on screen (one at a time).
    const char* first = c.bestScore ? "Best score" : c.bestLevel ? "Best Level" : nullptr;
    if (first) {
      EXPECT_EQ(main->ListOfMessages, (std::vector<std::string>{first}));
    } else {
      EXPECT_TRUE(main->ListOfMessages.empty());
    }
    // Once made, an announcement is not made again, however the score grows.
    if (c.bestScore) {
      main->ListOfMessages.clear();
      main->_scoreTotal += 100000;
      main->EndOfFrame(0);
      EXPECT_TRUE(main->ListOfMessages.empty());
    }
    settle();
  }
}

// The end of the frame reads the records again once the store changes, also when the
// store is replaced by one that has seen as many changes as the old one.
TEST_F(ResolutionTest, ARecordsStoreHandedInMidGameIsTheOneCompared) {
  main->_scoreTotal = 20;
  step();
  ASSERT_FALSE(main->_BestScoreReached) << "the record of 100000 stands";
  auto fresh = std::make_unique<Prefs>();
  fresh->setInt(records::kHighScore, 10);
  for (uint64_t n = fresh->revision(); n < engine.prefs().revision(); ++n)
    fresh->setInt("Other", int32_t(n));
  ASSERT_EQ(fresh->revision(), engine.prefs().revision());
  engine.setPrefs(std::move(fresh));
  step();
  EXPECT_TRUE(main->_BestScoreReached);
}

class CascadeTest : public ResolutionTest {
 protected:
  void configure(Main& m) override {
    ResolutionTest::configure(m);
    m._listOfGems = {gems[0]};  // every new gem is GemA
  }
};

TEST_F(CascadeTest, EachRefillThatMakesARunIsResolvedOnceItHasLanded) {
  // Three GemA at the foot of column 0: when they go, the three new GemA land on top of
  // the column and make the next run, and so on.
  columnRun(3);
  std::vector<int> resolvedAt;
  int32_t score = main->_scoreTotal;
  for (int frame = 0; frame < 120 && resolvedAt.size() < 4; ++frame) {
    const bool moving = main->AnyCellMoving();
    step();
    if (main->_scoreTotal != score) {
      EXPECT_FALSE(moving) << "resolved only at rest";
      EXPECT_EQ(main->_scoreTotal - score, 30);
      score = main->_scoreTotal;
      resolvedAt.push_back(frame);
    }
  }
  ASSERT_EQ(resolvedAt.size(), 4u);
  EXPECT_EQ(resolvedAt[0], 0);
  for (size_t i = 1; i < resolvedAt.size(); ++i) {
    const int gap = resolvedAt[i] - resolvedAt[i - 1];
    EXPECT_GE(gap, 24) << "the 0.4 s drop comes first";
    EXPECT_LE(gap, 27);
  }
}

}  // namespace
}  // namespace gt::testing
