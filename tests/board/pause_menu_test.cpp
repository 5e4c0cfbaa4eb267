// The pause menu: game state, time scale, held tweens and sound, the menu moves, and a
// close in the very frame in which the opening ends.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "board/records.h"
#include "common/board_fixture.h"

namespace gt::testing {
namespace {

class PauseMenuTest : public BoardFixture {
 protected:
  RecordingAudioDevice* audio = nullptr;
  Obj walker;  // something that moves while the menu opens: a gem sliding along

  void SetUp() override {
    BoardFixture::SetUp();
    audio = recordSound();
    start();
    fillWithoutMatches();  // once the menu closes, the board's own frame steps score nothing
    walker = engine.spawn(gems[0], {0, 20, -1}, Quat{});
    engine.tweens().move(walker, {10, 20, -1}, 1.0f, Ease::OutQuart);
    step(15);  // a quarter of the way
  }
  void stepSeconds(float s) { step(int(std::lround(s * 60.0f))); }
  void open() { main->startRoutine(main->ShowMenu()); }
  void close() { main->startRoutine(main->HideMenu()); }
  int calls(SoundCall::Kind kind) const {
    int n = 0;
    for (const auto& c : audio->calls) n += c.kind == kind;
    return n;
  }
  bool menuMoving() {
    return engine.tweens().isMoving(main->_PlayButton) ||
           engine.tweens().isMoving(main->_MenuButton);
  }
};

TEST_F(PauseMenuTest, OpeningStopsTheGameAtOnceAndTimeOnlyWhenTheMenuIsIn) {
  const float x = walker->position().x;
  open();
  EXPECT_TRUE(main->isPaused);
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_EQ(calls(SoundCall::Kind::Pause), 1);

  stepSeconds(0.5f);  // opening: the menu moves, the held gem does not
  EXPECT_EQ(walker->position().x, x);
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_TRUE(menuMoving());

  stepSeconds(0.15f);  // the menu button's 0.6 s move has ended and the opening resumed
  EXPECT_FALSE(menuMoving());
  EXPECT_EQ(engine.clock().timeScale(), 0.0f);
  stepSeconds(5.0f);  // open: nothing runs on game time
  EXPECT_EQ(walker->position().x, x);
  EXPECT_TRUE(main->isPaused);
}

TEST_F(PauseMenuTest, MenuObjectsMoveInAndOutKeepingTheirX) {
  struct Place {
    Obj Main::*object;
    float x, openY, openZ, closedZ;
  };
  const Place places[] = {
      {&Main::_PausedBackground, 3, 4.0f, -5, -5},
      {&Main::_PlayButton, 1, 3.5f, -6, -6},
      {&Main::_ReloadButton, 3, 3.5f, -6, -6},
      {&Main::_MenuButton, 5, 3.5f, -6, -6},
  };
  open();
  stepSeconds(0.7f);
  for (const Place& p : places) {
    SCOPED_TRACE((*main.*p.object)->name());
    EXPECT_FALSE(engine.tweens().isMoving(*main.*p.object));
    const Vec3 at = (*main.*p.object)->position();
    EXPECT_EQ(at.x, p.x);
    EXPECT_NEAR(at.y, p.openY, 1e-5f);
    EXPECT_NEAR(at.z, p.openZ, 1e-5f);
  }
  close();
  stepSeconds(0.25f);  // the menu button is out first; the play button keeps the menu busy
  EXPECT_FALSE(engine.tweens().isMoving(main->_MenuButton));
  EXPECT_TRUE(engine.tweens().isMoving(main->_PlayButton));
  stepSeconds(0.45f);
  for (const Place& p : places) {
    SCOPED_TRACE((*main.*p.object)->name());
    const Vec3 at = (*main.*p.object)->position();
    EXPECT_EQ(at.x, p.x);
    EXPECT_NEAR(at.y, 16.0f, 1e-5f);
    EXPECT_NEAR(at.z, p.closedZ, 1e-5f);
  }
}

TEST_F(PauseMenuTest, ClosingRestoresTimeTweensAndSoundAndHeldWorkGoesOn) {
  const float x = walker->position().x;
  main->startRoutine(main->ShowMessage(main->_Message, "Superb"));
  open();
  stepSeconds(10.0f);
  EXPECT_EQ(walker->position().x, x);
  EXPECT_EQ(main->ListOfMessages, std::vector<std::string>{"Superb"});  // its waits are held

  close();
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_FALSE(main->isPaused);
  EXPECT_EQ(calls(SoundCall::Kind::Resume), 1);
  step();
  EXPECT_GT(walker->position().x, x);  // from where it stood
  stepSeconds(1.0f);
  EXPECT_NEAR(walker->position().x, 10.0f, 1e-5f);
  stepSeconds(2.6f);
  EXPECT_TRUE(main->ListOfMessages.empty());
}

TEST_F(PauseMenuTest, OpeningAndClosingRepeat) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    open();
    stepSeconds(0.7f);
    EXPECT_EQ(engine.clock().timeScale(), 0.0f);
    close();
    stepSeconds(0.5f);
    EXPECT_EQ(engine.clock().timeScale(), 1.0f);
    EXPECT_FALSE(main->isPaused);
  }
  EXPECT_EQ(calls(SoundCall::Kind::Pause), 3);
  EXPECT_EQ(calls(SoundCall::Kind::Resume), 3);
}

