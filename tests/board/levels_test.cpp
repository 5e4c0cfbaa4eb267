// Level progression: thresholds, lost overflow, the scaled chances and the level-up show.
#include <gtest/gtest.h>

#include <cmath>

#include "common/board_fixture.h"

namespace gt::testing {
namespace {

// Drives UpdateLevel directly on a started board and checks what one call leaves behind: level,
// score within the level, bar scales, power chances and the pieces of the level-up show. The
// threshold is 250 times the level plus one, and reaching it exactly is enough. State changes
// within the call, so tests read it without stepping; tweens and lifetimes need frames, which
// stepSeconds supplies. Tests that call UpdateLevel repeatedly on the same board first put back
// the state they depend on.
class LevelsTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    start();
  }
  // Rounds to whole frames at 60 a second, so 0.55 s is 33 frames.
  void stepSeconds(float s) { step(int(std::lround(s * 60.0f))); }
  // Leaves out templates and objects already marked for destruction, which can still be in the
  // object list.
  int countAlive(const std::string& name) {
    int n = 0;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->name() == name && !o->destroyRequested()) ++n;
    return n;
  }
};

TEST_F(LevelsTest, ThresholdsOfTheFirstLevels) {
  struct Case {
    int32_t startLevel;
    std::vector<int32_t> calls;  // points of successive UpdateLevel calls
    int32_t level;
    float scoreByLevel, maxProgress, barX;
    const char* text;
  };
  // maxProgress stays at the threshold just passed until the next call: after 249 and 1 it is
  // still 250, and a further call with 0 makes it 500. The bar is points over threshold and is not
  // clamped, so 800 points at level 0 draw it at 3.2.
  const Case cases[] = {
      {0, {0}, 0, 0, 250, 0, "0"},  // the start step's call
      {0, {249}, 0, 249, 250, 249.0f / 250.0f, "0"},
      {0, {249, 1}, 1, 0, 250, 1, "1"},         // bar full: level-up in the second call
      {0, {249, 1, 0}, 1, 0, 500, 0, "1"},      // the next call redraws the emptied bar
      {0, {800}, 1, 0, 250, 8.0f / 2.5f, "1"},  // a single level-up; 550 points lost
      {0, {800, 499}, 1, 499, 500, 499.0f / 500.0f, "1"},
      {1, {500}, 2, 0, 500, 1, "2"},
      {3, {999, 1}, 4, 0, 1000, 1, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "level " << c.startLevel << ", case ending at level " << c.level);
    main->level = c.startLevel;
    main->ScoreByLevel = 0;
    main->timing = 0.3f;
    main->_Level->setLocalScale({0, 0.5f, 0});
    for (int32_t points : c.calls) main->UpdateLevel(points);
    EXPECT_EQ(main->level, c.level);
    EXPECT_EQ(main->ScoreByLevel, c.scoreByLevel);
    EXPECT_EQ(main->maxProgress, c.maxProgress);
    EXPECT_NEAR(main->_Level->localScale().x, c.barX, 1e-6f);
    EXPECT_EQ(main->_Level->localScale().y, 0.5f);
    EXPECT_EQ(Main::GetText(main->_LevelTextValue), c.text);
    // A level-up restarts the timer; a call that stays on the level leaves it alone.
    EXPECT_EQ(main->timing, c.level > c.startLevel ? 0.0f : 0.3f);
    settle();
    // The cases share both bars, so a tween left from one level-up could overwrite the scale set
    // for the next case.
    engine.tweens().killAll(main->_Level);
    engine.tweens().killAll(main->_Time);
  }
}

