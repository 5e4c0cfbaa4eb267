// The frame step: the tap guard, the choice states and the marker, the buttons, the swap
// and the swap-back across frames, and the taps that end the frame step early.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/records.h"
#include "common/board_fixture.h"

namespace gt::testing {
namespace {

/// A board in play: the countdown is over and the grid holds no run.
class PlayFixture : public BoardFixture {
 protected:
  AudioClip menuClip{"sounds/menu.wav", "menu", {}, nullptr};
  bool diagonals = false;

  void configure(Main& m) override {
    engine.prefs().setInt(records::kTutorial, 1);
    m.MenuSound = &menuClip;
    m._canTransitDiagonally = diagonals;
    makeMarkersUntouchable(m);
  }
  void SetUp() override {
    BoardFixture::SetUp();
    startAndPlay();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(main->FindMatch(main->_arrayOfShapes).empty());
    step();
    engine.audio().takePlayed();
  }
  Obj cell(int x, int y) const { return main->_arrayOfShapes.at(x, y); }
  /// Taps a world point and runs that frame; true when the frame step reached the timer.
  bool tapAndStep(float x, float y) {
    tapWorld(x, y);
    const float before = main->timing;
    step();
    return main->timing != before;
  }
  int menuSounds() {
    int n = 0;
    for (const auto& clip : engine.audio().takePlayed()) n += clip == "menu";
    return n;
  }
  std::vector<Obj> markers() {
    std::vector<Obj> out;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->name() == "Indicator(Clone)" && !o->destroyRequested())
        out.push_back(o);
    return out;
  }
};

TEST_F(PlayFixture, ChoiceStatesMarkerAndTheTapGuard) {
  struct Step {
    const char* what;
    float x, y;          // the tap, in world units
    int firstX, firstY;  // the expected first choice (-1: none)
    bool second;         // a second choice is expected
    bool marker;         // a live marker on the first choice's cell
    bool reachesTimer;
  };
  const Step steps[] = {
      {"first choice", 2, 2, 2, 2, false, true, true},
      {"empty space drops the choice with its marker", -1, -3, -1, -1, false, false, true},
      {"a new first choice", 2, 2, 2, 2, false, true, true},
      {"two cells away clears both", 4, 2, -1, -1, false, false, true},
      {"a first choice again", 2, 2, 2, 2, false, true, true},
      {"a button is no cell: the frame ends, the choice goes", 1, 16, -1, -1, false, false, false},
      {"a first choice once more", 2, 2, 2, 2, false, true, true},
      {"a diagonal, not allowed", 3, 3, -1, -1, false, false, false},
      {"far away after nothing chosen", 6, 8, 6, 8, false, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const bool reached = tapAndStep(s.x, s.y);
    EXPECT_EQ(reached, s.reachesTimer);
    if (s.firstX < 0) {
      EXPECT_FALSE(main->_FirstObject);
    } else {
      EXPECT_EQ(main->_FirstObject, cell(s.firstX, s.firstY));
    }
    EXPECT_EQ(bool(main->_SecondObject), s.second);
    const auto live = markers();
    EXPECT_EQ(live.size(), s.marker ? 1u : 0u);
    if (s.marker && !live.empty()) {
      EXPECT_EQ(live[0], main->_currentIndicator);
      EXPECT_EQ(live[0]->position(), (Vec3{float(s.firstX), float(s.firstY), -1}));
    }
  }
}

TEST_F(PlayFixture, TapsAreDroppedWhilePausedOrWhileACellMoves) {
  ASSERT_TRUE(tapAndStep(2, 2));
  const Obj first = main->_FirstObject;

  main->isPaused = true;
  EXPECT_FALSE(tapAndStep(3, 2)) << "paused: the frame ends at the guard";
  EXPECT_EQ(main->_FirstObject, first);
  EXPECT_FALSE(main->_SecondObject);
  EXPECT_EQ(markers().size(), 1u) << "a dropped tap leaves the choice and its marker";
  main->isPaused = false;

  engine.tweens().move(cell(6, 8), {6, 8.5f, -1}, 1.0f);
  EXPECT_FALSE(tapAndStep(3, 2)) << "a cell moves: the tap is dropped";
  EXPECT_EQ(main->_FirstObject, first);
  EXPECT_FALSE(main->_SecondObject);
}

// Whatever is tapped, the marker lives exactly while a first choice holds, and sits on it.
TEST_F(PlayFixture, TheMarkerShowsExactlyWhileAFirstChoiceHolds) {
  place(5, 8, empty);
  place(5, 6, freeze);
  main->_theFreezeNumberOfGems = 0;
  struct Tap {
    const char* what;
    float x, y;
    int frames;  // stepped after the tap's own frame
  };
  const Tap taps[] = {
      {"a first choice", 2, 2, 2},      {"empty space", -1, -3, 2},
      {"a first choice", 2, 2, 2},      {"a placeholder", 5, 8, 60},
      {"a first choice", 2, 2, 2},      {"a firing gem as the second choice", 5, 6, 90},
      {"a first choice", 2, 2, 2},      {"the pause button", 6, 10.5f, 90},
      {"a cell while paused", 3, 3, 2}, {"the play button", 1, 16, 90},
      {"a first choice", 3, 3, 2},      {"its neighbour: a swap", 3, 4, 40},
  };
  for (const Tap& t : taps) {
    SCOPED_TRACE(t.what);
    tapWorld(t.x, t.y);
    for (int f = 0; f <= t.frames; ++f) {
      step();
      const auto live = markers();
      ASSERT_EQ(live.size(), main->_FirstObject ? 1u : 0u) << "frame " << f;
      if (!main->_FirstObject) continue;
      EXPECT_EQ(live[0], main->_currentIndicator);
      const Vec3 gem = main->_FirstObject->position();
      EXPECT_EQ(live[0]->position(), (Vec3{gem.x, gem.y, -1})) << "frame " << f;
    }
  }
}

TEST_F(PlayFixture, ATapOnAPlaceholderRefillsAndEndsTheFrame) {
  Obj hole = place(4, 8, empty);
  const float timing = main->timing;
  tapWorld(4, 8);
  step();
  EXPECT_EQ(main->timing, timing) << "nothing else happens in that frame";
  EXPECT_NE(nameAt(4, 8), "Empty(Clone)");
  EXPECT_FALSE(hole) << "the placeholder is gone";
  EXPECT_EQ(cell(4, 8)->position(), (Vec3{4, 10, 0}))
      << "spawned above; it drops from the next frame";
  EXPECT_FALSE(main->_FirstObject);
}

TEST_F(PlayFixture, EscapeAsksToQuitAndTheFrameGoesOn) {
  engine.input().injectKey(Key::Escape);
  const float timing = main->timing;
  step();
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_GT(main->timing, timing);
}

/// Sets up a swap that makes a column of three GemA at [0, 0..2] when [0, 2] and [1, 2]
/// change places, and one that makes nothing: [3, 0] with [4, 0].
class SwapTest : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    place(0, 0, gems[0]);
    place(0, 1, gems[0]);
    place(0, 2, gems[4]);
    place(1, 2, gems[0]);
    ASSERT_TRUE(main->FindMatch(main->_arrayOfShapes).empty());
  }
};

