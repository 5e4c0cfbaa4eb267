// The game timer: ticks, the time bar, the length of a game and the single time-up.
#include <gtest/gtest.h>

#include <memory>

#include "board/records.h"
#include "common/board_fixture.h"

namespace gt::testing {
namespace {

class TimerTest : public BoardFixture {
 protected:
  AudioClip timeUp{"sounds/timeup.wav", "timeup", {}, nullptr};
  RecordingAudioDevice* audio = nullptr;

  void SetUp() override {
    BoardFixture::SetUp();
    audio = recordSound();
    main->TimeUpSound = &timeUp;
    start();
  }
  int plays(const std::string& clip) const {
    int n = 0;
    for (const auto& c : audio->calls) n += c.kind == SoundCall::Kind::Play && c.clip == clip;
    return n;
  }
};

TEST_F(TimerTest, TickAdvancesTimingAndProgressInSinglePrecision) {
  main->timing = 0;
  main->_timerCoef = 0.37f;
  main->TimerStep();
  EXPECT_EQ(main->timing, 0.001f);
  EXPECT_EQ(main->progress, 0.001f * 0.37f);
  for (int i = 0; i < 9; ++i) main->TimerStep();
  float expected = 0.001f;
  for (int i = 0; i < 9; ++i) expected += 0.001f;
  EXPECT_EQ(main->timing, expected);
  EXPECT_EQ(main->progress, expected * 0.37f);
}

TEST_F(TimerTest, BarShowsClampedProgressKeepsItsHeightAndFlattensDepth) {
  struct Case {
    float timing, coef, barX;
    bool ended;
  };
  const Case cases[] = {
      {-0.5f, 1.0f, 0.0f, false},          // after a reset-time power: empty, never ends
      {0.0f, 0.5f, 0.001f * 0.5f, false},  // the first tick of a game
      {0.499f, 1.0f, 0.5f, false},
      {0.0f, 1000.0f, 1.0f, true},  // progress exactly 1: the game ends
      {1.7f, 1.0f, 1.0f, true},     // overrun after an increase-time power
      {5.0f, 0.0f, 0.0f, false},    // no time limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "timing " << c.timing << " coef " << c.coef);
    main->isEnded = false;
    main->isPaused = false;
    main->timing = c.timing;
    main->_timerCoef = c.coef;
    main->_Time->setLocalScale({0.3f, 0.25f, 2.0f});
    main->TimerStep();
    const Vec3 s = main->_Time->localScale();
    EXPECT_NEAR(s.x, c.barX, 1e-6f);
    EXPECT_EQ(s.y, 0.25f);
    EXPECT_EQ(s.z, 0.0f);
    EXPECT_EQ(main->isEnded, c.ended);
    EXPECT_EQ(main->isPaused, c.ended);
    if (c.coef == 1000.0f) {
      EXPECT_EQ(main->progress, 1.0f);
    }
  }
}

TEST_F(TimerTest, GameLastsUntilTheSingleFloatSumReachesOne) {
  for (float coef : {1.0f, 0.5f, 3.0f}) {
    SCOPED_TRACE(coef);
    main->timing = 0;
    main->isEnded = false;
    main->isPaused = false;
    main->_timerCoef = coef;
    // The first n for which n float additions of 0.001, times coef, reach 1.
    int n = 0;
    for (float sum = 0; !(sum * coef >= 1.0f);) {
      sum += 0.001f;
      ++n;
    }
    for (int i = 1; i < n; ++i) main->TimerStep();
    EXPECT_FALSE(main->isEnded) << "ended early, before tick " << n;
    main->TimerStep();
    EXPECT_TRUE(main->isEnded) << "not ended at tick " << n;
  }
}

TEST_F(TimerTest, TimeUpHappensOnceAndBringsTheBannerIn) {
  main->_timerCoef = 1.0f;
  main->timing = 0.9995f;
  const Vec3 banner = main->_TimeIsUp->position();
  main->TimerStep();
  ASSERT_TRUE(main->isEnded);
  EXPECT_TRUE(main->isPaused);
  EXPECT_EQ(plays("timeup"), 1);
  EXPECT_EQ(engine.tweens().transformTweens(main->_TimeIsUp), 1);

  // Even if the game were stepped again with progress still at 1 or more, nothing new starts.
  main->isPaused = false;
  for (int i = 0; i < 5; ++i) main->TimerStep();
  EXPECT_EQ(plays("timeup"), 1);
  EXPECT_EQ(engine.tweens().transformTweens(main->_TimeIsUp), 1);
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  main->isPaused = true;

  step(31);  // 0.5 s of OutQuart and one frame more
  const Vec3 at = main->_TimeIsUp->position();
  EXPECT_FALSE(engine.tweens().isMoving(main->_TimeIsUp));
  EXPECT_EQ(at.x, banner.x);
  EXPECT_NEAR(at.y, -0.85f, 1e-5f);
  EXPECT_NEAR(at.z, -6.0f, 1e-5f);
}

TEST_F(TimerTest, TimeUpStopsTheBoardSoundBeforeTheTimeUpSound) {
  main->_timerCoef = 1.0f;
  main->timing = 1.0f;
  audio->calls.clear();
  main->TimerStep();
  ASSERT_GE(audio->calls.size(), 2u);
  EXPECT_EQ(audio->calls[0].kind, SoundCall::Kind::Stop);
  EXPECT_EQ(audio->calls[1].kind, SoundCall::Kind::Play);
  EXPECT_EQ(audio->calls[1].clip, "timeup");
}

}  // namespace
}  // namespace gt::testing

