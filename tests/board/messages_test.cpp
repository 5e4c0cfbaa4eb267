// Announcements one at a time, their fades and lifetimes, and the countdown's pop-up texts.
#include <gtest/gtest.h>

#include <cmath>

#include "common/board_fixture.h"

namespace gt::testing {
namespace {

// Plays announcements through ShowMessage, run as a routine, and pop-ups through AnimateBigSmall,
// called directly. ListOfMessages is the shared busy mark: a text enters it when shown, blocks
// later ones for about two and a half seconds, then leaves. The copies on screen outlive that
// mark, so tests tell them apart by text or remove them by hand. Both kinds of text are checked at
// points just before and just after each change, counted in frames from the moment of showing.
constexpr Color kTint{0.9f, 0.2f, 0.6f, 1.0f};  // green and blue differ, so a swap shows

class MessagesTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // Set on the template, since the copies take their y, z and colours from it.
    main->_Message->setPosition({0, 6, -4});
    main->_Message->get<TextMesh>()->color = kTint;
    start();
  }
  void stepSeconds(float s) { step(int(std::lround(s * 60.0f))); }
  void show(const std::string& text) {
    main->startRoutine(main->ShowMessage(main->_Message, text));
  }
  std::vector<Obj> alive(const std::string& name) {
    std::vector<Obj> out;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->name() == name && !o->destroyRequested()) out.push_back(o);
    return out;
  }
  // Compares with a tolerance because fades interpolate the channels.
  static void expectColor(Color c, Color want) {
    EXPECT_NEAR(c.r, want.r, 1e-4f);
    EXPECT_NEAR(c.g, want.g, 1e-4f);
    EXPECT_NEAR(c.b, want.b, 1e-4f);
    EXPECT_NEAR(c.a, want.a, 1e-4f);
  }
};

TEST_F(MessagesTest, TextGetsTheSuffixAndStandsInTheMiddleOfTheBoard) {
  struct Case {
    const char* text;
    int32_t width;
    const char* shown;
    float x;
  };
  // x is the grid width halved as an integer: 7 gives 3, not 3.5, and 1 gives 0. It replaces the
  // template's x.
  const Case cases[] = {
      {"Level UP", 7, "Level UP!!", 3},
      {"Tap Tap Tap...", 8, "Tap Tap Tap...!!", 4},
      {"Best score", 1, "Best score!!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    main->_gridWidth = c.width;
    show(c.text);
    auto copies = alive("Message(Clone)");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Main::GetText(copies[0]), c.shown);
    EXPECT_EQ(copies[0]->position(), (Vec3{c.x, 6, -4}));
    auto effects = alive("MessageEffect(Clone)");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->position(), (Vec3{c.x, 6, -4}));
    // Past the busy time, otherwise the next case's text would be dropped.
    stepSeconds(2.6f);
    // The copy and its effect would live on for several seconds and be counted in the next case.
    engine.destroy(copies[0]);
    engine.destroy(effects[0]);
    step();
  }
}

TEST_F(MessagesTest, BusyForAboutTwoAndAHalfSecondsDroppingWhatComesMeanwhile) {
  show("Superb");
  // The first routine has already entered its text by the time startRoutine returns, so even a
  // call in the same frame finds the board busy.
  show("Level UP");  // same frame: dropped
  EXPECT_EQ(main->ListOfMessages, std::vector<std::string>{"Superb"});
  EXPECT_EQ(alive("Message(Clone)").size(), 1u);

  stepSeconds(2.0f);
  show("Best score");  // 2 s later: still busy, dropped
  stepSeconds(0.4f);   // 2.4 s
  EXPECT_EQ(main->ListOfMessages, std::vector<std::string>{"Superb"});
  show("Best Level");  // dropped too
  stepSeconds(0.2f);   // 2.6 s: free again
  EXPECT_TRUE(main->ListOfMessages.empty());
  // The first copy is still alive here; a dropped text must not have left a copy of its own.
  for (const Obj& o : alive("Message(Clone)")) EXPECT_EQ(Main::GetText(o), "Superb!!");

  stepSeconds(0.4f);  // 3 s after the first: this one shows
  show("Marvelous");
  EXPECT_EQ(main->ListOfMessages, std::vector<std::string>{"Marvelous"});
  int marvelous = 0;
  // Counts by text, because the copy of "Superb" is still alive beside the new one.
  for (const Obj& o : alive("Message(Clone)")) marvelous += Main::GetText(o) == "Marvelous!!";
  EXPECT_EQ(marvelous, 1);
}