// The frame in which the opening's last move completes is followed by a frame whose frame
// step may already allow a close, before the opening resumes in that same frame.
class PauseMenuCompletionFrameTest : public PauseMenuTest {
 protected:
  /// Steps until the frame in which the menu button's opening move completes.
  void stepToCompletionFrame() {
    for (int i = 0; i < 120 && menuMoving(); ++i) step();
    ASSERT_FALSE(menuMoving());
    ASSERT_EQ(engine.clock().timeScale(), 1.0f) << "the opening resumed already";
  }
};

TEST_F(PauseMenuCompletionFrameTest, CloseThenIsNotUndoneByTheOpening) {
  open();
  stepToCompletionFrame();
  close();  // as the frame step of the next frame would start it
  step();   // the opening resumes in this frame
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_FALSE(main->isPaused);
  stepSeconds(1.0f);
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_NEAR(main->_MenuButton->position().y, 16.0f, 1e-5f);
  EXPECT_NEAR(walker->position().x, 10.0f, 1e-5f);
}

TEST_F(PauseMenuCompletionFrameTest, ReloadThenIsNotFollowedByStoppedTime) {
  open();
  stepToCompletionFrame();
  // What the reload button does before it asks for the scene again.
  engine.clock().setTimeScale(1.0f);
  main->isPaused = false;
  engine.tweens().playAll();
  step();
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
}

TEST_F(PauseMenuCompletionFrameTest, ReopeningAfterTheCloseStillStopsTime) {
  open();
  stepToCompletionFrame();
  close();
  step();
  stepSeconds(0.5f);
  open();
  stepSeconds(0.7f);
  EXPECT_EQ(engine.clock().timeScale(), 0.0f);
  EXPECT_TRUE(main->isPaused);
}

}  // namespace
}  // namespace gt::testing

namespace gt::testing {
namespace {

// The menu through the pause and play buttons of a running game.
class PauseMenuTapTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    engine.prefs().setInt(records::kTutorial, 1);
    startAndPlay();
    if (HasFatalFailure()) return;
    settle();
  }
  void tapObject(Obj o) { tapWorld(o->position().x, o->position().y); }
  bool menuMoving() {
    return engine.tweens().isMoving(main->_PlayButton) ||
           engine.tweens().isMoving(main->_MenuButton);
  }
};

TEST_F(PauseMenuTapTest, TimerStopsInTheFrameOfTheTapAndCellTapsDoNothingWhileOpen) {
  tapObject(main->_PauseButton);
  step();
  ASSERT_TRUE(main->isPaused);
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  const float held = main->timing;
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(engine.clock().timeScale(), 0.0f);
  EXPECT_EQ(main->timing, held);
  tapWorld(3, 3);
  step();
  EXPECT_FALSE(main->_FirstObject);
  EXPECT_EQ(main->timing, held);

  tapObject(main->_PlayButton);
  step();
  EXPECT_FALSE(main->isPaused);
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  step();
  EXPECT_GT(main->timing, held);
}