namespace gt::testing {
namespace {

class TimerCountdownTest : public BoardFixture {};

TEST_F(TimerCountdownTest, CountdownKeepsTheBarEmptyAndTheFirstTickComesAfterGo) {
  engine.prefs().setInt(records::kTutorial, 1);
  start();
  fillWithoutMatches();
  int frames = 0;
  for (; frames < 600 && main->isCountingDown; ++frames) {
    EXPECT_EQ(main->timing, 0.0f);
    EXPECT_EQ(main->_Time->localScale().x, 0.0f);
    step();
  }
  ASSERT_FALSE(main->isCountingDown);
  EXPECT_NEAR(frames / 60.0f, 2.6f, 0.05f);
  EXPECT_EQ(main->timing, 0.0f);
  step();
  EXPECT_EQ(main->timing, 0.001f);
  EXPECT_EQ(main->progress, 0.001f * main->_timerCoef);
  EXPECT_EQ(main->_Time->localScale().x, 0.001f * main->_timerCoef);
}

// The timer inside the real frame step, on a board without matches after the countdown.
class TimerInFrameStepTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    engine.prefs().setInt(records::kTutorial, 1);
    startAndPlay();
    if (HasFatalFailure()) return;
    settle();
    main->timing = 0;
  }
  /// How far one frame, with whatever was injected before it, moved the timer.
  float tickOf() {
    const float before = main->timing;
    step();
    return main->timing - before;
  }
};

TEST_F(TimerInFrameStepTest, WhichFramesTick) {
  EXPECT_EQ(tickOf(), 0.001f) << "a frame without a tap";
  tapWorld(3, -2.6f);
  EXPECT_NEAR(tickOf(), 0.001f, 1e-7f) << "a tap on empty space";
  tapWorld(main->_PlayButton->position().x, main->_PlayButton->position().y);
  EXPECT_EQ(tickOf(), 0.0f) << "a tap on a button ends the frame step";
  tapWorld(main->_Time->position().x, main->_Time->position().y);
  EXPECT_EQ(tickOf(), 0.0f) << "a tap on an object that is no cell";
  engine.destroy(main->_arrayOfShapes.at(2, 2));
  main->_arrayOfShapes.at(2, 2) = engine.spawn(empty, {2, 2, -1}, Quat{});
  step();
  tapWorld(2, 2);
  EXPECT_EQ(tickOf(), 0.0f) << "a tap on an empty placeholder";
  settle();

  // A swapping or falling cell holds the match check back, not the timer.
  Obj cell = main->_arrayOfShapes.at(0, 0);
  engine.tweens().moveLocal(cell, cell->localPosition(), 1.0f);
  EXPECT_NEAR(tickOf(), 0.001f, 1e-7f) << "a frame while a cell moves";
  tapWorld(4, 4);
  EXPECT_EQ(tickOf(), 0.0f) << "a tap on a cell while a cell moves";
  settle();

  main->isPaused = true;
  EXPECT_EQ(tickOf(), 0.0f) << "paused";
}

TEST_F(TimerInFrameStepTest, TimeUpFrameStillRunsTheBookkeepingAndALevelUpKeepsItEnded) {
  main->_timerCoef = 1.0f;
  main->timing = 0.9995f;
  main->ScoreByLevel = 249;
  main->_scoreTotal = 5;
  main->UpdateLevel(0);
  main->ScoreByLevel = 250;  // the frame's level update levels up
  step();
  EXPECT_TRUE(main->isEnded);
  EXPECT_TRUE(main->isPaused);
  EXPECT_EQ(main->level, 1);
  EXPECT_EQ(main->timing, 0.0f);
  EXPECT_EQ(Main::GetText(board), "5");
  for (int i = 0; i < 120; ++i) step();
  EXPECT_TRUE(main->isEnded);
  EXPECT_EQ(main->timing, 0.0f);  // the timer stands for good
}

}  // namespace
}  // namespace gt::testing