TEST_F(SwapTest, ASwapThatMatchesIsResolvedWhenTheTweensEnd) {
  const Obj a = cell(0, 2), b = cell(1, 2);
  const Obj below0 = cell(0, 0), below1 = cell(0, 1);
  ASSERT_TRUE(tapAndStep(0, 2));
  ASSERT_TRUE(tapAndStep(1, 2));
  // The grid changes at once, the objects move for 0.2 s, the choosing is over and the
  // swap waits for its match check.
  EXPECT_EQ(cell(0, 2), b);
  EXPECT_EQ(cell(1, 2), a);
  EXPECT_FALSE(main->_FirstObject);
  EXPECT_FALSE(main->_SecondObject);
  EXPECT_EQ(main->_swappedFirst, a);
  EXPECT_EQ(main->_swappedSecond, b);
  EXPECT_TRUE(markers().empty());
  EXPECT_TRUE(engine.tweens().isMoving(a));

  int frames = 0;
  while (main->_scoreTotal == 0 && frames < 60) {
    const bool moving = engine.tweens().isMoving(a) || engine.tweens().isMoving(b);
    // A tap on a cell meanwhile is dropped.
    if (frames == 3) {
      EXPECT_FALSE(tapAndStep(5, 5));
      EXPECT_FALSE(main->_FirstObject);
      EXPECT_EQ(main->_swappedFirst, a);
    } else {
      step();
    }
    // Matching waits while the swap moves, and not a frame longer.
    EXPECT_EQ(main->_scoreTotal != 0, !moving) << "frame " << frames;
    ++frames;
  }
  EXPECT_EQ(main->_scoreTotal, 30);
  EXPECT_GE(frames, 11);
  EXPECT_LE(frames, 14);
  EXPECT_FALSE(main->_swappedFirst);
  EXPECT_FALSE(main->_swappedSecond);
  // The three cleared gems are gone at the end of that frame; the gem swapped out stays.
  for (const Obj& gone : {b, below0, below1}) EXPECT_FALSE(gone);
  EXPECT_TRUE(a);
  EXPECT_EQ(cell(1, 2), a);
}