TEST_F(PauseMenuTapTest, PauseButtonTappedInTheFrameAfterTheOpeningEndsClosesForGood) {
  tapObject(main->_PauseButton);
  step();
  ASSERT_TRUE(main->isPaused);
  for (int i = 0; i < 120 && menuMoving(); ++i) step();
  ASSERT_FALSE(menuMoving());
  ASSERT_EQ(engine.clock().timeScale(), 1.0f) << "the opening resumed already";
  tapObject(main->_PauseButton);
  step();  // the close starts in the frame step, the opening resumes after it
  EXPECT_FALSE(main->isPaused);
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_NEAR(main->_PlayButton->position().y, 16.0f, 1e-5f);
}

TEST_F(PauseMenuTapTest, LeavingTheAppOpensTheMenuAtOnceAsThePauseButtonDoes) {
  const float held = main->timing;
  engine.appHidden();  // between frames: a hidden tab may get none until it comes back
  EXPECT_TRUE(main->isPaused);
  EXPECT_TRUE(menuMoving());
  EXPECT_EQ(main->_PauseButton->localScale().x, 1.1f);  // pressed, as by a tap
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(engine.clock().timeScale(), 0.0f);
  EXPECT_NEAR(main->_PlayButton->position().y, 3.5f, 1e-5f);
  EXPECT_EQ(main->timing, held);

  tapObject(main->_PlayButton);  // coming back, the player closes the menu
  step();
  EXPECT_FALSE(main->isPaused);
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_GT(main->timing, held);
}

// Where the pause button would do nothing, leaving the app does nothing at once.
enum class NotRunning { MenuOpen, MenuOnItsWayOut, TimeUp };

class LeavingTheAppTest : public PauseMenuTapTest,
                          public ::testing::WithParamInterface<NotRunning> {};

TEST_P(LeavingTheAppTest, LeavesAGameThatDoesNotRunAsItIs) {
  tapObject(main->_PauseButton);
  for (int i = 0; i < 60; ++i) step();
  switch (GetParam()) {
    case NotRunning::MenuOpen:
      break;
    case NotRunning::MenuOnItsWayOut:
      tapObject(main->_PlayButton);
      step(5);
      break;
    case NotRunning::TimeUp:
      tapObject(main->_PlayButton);
      for (int i = 0; i < 60; ++i) step();
      main->_timerCoef = 1.0f;
      main->timing = 1.0f;
      for (int i = 0; i < 180; ++i) step();
      ASSERT_TRUE(main->isEnded);
      break;
  }
  const bool paused = main->isPaused;
  engine.appHidden();
  EXPECT_EQ(main->isPaused, paused);
  for (int i = 0; i < 60; ++i) step();
  for (int i = 0; i < 240 && menuMoving(); ++i) step();
  // The open menu stayed; one on its way out came back in once out, as the pause button
  // would have then; after the time is up nothing moved.
  const bool ended = GetParam() == NotRunning::TimeUp;
  EXPECT_EQ(engine.clock().timeScale(), ended ? 1.0f : 0.0f);
  EXPECT_TRUE(main->isPaused);
  EXPECT_NEAR(main->_PlayButton->position().y, ended ? 16.0f : 3.5f, 1e-5f);
}

std::string StateName(const ::testing::TestParamInfo<NotRunning>& info) {
  switch (info.param) {
    case NotRunning::MenuOpen:
      return "MenuOpen";
    case NotRunning::MenuOnItsWayOut:
      return "MenuOnItsWayOut";
    case NotRunning::TimeUp:
      return "TimeUp";
  }
  return "?";
}

INSTANTIATE_TEST_SUITE_P(States, LeavingTheAppTest,
                         ::testing::Values(NotRunning::MenuOpen, NotRunning::MenuOnItsWayOut,
                                           NotRunning::TimeUp),
                         StateName);

TEST_F(PauseMenuTapTest, MenuCannotOpenAfterTimeUp) {
  main->_timerCoef = 1.0f;
  main->timing = 1.0f;
  step();
  ASSERT_TRUE(main->isEnded);
  for (int i = 0; i < 180; ++i) step();
  tapObject(main->_PauseButton);
  for (int i = 0; i < 60; ++i) step();
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
  EXPECT_FALSE(engine.tweens().isMoving(main->_PausedBackground));
  EXPECT_NEAR(main->_PausedBackground->position().y, 16.0f, 1e-5f);
}

}  // namespace
}  // namespace gt::testing
