// Going to the background pauses a running game as the pause button does; coming back
// leaves it paused until the player resumes.
#include <gtest/gtest.h>

#include "common/board_fixture.h"

namespace gt::testing {
namespace {

// Drives whole frames of a running board and checks when a trip to the background turns into a
// pause. The helpers only set pending input or queue a tap, so nothing happens until the next
// step. A pause shows in two stages: isPaused flips first, and the time scale reaches zero once
// the menu has come in, hence the settling between checks.
class BackgroundPauseTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    engine.prefs().setInt("Tutorial", 1);
    startAndPlay();
    // A fatal assertion inside startAndPlay returns only from that helper, so the failure must be
    // checked here before stepping on.
    if (HasFatalFailure()) return;
    settle();
  }
  void away() { engine.input().pending().background = true; }
  void back() { engine.input().pending().foreground = true; }
  void tapObject(Obj o) { tapWorld(o->position().x, o->position().y); }
  bool menuMoving() {
    return engine.tweens().isMoving(main->_PlayButton) ||
           engine.tweens().isMoving(main->_MenuButton);
  }
  // Until the menu's moves have ended and the routine that waited on them has run.
  void settleMenu() {
    // The cap of 120 frames keeps a menu that never rests from hanging the test.
    for (int i = 0; i < 120 && menuMoving(); ++i) step();
    step();
  }
};

TEST_F(BackgroundPauseTest, LeavingPausesLikeThePauseButtonAndComingBackStaysPaused) {
  const float before = main->timing;
  away();
  step();
  EXPECT_TRUE(main->isPaused) << "paused in the frame the app went away";
  settleMenu();
  EXPECT_EQ(engine.clock().timeScale(), 0.0f);
  EXPECT_NEAR(main->_PlayButton->position().y, 3.5f, 1e-5f) << "the pause menu is in";
  const float held = main->timing;
  // Forty frames at 1/60 s allow about 0.67 s of play while the menu moves.
  EXPECT_LT(held - before, 1.0f / 60.0f * 40) << "the clock stops as the menu comes in";
  step(300);  // five seconds away
  EXPECT_EQ(main->timing, held);

  back();
  step(120);
  EXPECT_TRUE(main->isPaused) << "coming back does not resume";
  EXPECT_EQ(main->timing, held);

  tapObject(main->_PlayButton);
  step();
  EXPECT_FALSE(main->isPaused);
  // The frame that takes a button tap ends before the timer, so the clock is compared one frame
  // later.
  step();
  EXPECT_GT(main->timing, held) << "the player's resume starts the clock again";
}

TEST_F(BackgroundPauseTest, LeavingWhilePausedOrAfterTheEndChangesNothing) {
  tapObject(main->_PauseButton);
  step();
  settleMenu();
  ASSERT_TRUE(main->isPaused);
  away();
  step(30);
  EXPECT_TRUE(main->isPaused);
  EXPECT_FALSE(menuMoving()) << "no second opening";
  tapObject(main->_PlayButton);
  step();
  EXPECT_FALSE(main->isPaused) << "the play button still resumes at once";

  // The play button's height is later compared exactly, so the closing menu must be at rest before
  // it is read.
  settleMenu();
  main->_timerCoef = 1.0f;
  main->timing = 1.0f;
  step();
  ASSERT_TRUE(main->isEnded);
  const float playY = main->_PlayButton->position().y;
  away();
  step(60);
  EXPECT_EQ(main->_PlayButton->position().y, playY) << "a finished game has no pause menu";
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
}

TEST_F(BackgroundPauseTest, LeavingWhileTheMenuClosesPausesOnceItHasClosed) {
  tapObject(main->_PauseButton);
  step();
  settleMenu();
  tapObject(main->_PlayButton);
  step();
  ASSERT_FALSE(main->isPaused);
  ASSERT_TRUE(menuMoving());
  away();  // the pause button would be ignored now: the menu is moving
  step();
  EXPECT_FALSE(main->isPaused);
  // The request made during the closing has to outlast these frames and take effect without
  // another one.
  settleMenu();
  step();
  EXPECT_TRUE(main->isPaused) << "paused as soon as the button could";
  settleMenu();
  EXPECT_EQ(engine.clock().timeScale(), 0.0f);
}

TEST_F(BackgroundPauseTest, BackBeforeThePauseCouldHappenLeavesTheGameRunning) {
  tapObject(main->_PauseButton);
  step();
  settleMenu();
  tapObject(main->_PlayButton);
  step();
  away();
  step();
  back();  // back while the menu was still leaving
  step();
  settleMenu();
  // Extra frames give a cancelled pause time to show up if it were still waiting.
  step(10);
  EXPECT_FALSE(main->isPaused);
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
}

}  // namespace
}  // namespace gt::testing