TEST_F(SwapTest, ASwapThatMatchesNothingIsUndone) {
  const Obj a = cell(3, 0), b = cell(4, 0);
  ASSERT_TRUE(tapAndStep(3, 0));
  ASSERT_TRUE(tapAndStep(4, 0));
  EXPECT_EQ(cell(3, 0), b);
  EXPECT_EQ(cell(4, 0), a);
  settle();
  step();
  // The first frame at rest swapped back; the objects now travel home.
  EXPECT_EQ(cell(3, 0), a);
  EXPECT_EQ(cell(4, 0), b);
  EXPECT_FALSE(main->_swappedFirst);
  EXPECT_FALSE(main->_swappedSecond);
  EXPECT_TRUE(engine.tweens().isMoving(a));
  settle();
  EXPECT_EQ(a->position(), (Vec3{3, 0, -1}));
  EXPECT_EQ(b->position(), (Vec3{4, 0, -1}));
  EXPECT_EQ(main->_scoreTotal, 0);
}

// A swap that makes no run is undone whatever is tapped in any frame after it: the swap
// waits for its match check apart from the choices a tap makes meanwhile.
TEST_F(SwapTest, ASwapThatMakesNoRunIsUndoneWhateverIsTappedWhen) {
  const Obj a = cell(3, 0), b = cell(4, 0);
  struct Target {
    const char* what;
    float x, y;
  };
  const Target targets[] = {
      {"the first gem, landed", 4, 0}, {"the second gem, landed", 3, 0},
      {"a neighbour", 3, 1},           {"a far cell", 6, 8},
      {"empty space", -1, -3},
  };
  for (const Target& t : targets)
    for (int after = 0; after <= 16; ++after) {
      SCOPED_TRACE(std::string(t.what) + ", " + std::to_string(after) + " frames after the swap");
      ASSERT_FALSE(main->_FirstObject);
      ASSERT_TRUE(tapAndStep(3, 0));
      ASSERT_TRUE(tapAndStep(4, 0));
      ASSERT_EQ(cell(3, 0), b) << "swapped";
      step(after);
      tapAndStep(t.x, t.y);
      settle();
      step(2);
      settle();
      EXPECT_EQ(cell(3, 0), a);
      EXPECT_EQ(cell(4, 0), b);
      EXPECT_EQ(a->position(), (Vec3{3, 0, -1}));
      EXPECT_EQ(b->position(), (Vec3{4, 0, -1}));
      EXPECT_EQ(main->_scoreTotal, 0);
      // A choice the tap made is marked where its gem came to rest.
      const auto live = markers();
      ASSERT_EQ(live.size(), main->_FirstObject ? 1u : 0u);
      if (main->_FirstObject) {
        const Vec3 gem = main->_FirstObject->position();
        EXPECT_EQ(live[0]->position(), (Vec3{gem.x, gem.y, -1}));
        tapAndStep(-1, -3);  // drop it for the next round
      }
      if (HasFailure()) return;
    }
}