TEST_F(MessagesTest, EveryShownPartFadesInAndOutWithGreenAndBlueExchanged) {
  // A child with its own renderer fades with the root; an inactive child is left alone.
  Obj child = engine.objects().create("Glow", main->_Message);
  // Half transparent on purpose: the fade in must end at alpha 1, not at the renderer's own 0.5.
  child->add<SpriteRenderer>().color = {0.1f, 0.3f, 0.8f, 0.5f};
  Obj hidden = engine.objects().create("Hidden", main->_Message);
  hidden->add<SpriteRenderer>().color = {0.4f, 0.5f, 0.6f, 1.0f};
  hidden->setActive(false);

  show("Superb");
  Obj copy = alive("Message(Clone)").at(0);
  Obj glow = copy->findChild("Glow");
  Obj off = copy->findChild("Hidden");
  ASSERT_TRUE(glow && off);
  // Checked before any step: the fade starts from the exchanged colour at alpha 0, so green 0.2
  // and blue 0.6 read 0.6 and 0.2.
  expectColor(Main::GetColor(copy), {0.9f, 0.6f, 0.2f, 0});
  expectColor(Main::GetColor(glow), {0.1f, 0.8f, 0.3f, 0});
  expectColor(Main::GetColor(off), {0.4f, 0.5f, 0.6f, 1});

  stepSeconds(0.55f);  // faded in: the spawned colour, fully opaque
  expectColor(Main::GetColor(copy), {0.9f, 0.2f, 0.6f, 1});
  expectColor(Main::GetColor(glow), {0.1f, 0.3f, 0.8f, 1});

  stepSeconds(1.2f);  // 1.75 s: fading out
  EXPECT_GT(Main::GetColor(copy).a, 0.0f);
  EXPECT_LT(Main::GetColor(copy).a, 1.0f);
  stepSeconds(0.6f);  // 2.35 s: gone from view
  // The fade out returns to the same exchanged, transparent colour the fade in started from.
  expectColor(Main::GetColor(copy), {0.9f, 0.6f, 0.2f, 0});
  expectColor(Main::GetColor(glow), {0.1f, 0.8f, 0.3f, 0});
  expectColor(Main::GetColor(off), {0.4f, 0.5f, 0.6f, 1});
}

// Both lifetimes run from the moment of showing and go well beyond the busy time. Each is
// bracketed by a tenth of a second on either side: 6.4 and 6.6 s for the copy, 7.4 and 7.6 s for
// the effect.
TEST_F(MessagesTest, CopyGoesAfterSixAndAHalfSecondsAndTheEffectAfterSevenAndAHalf) {
  show("Outstanding");
  Obj copy = alive("Message(Clone)").at(0);
  Obj effect = alive("MessageEffect(Clone)").at(0);
  stepSeconds(6.4f);
  EXPECT_TRUE(copy);
  stepSeconds(0.2f);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(effect);
  stepSeconds(0.8f);  // 7.4 s
  EXPECT_TRUE(effect);
  stepSeconds(0.2f);
  EXPECT_FALSE(effect);
}

TEST_F(MessagesTest, MissingTemplateStillKeepsTheBoardBusyWithoutShowingAnything) {
  // An empty handle spawns no copy, yet the text is listed and cleared on the usual schedule, so
  // later announcements are not blocked for good.
  main->startRoutine(main->ShowMessage(Obj{}, "Superb"));
  EXPECT_EQ(main->ListOfMessages, std::vector<std::string>{"Superb"});
  EXPECT_TRUE(alive("Message(Clone)").empty());
  stepSeconds(2.6f);
  EXPECT_TRUE(main->ListOfMessages.empty());
}

TEST_F(MessagesTest, PopUpTextGrowsFadesAndGoesAfterFourSeconds) {
  main->_CountDown->get<TextMesh>()->color = kTint;
  main->AnimateBigSmall(main->_CountDown, {2.75f, 4.5f, -5}, "Go!");
  auto copies = alive("CountDown(Clone)");
  ASSERT_EQ(copies.size(), 1u);
  Obj copy = copies[0];
  EXPECT_EQ(Main::GetText(copy), "Go!");
  EXPECT_EQ(copy->position(), (Vec3{2.75f, 4.5f, -5}));
  EXPECT_TRUE(main->ListOfMessages.empty());  // pop-ups never make the board busy

  // Just past three seconds the text has reached its full size; the fade fills the last second
  // before it goes.
  stepSeconds(3.05f);
  EXPECT_EQ(copy->get<TextMesh>()->fontSize, 200.0f);
  stepSeconds(0.85f);  // 3.9 s: almost faded, towards (r, b, g, 0)
  ASSERT_TRUE(copy);
  expectColor(copy->get<TextMesh>()->textColor, {0.9f, 0.6f, 0.2f, 0});
  stepSeconds(0.2f);
  // 4.1 s after the call the object itself is gone, not merely invisible.
  EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace gt::testing
