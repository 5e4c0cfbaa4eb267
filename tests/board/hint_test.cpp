// The board at rest: when the hint shows, where, what takes it away, and the refill of a
// board on which no swap makes a run, which keeps score, level and timer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/board_fixture.h"

namespace gt::testing {
namespace {

constexpr int kFramesPerSecond = 60;
constexpr float kTick = 0.001f;  // the game timer's step per frame

class RestFixture : public BoardFixture {
 protected:
  Obj hintTemplate;

  void configure(Main& m) override {
    engine.prefs().setInt("Tutorial", 1);
    hintTemplate = engine.objects().create("Hint", {}, true);
    hintTemplate->add<SpriteRenderer>();
    m._hintMarker = hintTemplate;
    m._hintSeconds = 2;
    m._refillDeadBoard = true;
    makeMarkersUntouchable(m);
  }
  void SetUp() override {
    BoardFixture::SetUp();
    startAndPlay();
    if (HasFatalFailure()) return;
    // One move: the gem of cell [1, 2] moves left onto two of its kind.
    place(0, 0, gems[0]);
    place(0, 1, gems[0]);
    place(0, 2, gems[4]);
    place(1, 2, gems[0]);
    ASSERT_TRUE(main->FindMatch(main->_arrayOfShapes).empty());
    ASSERT_TRUE(main->FindValidSwap()) << "the fixture's board has a move";
    step();
  }
  std::vector<Obj> alive(const std::string& name) {
    std::vector<Obj> out;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->name() == name && !o->destroyRequested()) out.push_back(o);
    return out;
  }
  std::vector<Obj> hints() { return alive("Hint(Clone)"); }
  /// Steps until a hint shows; the number of frames stepped, or -1 after `limit`.
  int framesUntilHint(int limit) {
    for (int f = 1; f <= limit; ++f) {
      step();
      if (!hints().empty()) return f;
    }
    return -1;
  }
  /// A tap on empty space: a tap taken, which changes nothing on the board.
  void tapNothing() {
    tapWorld(-1, -3);
    step();
  }
  /// Gems in rows shifted by two over four kinds: no swap makes a run.
  void layDeadBoard() {
    for (int x = 0; x < main->_gridWidth; ++x)
      for (int y = 0; y < main->_gridHeight; ++y) place(x, y, gems[size_t((x + 2 * y) % 4)]);
    ASSERT_FALSE(main->FindValidSwap()) << ToRows(main->CellKinds());
    ASSERT_TRUE(main->FindMatch(main->_arrayOfShapes).empty());
  }
  std::vector<Obj> cellObjects() {
    std::vector<Obj> out;
    for (int x = 0; x < main->_gridWidth; ++x)
      for (int y = 0; y < main->_gridHeight; ++y) out.push_back(main->_arrayOfShapes.at(x, y));
    return out;
  }
};

TEST_F(RestFixture, TheHintShowsAfterTheSetTimeOnAGemOfASwapThatMakesARun) {
  tapNothing();  // the wait starts again with the frame of this tap
  const int frames = framesUntilHint(10 * kFramesPerSecond);
  EXPECT_GE(frames, 2 * kFramesPerSecond - 2);
  EXPECT_LE(frames, 2 * kFramesPerSecond);
  const auto shown = hints();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], main->_currentHint);

  const Vec3 at = shown[0]->position();
  const int hx = int(at.x), hy = int(at.y);
  EXPECT_EQ(at.x, float(hx));
  EXPECT_EQ(at.y, float(hy));
  // It lies on the gem that one of the swaps making a run moves into that run.
  bool movesIntoARun = false;
  const KindGrid kinds = main->CellKinds();
  for (const Swap& s : ListSwaps(kinds, main->_canTransitDiagonally)) {
    const bool fromA = s.ax == hx && s.ay == hy, fromB = s.bx == hx && s.by == hy;
    if (!fromA && !fromB) continue;
    KindGrid swapped = kinds;
    std::swap(swapped.at(s.ax, s.ay), swapped.at(s.bx, s.by));
    movesIntoARun = movesIntoARun || RunThrough(swapped, fromA ? s.bx : s.ax, fromA ? s.by : s.ay);
  }
  EXPECT_TRUE(movesIntoARun) << "hint at " << hx << "," << hy << "\n" << ToRows(kinds);

  // It pulses on its own object, a second out and a second back; its gem stays at rest,
  // so taps are taken.
  const Vec3 scale0 = shown[0]->localScale();
  step(kFramesPerSecond);
  EXPECT_GT(shown[0]->localScale().x, scale0.x * 1.1f) << "the hint grows";
  step(kFramesPerSecond + kFramesPerSecond / 5);
  EXPECT_LT(shown[0]->localScale().x, scale0.x * 1.05f) << "and shrinks back";
  EXPECT_FALSE(main->AnyCellMoving());
  const Obj gem = main->_arrayOfShapes.at(hx, hy);
  step(kFramesPerSecond);
  EXPECT_EQ(hints().size(), 1u) << "it shows until the next tap";

  tapWorld(float(hx), float(hy));
  step();
  EXPECT_EQ(main->_FirstObject, gem) << "a tap while the hint shows chooses its gem";
  EXPECT_TRUE(hints().empty()) << "the tap takes the hint away";
  EXPECT_FALSE(main->_currentHint);

  // The next hint comes the set time after that tap.
  tapNothing();
  const int again = framesUntilHint(10 * kFramesPerSecond);
  EXPECT_GE(again, 2 * kFramesPerSecond - 2);
  EXPECT_LE(again, 2 * kFramesPerSecond);
}