// The frame in which a swap lands runs the tap before the swap's check: that tap must not
// change the board under the swap.
TEST_F(SwapTest, ATapInTheFrameTheSwapLandsLeavesTheSwapToItsCheck) {
  const Obj a = cell(3, 0), b = cell(4, 0);
  const Obj theBomb = place(6, 8, bomb);
  ASSERT_TRUE(tapAndStep(3, 0));
  ASSERT_TRUE(tapAndStep(4, 0));
  while (main->AnyCellMoving()) step();
  EXPECT_FALSE(tapAndStep(6, 8)) << "a gem that would fire is not tapped in that frame";
  EXPECT_EQ(cell(6, 8), theBomb);
  EXPECT_EQ(main->_thePlayingEffect, thePlayingEffect::None);
  step();  // the check: the swap goes back
  settle();
  step();
  EXPECT_EQ(cell(3, 0), a) << "the swap was undone";
  EXPECT_EQ(cell(4, 0), b);
  tapAndStep(6, 8);
  EXPECT_FALSE(cell(6, 8) == theBomb) << "and then the gem fires";
}

// Should the board move a swap's gems apart before its check (a tap on a placeholder in
// the frame the swap lands lets a column fall), the check never swaps two gems that are
// no neighbours.
TEST_F(SwapTest, ASwapWhoseGemsFellApartIsNotUndoneAcrossTheBoard) {
  const Obj a = cell(3, 4), b = cell(4, 4);
  place(3, 3, empty);  // under the swap's left cell
  ASSERT_TRUE(tapAndStep(3, 4));
  ASSERT_TRUE(tapAndStep(4, 4));
  ASSERT_TRUE(main->FindMatch(main->_arrayOfShapes).empty()) << "the swap makes no run";
  while (main->AnyCellMoving()) step();
  tapAndStep(3, 3);  // the placeholder: column 3 falls by one
  settle();
  step(2);
  settle();
  EXPECT_EQ(cell(4, 4), a) << "left where the swap put it";
  EXPECT_EQ(cell(3, 3), b) << "fallen one row";
  EXPECT_EQ(a->position(), (Vec3{4, 4, -1}));
  EXPECT_EQ(b->position(), (Vec3{3, 3, -1}));
}

TEST_F(SwapTest, TheChosenCellTappedAgainSwapsWithItself) {
  const Obj a = cell(5, 5);
  ASSERT_TRUE(tapAndStep(5, 5));
  ASSERT_TRUE(tapAndStep(5, 5));
  EXPECT_EQ(main->_swappedFirst, a);
  EXPECT_EQ(main->_swappedSecond, a);
  EXPECT_EQ(cell(5, 5), a);
  settle();
  step();
  EXPECT_FALSE(main->_swappedFirst);
  EXPECT_FALSE(main->_swappedSecond);
  EXPECT_EQ(cell(5, 5), a);
}