TEST_F(LevelsTest, UpdatePowersScalesSevenChancesByTheAmountAndThreeByTheAmountPlusATenth) {
  float Main::*first[] = {&Main::_theRandomizePurcentToAppear,  &Main::_theJokerGemPurcentToAppear,
                          &Main::_theChangeFatePurcentToAppear, &Main::_theBlackHolePurcentToAppear,
                          &Main::_theFlappyBirdPurcentToAppear, &Main::_theResetimePurcentToAppear,
                          &Main::_theBombPurcentToAppear};
  float Main::*second[] = {&Main::_theFreezePurcentToAppear, &Main::_theIncreasetimePurcentToAppear,
                           &Main::_theBlindnessPurcentToAppear};
  struct Case {
    float amount;
    int levelUps;
  };
  for (const Case c : {Case{1.0f, 1}, Case{0.0f, 1}, Case{1.5f, 3}, Case{0.9f, 2}}) {
    SCOPED_TRACE(::testing::Message() << "amount " << c.amount << " x" << c.levelUps);
    float value = 2.0f;
    // The assignments chain through value: the seven get 3 to 9, the three get 10 to 12. Distinct
    // values expose a chance scaled with the wrong factor.
    for (auto m : first) (*main).*m = value += 1.0f;
    for (auto m : second) (*main).*m = value += 1.0f;
    main->_Amount = c.amount;
    for (int i = 0; i < c.levelUps; ++i) {
      main->ScoreByLevel = 0;
      main->UpdateLevel(100000);  // always a level-up, whatever the level
    }
    value = 2.0f;
    const float more = c.amount + 0.1f;
    for (auto m : first) {
      float expected = value += 1.0f;
      // Multiplies step by step, as repeated level-ups do, so the exact float comparison holds.
      // With amount 1.5 and three level-ups, 3 becomes 10.125.
      for (int i = 0; i < c.levelUps; ++i) expected *= c.amount;
      EXPECT_EQ((*main).*m, expected);
    }
    for (auto m : second) {
      float expected = value += 1.0f;
      // With amount 0 these three still keep a tenth: 10 becomes 1.
      for (int i = 0; i < c.levelUps; ++i) expected *= more;
      EXPECT_EQ((*main).*m, expected);
    }
  }
}

TEST_F(LevelsTest, LevelUpEmptiesBothBarsAndFloatsACopyOfTheNewLevel) {
  main->_Level->setLocalScale({0.5f, 0.4f, 0});
  main->_Time->setLocalScale({0.7f, 0.6f, 0});
  main->_LevelTextValue->setPosition({1, 11, -2});
  main->_LevelTextValue->get<TextMesh>()->color = {0.9f, 0.2f, 0.6f, 1.0f};
  main->UpdateLevel(250);
  ASSERT_EQ(main->level, 1);

  Obj copy = engine.find("LevelText(Clone)");
  ASSERT_TRUE(copy);
  // One unit nearer the camera than the text it was copied from.
  EXPECT_EQ(copy->position(), (Vec3{1, 11, -3}));
  EXPECT_EQ(Main::GetText(copy), "1");
  EXPECT_EQ(countAlive("Message(Clone)"), 1);
  EXPECT_EQ(Main::GetText(engine.find("Message(Clone)")), "Level UP!!");

  stepSeconds(0.55f);
  // Only x shrinks to 0; each bar keeps its own height, and z ends at -6.
  EXPECT_EQ(main->_Level->localScale(), (Vec3{0, 0.4f, -6}));
  EXPECT_EQ(main->_Time->localScale(), (Vec3{0, 0.6f, -6}));

  stepSeconds(1.5f);  // 2.05 s: the copy has grown to its full size
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get<TextMesh>()->fontSize, 150.0f);
  stepSeconds(2.0f);  // 4.05 s: faded out, green and blue exchanged
  ASSERT_TRUE(copy);
  const Color faded = copy->get<TextMesh>()->textColor;
  EXPECT_NEAR(faded.r, 0.9f, 1e-5f);
  EXPECT_NEAR(faded.g, 0.6f, 1e-5f);
  EXPECT_NEAR(faded.b, 0.2f, 1e-5f);
  EXPECT_EQ(faded.a, 0.0f);
  stepSeconds(0.85f);  // 4.9 s
  EXPECT_TRUE(copy);
  stepSeconds(0.2f);  // 5.1 s
  // The handle turns false once its object is destroyed, so the copy goes between 4.9 and 5.1 s.
  EXPECT_FALSE(copy);
}

// The level counts even though its message is dropped; nothing is queued for later.
TEST_F(LevelsTest, LevelUpWhileAnotherAnnouncementShowsAddsNoLevelUpMessage) {
  main->startRoutine(main->ShowMessage(main->_Message, "Superb"));
  main->UpdateLevel(300);
  EXPECT_EQ(main->level, 1);
  EXPECT_EQ(countAlive("Message(Clone)"), 1);
  EXPECT_EQ(Main::GetText(engine.find("Message(Clone)")), "Superb!!");
  EXPECT_EQ(main->ListOfMessages, std::vector<std::string>{"Superb"});
}

}  // namespace
}  // namespace gt::testing