TEST_F(RestFixture, TheHintWaitsForTheBoardToRestAndZeroTurnsItOff) {
  // A cell moving for three seconds: the wait only starts when it is at rest again.
  tapNothing();
  const Obj moving = main->_arrayOfShapes.at(0, 0);
  engine.tweens().move(moving, moving->position(), 3.0f);
  EXPECT_EQ(framesUntilHint(3 * kFramesPerSecond - 1), -1) << "no hint while a cell moves";
  const int frames = framesUntilHint(10 * kFramesPerSecond);
  EXPECT_GE(frames, 2 * kFramesPerSecond - 2);
  EXPECT_LE(frames, 2 * kFramesPerSecond + 4);

  // A cell that starts moving takes the hint away.
  engine.tweens().move(moving, moving->position(), 0.5f);
  step(2);
  EXPECT_TRUE(hints().empty());

  main->_hintSeconds = 0;
  EXPECT_EQ(framesUntilHint(10 * kFramesPerSecond), -1) << "0 turns the hint off";
}

TEST_F(RestFixture, TheHintStandsStillWhilePaused) {
  tapNothing();
  step(kFramesPerSecond);  // half the wait
  main->isPaused = true;
  EXPECT_EQ(framesUntilHint(5 * kFramesPerSecond), -1) << "no time passes for it while paused";
  main->isPaused = false;
  const int rest = framesUntilHint(5 * kFramesPerSecond);
  EXPECT_GE(rest, kFramesPerSecond - 2);
  EXPECT_LE(rest, kFramesPerSecond + 2);
}