// A gem the black hole swallows leaves the grid but is drawn a moment longer, flying into
// the hole. Chosen before it went, it is no gem to swap with: the choice goes with its
// marker and the next tap is a first choice. Every cell then rests where it is drawn.
class LostChoiceTest : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    if (HasFatalFailure()) return;
    main->_theBlackNumberOfGemsToAspire = 1;
    place(3, 4, blackHole);
    ASSERT_TRUE(main->FindMatch(main->_arrayOfShapes).empty());
  }
  void expectEveryCellAtItsPlace() {
    for (int x = 0; x < main->_arrayOfShapes.width(); ++x)
      for (int y = 0; y < main->_arrayOfShapes.height(); ++y)
        EXPECT_EQ(cell(x, y)->position(), (Vec3{float(x), float(y), -1})) << x << "," << y;
  }
};

TEST_F(LostChoiceTest, AChosenGemTheBlackHoleSwallowsIsDroppedBeforeTheSecondTap) {
  tapAndStep(3, 4);               // the hole fires and swallows its ring, one gem after another
  const Obj chosen = cell(2, 5);  // the first gem of the ring
  tapAndStep(2, 5);
  ASSERT_EQ(main->_FirstObject, chosen);
  // Until the hole has taken it and the board has fallen and come to rest, while it is
  // still drawn.
  int frames = 0;
  auto refilled = [&] {
    for (int x = 0; x < main->_arrayOfShapes.width(); ++x)
      for (int y = 0; y < main->_arrayOfShapes.height(); ++y)
        if (main->IsEmpty(cell(x, y))) return false;
    return true;
  };
  while (chosen && (main->HeldInGrid(chosen) || !refilled() || main->AnyCellMoving()) &&
         frames++ < 600)
    step();
  ASSERT_TRUE(chosen) << "the swallowed gem is still drawn";
  EXPECT_FALSE(main->_FirstObject) << "the choice went with its gem";
  EXPECT_TRUE(markers().empty());

  // The first frame at rest: its tap comes before its match check.
  const Vec3 at = chosen->position();
  const int x = CellIndex(at.x), y = CellIndex(at.y) + 1;
  const Obj neighbour = cell(x, y);
  tapAndStep(float(x), float(y));
  EXPECT_FALSE(main->_swappedFirst) << "no swap with a gem out of the grid";
  EXPECT_TRUE(!main->_FirstObject || main->_FirstObject == neighbour) << "a first choice";
  EXPECT_EQ(markers().size(), main->_FirstObject ? 1u : 0u);
  settle();
  step(2);
  settle();
  expectEveryCellAtItsPlace();
}

// A swap made while the hole swallows its ring: the hole takes the gems its ring held when
// the ring began, so it swallows the gem the swap has just moved out, before the check. The
// check moves neither gem back.
TEST_F(LostChoiceTest, ASwapWhoseGemIsSwallowedIsNotUndone) {
  tapAndStep(3, 4);
  const Obj a = cell(1, 4), b = cell(2, 4), ringStart = cell(2, 5);
  tapAndStep(1, 4);
  int frames = 0;
  while (main->HeldInGrid(ringStart) && frames++ < 600) step();
  tapAndStep(2, 4);
  ASSERT_EQ(main->_swappedFirst, a);
  ASSERT_EQ(cell(1, 4), b);
  while (b && main->HeldInGrid(b) && frames++ < 600) step();
  ASSERT_TRUE(b) << "swallowed, still drawn";
  ASSERT_TRUE(main->_swappedFirst) << "before the swap's check";
  settle();
  step(2);
  settle();
  EXPECT_FALSE(main->_swappedFirst);
  EXPECT_FALSE(main->HeldInGrid(b));
  EXPECT_TRUE(main->HeldInGrid(a)) << "left in the ring's cell the swap gave it, and fallen";
  expectEveryCellAtItsPlace();
}

class DiagonalSwapTest : public SwapTest {
 protected:
  void configure(Main& m) override {
    diagonals = true;
    SwapTest::configure(m);
  }
};

TEST_F(DiagonalSwapTest, DiagonalNeighboursSwapWhenAllowed) {
  const Obj a = cell(2, 2), b = cell(3, 3);
  ASSERT_TRUE(tapAndStep(2, 2));
  ASSERT_TRUE(tapAndStep(3, 3));
  EXPECT_EQ(cell(2, 2), b);
  EXPECT_EQ(cell(3, 3), a);
  EXPECT_EQ(main->_swappedSecond, b);
}

