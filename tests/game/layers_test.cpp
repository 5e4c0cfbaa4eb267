// What the player sees in front of what on the shipped game scene when several things
// show at once: an announcement, the pause menu, the time-up banner and the score board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/game_scene.h"

namespace gt::testing {
namespace {

/// The depth of every sprite and text of a live object named `name` and its children.
std::vector<float> depths(Engine& engine, const std::string& name) {
  std::vector<float> out;
  for (const Obj& o : engine.objects().all()) {
    if (o->isTemplate() || o->name() != name) continue;
    for (Renderer* r : o->getInHierarchy<Renderer>(true))
      out.push_back(r->gameObject().position().z);
  }
  return out;
}

// A praise that pops up just before the pause button, or a record announced in the frame
// of time-up, must not cover the pause menu or the score board (lower z is nearer), yet
// stays in front of the board, the effects on it, the veil and the flappy bird. The pause
// menu also hides the countdown texts.
TEST_F(GameScene, AnnouncementsShowOverTheBoardButBehindMenusAndTheScoreBoard) {
  load();
  step(200);
  main->startRoutine(main->ShowMessage(main->_Message, "Superb"));
  main->startRoutine(main->ShowMenu());
  main->startRoutine(main->ShowBlindness(Vec3{3, 4, -1}));
  main->CreateAFlappyBird(main->_theFlappyBirdStartingPosition);
  step(20);
  const std::vector<float> message = depths(engine, "Message(Clone)");
  const std::vector<float> sparks = depths(engine, "MessageEffect(Clone)");
  ASSERT_FALSE(message.empty()) << "no announcement on screen";
  std::vector<float> announcement = message;
  announcement.insert(announcement.end(), sparks.begin(), sparks.end());

  struct Layer {
    const char* name;
    bool inFront;  // of the announcement
  } layers[] = {{"PausePanel", true},   {"PlayButton", true},         {"MenuButton", true},
                {"ReloadButton", true}, {"TimeUpBanner", true},       {"ScoreBoard", true},
                {"Veil(Clone)", false}, {"FlappyBird(Clone)", false}, {"GemRed(Clone)", false},
                {"HudTop", false}};
  for (const Layer& l : layers) {
    const std::vector<float> zs = depths(engine, l.name);
    ASSERT_FALSE(zs.empty()) << "nothing named " << l.name;
    for (float z : zs)
      for (float a : announcement) {
        if (l.inFront)
          EXPECT_LT(z, a) << l.name << " at z " << z << " is hidden by the announcement at z " << a;
        else
          EXPECT_GT(z, a) << l.name << " at z " << z << " covers the announcement at z " << a;
      }
  }

  // "Go!" still fades out when play begins; a pause right then must hide it.
  const std::vector<float> countdown = depths(engine, "CountDown(Clone)");
  ASSERT_FALSE(countdown.empty()) << "the last countdown text has gone already";
  for (float z : depths(engine, "PausePanel"))
    for (float c : countdown)
      EXPECT_LT(z, c) << "the pause menu at z " << z << " is crossed by a countdown text at z "
                      << c;
}

}  // namespace
}  // namespace gt::testing