TEST_F(RestFixture, ADeadBoardIsToldAndRefilledKeepingScoreLevelAndTimer) {
  // Records above this game's, so that no "Best score" announcement comes in between.
  engine.prefs().setInt("HighScore", 99999);
  engine.prefs().setInt("HighLevel", 99);
  main->_scoreTotal = 1230;
  main->level = 4;
  step();
  const int32_t score = main->_scoreTotal, level = main->level;
  const float byLevel = main->ScoreByLevel, maxProgress = main->maxProgress;
  const Obj panel = engine.find("Message(Clone)");
  ASSERT_FALSE(panel) << "no announcement showing before";
  layDeadBoard();
  if (HasFatalFailure()) return;
  const std::vector<Obj> before = cellObjects();
  const float timing = main->timing;

  int frames = 0;
  while (frames < 3 * kFramesPerSecond && alive("Message(Clone)").empty()) {
    step();
    ++frames;
  }
  const auto told = alive("Message(Clone)");
  ASSERT_EQ(told.size(), 1u) << "the player is told";
  EXPECT_EQ(Main::GetText(told[0]), "No more moves!!");
  EXPECT_LE(frames, kFramesPerSecond) << "soon after the board came to rest";

  // Every gem is a new one, falling in from above the board.
  const std::vector<Obj> after = cellObjects();
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_TRUE(after[i]);
    EXPECT_FALSE(after[i] == before[i]) << "cell " << i << " keeps its old gem";
    EXPECT_GT(after[i]->position().y, float(main->_gridHeight)) << "cell " << i;
  }
  EXPECT_TRUE(main->AnyCellMoving());
  for (int i = 0; i < 600 && main->AnyCellMoving(); ++i) {
    step();
    ++frames;
  }
  step(2);
  frames += 2;
  for (int x = 0; x < main->_gridWidth; ++x)
    for (int y = 0; y < main->_gridHeight; ++y)
      EXPECT_EQ(main->_arrayOfShapes.at(x, y)->position(), (Vec3{float(x), float(y), -1}));

  // The new board makes no run of its own and has a move.
  EXPECT_TRUE(main->FindMatch(main->_arrayOfShapes).empty()) << ToRows(main->CellKinds());
  EXPECT_TRUE(main->FindValidSwap()) << ToRows(main->CellKinds());

  // Score and level stand; the timer went on counting frames as ever, neither reset nor moved.
  EXPECT_EQ(main->_scoreTotal, score);
  EXPECT_EQ(main->level, level);
  EXPECT_EQ(main->ScoreByLevel, byLevel);
  EXPECT_EQ(main->maxProgress, maxProgress);
  EXPECT_NEAR(main->timing, timing + float(frames) * kTick, 1e-4f);
  EXPECT_TRUE(alive("Message(Clone)").size() == 1u) << "told once";
}

TEST_F(RestFixture, ABoardWithAGemToTapIsNotDeadAndTheNewsWaitsForAFreeBoard) {
  engine.prefs().setInt("HighScore", 99999);
  engine.prefs().setInt("HighLevel", 99);
  layDeadBoard();
  if (HasFatalFailure()) return;
  // A bomb to tap is a way on: nothing happens.
  place(3, 4, bomb);
  const std::vector<Obj> before = cellObjects();
  step(3 * kFramesPerSecond);
  EXPECT_TRUE(alive("Message(Clone)").empty());
  EXPECT_EQ(cellObjects(), before);

  // Without it the board is dead; an announcement on screen is let finish first, so that
  // the news is not dropped.
  place(3, 4, gems[size_t((3 + 2 * 4) % 4)]);
  main->startRoutine(main->ShowMessage(main->_Message, "Level UP"));
  const Obj corner = main->_arrayOfShapes.at(0, 0);
  step();
  int frames = 1;
  while (frames < 5 * kFramesPerSecond && main->_arrayOfShapes.at(0, 0) == corner) {
    step();
    ++frames;
  }
  EXPECT_GE(frames, 2 * kFramesPerSecond) << "not while \"Level UP\" shows";
  EXPECT_LE(frames, 3 * kFramesPerSecond);
  const auto told = alive("Message(Clone)");
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(Main::GetText(told.back()), "No more moves!!");
}

TEST_F(RestFixture, ABoardAtRestIsDrawnOnItsBeatPausedNeverAndMovingEveryFrame) {
  for (int f = 0; f < 4 * kFramesPerSecond; ++f) step();  // the start's moves end, the hint shows
  ASSERT_FALSE(hints().empty());
  const float atRest = main->idleSeconds();
  EXPECT_GT(atRest, 0.0f);
  EXPECT_LE(atRest, 1 / Main::kRestBeatSteps + 1e-4f);
  engine.idleSeconds();
  EXPECT_GT(engine.idleSeconds(), 0.0f) << "nothing else on the board keeps the window awake";

  engine.tweens().move(main->_arrayOfShapes.at(2, 2), {2, 5, 0}, 0.3f);
  EXPECT_EQ(main->idleSeconds(), 0.0f) << "a gem on its way";
  engine.tweens().clear();

  main->_swappedFirst = main->_arrayOfShapes.at(0, 0);
  EXPECT_EQ(main->idleSeconds(), 0.0f) << "a swap waiting for its check";
  main->_swappedFirst = {};

  main->isPaused = true;
  EXPECT_EQ(main->idleSeconds(), kForever) << "paused: only a tap changes anything";
}

}  // namespace
}  // namespace gt::testing