struct ButtonCase {
  const char* what;
  std::function<void(Main&, Engine&)> state;
  const char* button;  // the name of the object tapped
  int sounds;
  Vec3 scale;  // the button's local scale afterwards
};

class ButtonTest : public PlayFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, ButtonsActOnlyInTheirStates) {
  const ButtonCase& c = GetParam();
  c.state(*main, engine);
  Obj button = engine.find(c.button);
  ASSERT_TRUE(button);
  const Vec3 at = button->position();
  EXPECT_FALSE(tapAndStep(at.x, at.y)) << "buttons are no cells: the frame ends at the guard";
  EXPECT_EQ(menuSounds(), c.sounds);
  EXPECT_EQ(button->localScale(), c.scale);
}

const Vec3 kUp{1, 1, 1}, kPressed{1.1f, 1.1f, 0}, kReleased{1, 1, 0};
void Playing(Main&, Engine&) {}
void Paused(Main& m, Engine&) {
  m.isPaused = true;
}

INSTANTIATE_TEST_SUITE_P(
    States, ButtonTest,
    ::testing::Values(
        ButtonCase{"PauseWhilePlaying", Playing, "PauseButton", 1, kPressed},
        ButtonCase{"PauseDuringTheCountdown", [](Main& m, Engine&) { m.isCountingDown = true; },
                   "PauseButton", 0, kUp},
        ButtonCase{"PauseAfterTheEnd", [](Main& m, Engine&) { m.isEnded = true; }, "PauseButton", 0,
                   kUp},
        ButtonCase{"PauseWhileTheMenuMoves",
                   [](Main& m, Engine& e) {
                     e.tweens().move(m._PlayButton, {1, 15, -6}, 1.0f);
                   },
                   "PauseButton", 0, kUp},
        ButtonCase{"PauseWhilePausedResumes", Paused, "PauseButton", 1, kReleased},
        ButtonCase{"PlayWhilePaused", Paused, "PlayButton", 1, kReleased},
        ButtonCase{"PlayWhilePlaying", Playing, "PlayButton", 0, kUp},
        ButtonCase{"PlayAfterTheEnd", [](Main& m, Engine&) { m.isPaused = m.isEnded = true; },
                   "PlayButton", 0, kUp},
        ButtonCase{"MenuInEveryState", [](Main& m, Engine&) { m.isPaused = m.isEnded = true; },
                   "MenuButton", 1, kPressed},
        ButtonCase{"ReloadDuringTheCountdown",
                   [](Main& m, Engine&) { m.isPaused = m.isCountingDown = true; }, "ReloadButton",
                   1, kPressed}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.what); });

TEST_F(PlayFixture, ReloadRestoresTimeAndTweensAndAsksForTheSameScene) {
  const TweenId held = engine.tweens().move(cell(0, 0), {0, 0.5f, -1}, 1.0f);
  engine.tweens().pauseAll();
  engine.clock().setTimeScale(0);
  main->isPaused = true;
  const Vec3 at = main->_ReloadButton->position();
  tapWorld(at.x, at.y);
  step();
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_FALSE(main->isPaused);
  const Vec3 before = cell(0, 0)->position();
  step(2);
  EXPECT_TRUE(engine.tweens().alive(held));
  EXPECT_NE(cell(0, 0)->position(), before) << "the paused tween runs again";
}

TEST_F(PlayFixture, MenuAsksForTheMainMenu) {
  const Vec3 at = main->_MenuButton->position();
  tapWorld(at.x, at.y);
  step();
  // The test engine has no scene files: the request is reported by name and changes nothing.
  EXPECT_TRUE(engine.log().contains("MainMenu"));
}

}  // namespace
}  // namespace gt::testing
