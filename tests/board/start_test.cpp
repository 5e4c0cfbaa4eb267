// Board state and game start: the field table, designer-data checks, the start step, the
// countdown with and without the tutorial panel, and the idle sparkles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/records.h"
#include "common/board_fixture.h"

namespace gt::testing {
namespace {

// Checks a board from its designer data through the start step and the countdown to the idle
// sparkles. configure() prepares Main and the tutorial record, start() runs the start step, and
// stepUntil() then moves game time to the moment under test. Derived fixtures change the protected
// settings first and hand over to StartTest::configure, which copies them into Main. The remaining
// tests look at the field table, at validate() on spoiled data and at loading the real scene.
class StartTest : public BoardFixture {
 protected:
  AudioClip matchClip{"sounds/match.wav", "match", {}, nullptr};
  bool tutorialSeen = true;
  int width = 7, height = 9;

  void configure(Main& m) override {
    m._gridWidth = width;
    m._gridHeight = height;
    m.MatchSound = &matchClip;
    // Stored before the start, because the start step decides by this record whether the panel
    // waits for a press or jumps away.
    if (tutorialSeen) engine.prefs().setInt(records::kTutorial, 1);
    // Empties the list of played clips, so matchSounds() counts nothing from the setup.
    engine.audio().takePlayed();
  }
  // Templates and objects already marked for destruction can still be in the engine's list, so
  // both are filtered out; what remains is what a player would still see.
  std::vector<Obj> alive(const std::string& name) {
    std::vector<Obj> out;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->name() == name && !o->destroyRequested()) out.push_back(o);
    return out;
  }
  // The texts come in the order of the engine's object list, which the tests expect to be oldest
  // first: "3", then "2".
  std::vector<std::string> countdownTexts() {
    std::vector<std::string> out;
    for (const Obj& o : alive("CountDown(Clone)")) out.push_back(Main::GetText(o));
    return out;
  }
  // Takes the whole list of played clips, so each call counts from the previous one and clips of
  // other names are discarded too.
  int matchSounds() {
    int n = 0;
    for (const auto& clip : engine.audio().takePlayed()) n += clip == "match";
    return n;
  }
  /// Steps until game time has reached `seconds` (the frame in which it does is run).
  void stepUntil(double seconds) {
    // The frame limit ends the loop if game time stops advancing, so such a run fails on its later
    // checks instead of hanging.
    for (int i = 0; i < 100000 && engine.clock().time() < seconds; ++i) step();
  }
};

TEST_F(StartTest, CountdownWithTheTutorialSeen) {
  start();
  // The panel jumps away and "3" shows inside the start step, with its sound.
  EXPECT_EQ(main->_Tutorial->localPosition(), (Vec3{100, 0, -10}));
  EXPECT_EQ(countdownTexts(), (std::vector<std::string>{"3"}));
  EXPECT_EQ(matchSounds(), 1);
  EXPECT_TRUE(main->isPaused);
  EXPECT_TRUE(main->isCountingDown);
  ASSERT_EQ(alive("CountDown(Clone)").size(), 1u);
  // From the 7 by 9 grid: 7 / 2 in whole numbers is 3, less 0.25 gives 2.75; 9 / 2 is 4, plus 0.5
  // gives 4.5.
  EXPECT_EQ(alive("CountDown(Clone)")[0]->position(), (Vec3{2.75f, 4.5f, -5}));

  // Each later text shows once its wait has passed and not a frame before; half a frame
  // of slack on either side absorbs the rounding of frame times.
  const double half = kFrame / 2;
  // The texts are 0.7 s apart and pile up, since earlier ones are still alive when "Go!" appears.
  // The play begins 0.5 s after "Go!", at 2.6 s.
  const struct {
    double at;
    std::vector<std::string> texts;
  } marks[] = {
      {0.7, {"3", "2"}},
      {1.4, {"3", "2", "1"}},
      {2.1, {"3", "2", "1", "Go!"}},
  };
  std::vector<std::string> before{"3"};
  for (const auto& mark : marks) {
    SCOPED_TRACE(mark.at);
    stepUntil(mark.at - 2 * half);
    EXPECT_EQ(countdownTexts(), before);
    // True for the 1.4 mark alone, so the press falls between "2" and "1", and the checks that
    // follow show that "1" still comes on time.
    if (mark.at > 1.0 && mark.at < 1.5) {
      // A press during the countdown changes nothing of it.
      tapWorld(3, 4);
    }
    stepUntil(mark.at + 3 * half);
    EXPECT_EQ(countdownTexts(), mark.texts);
    // One sound for each new text. The count restarts at every mark because matchSounds() empties
    // the list.
    EXPECT_EQ(matchSounds(), 1);
    EXPECT_TRUE(main->isPaused);
    before = mark.texts;
  }
  stepUntil(2.6 - 2 * half);
  EXPECT_TRUE(main->isPaused);
  EXPECT_TRUE(main->isCountingDown);
  stepUntil(2.6 + 3 * half);
  EXPECT_FALSE(main->isPaused);
  EXPECT_FALSE(main->isCountingDown);
}

class FirstGameTest : public StartTest {
 protected:
  void configure(Main& m) override {
    // Has to come before the base call, which reads the flag and would otherwise store the record
    // as seen.
    tutorialSeen = false;
    StartTest::configure(m);
  }
};

TEST_F(FirstGameTest, TheTutorialWaitsForThePressThenTheCountdownRuns) {
  // Panel and time bar are read before the start step, so the checks below can tell what that step
  // changed.
  const Vec3 panel = main->_Tutorial->localPosition();
  const Vec3 bar = main->_Time->localScale();
  start();
  // Without a press the game must stay paused however long it waits: no countdown, no sparkles, no
  // running time and no stored record.
  stepUntil(1.5);  // long past the first sparkle call
  EXPECT_EQ(main->_Tutorial->localPosition(), panel);
  EXPECT_TRUE(countdownTexts().empty());
  EXPECT_TRUE(alive("Sparkle(Clone)").empty());
  EXPECT_EQ(main->timing, 0.0f);
  // The start step flattens the bar in x and z but keeps its height, hence the y read before the
  // start.
  EXPECT_EQ(main->_Time->localScale(), (Vec3{0, bar.y, 0}));
  EXPECT_FALSE(engine.prefs().hasKey(records::kTutorial));
  EXPECT_TRUE(main->isPaused);

  tapWorld(3, 4);
  // tapWorld() only prepares the press; the board reacts to it in the next step.
  step();  // the press: the panel starts sliding, the record is stored
  EXPECT_EQ(engine.prefs().getInt(records::kTutorial), 1);
  EXPECT_TRUE(engine.tweens().isMoving(main->_Tutorial));
  EXPECT_TRUE(countdownTexts().empty());
  step();  // one frame later the countdown begins
  EXPECT_EQ(countdownTexts(), (std::vector<std::string>{"3"}));
  // The countdown is measured from the frame that shows "3", because its start depends on the
  // press and not on the start of the scene.
  const double began = engine.clock().time();
  stepUntil(began + 2.6 + kFrame * 1.5);
  EXPECT_FALSE(main->isPaused);
  EXPECT_FALSE(main->isCountingDown);
  // The slide began one frame before the countdown and lasts 3 s, so it outlives the 2.6 s
  // countdown by about 0.4 s and must not hold up the play.
  EXPECT_LT(main->_Tutorial->localPosition().x, 100.0f) << "the 3 s slide goes on meanwhile";
  stepUntil(began + 3.0 + kFrame);
  // The slide ends at the same place to which the panel jumps when the tutorial was already seen.
  EXPECT_EQ(main->_Tutorial->localPosition(), (Vec3{100, 0, -10}));
}

TEST_F(StartTest, TheStartStepFillsTheBoardFromAbove) {
  start();
  ASSERT_EQ(main->_arrayOfShapes.width(), 7);
  ASSERT_EQ(main->_arrayOfShapes.height(), 9);
  // The placeholders of the start step are all replaced and destroyed.
  EXPECT_TRUE(alive("Empty(Clone)").empty());
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 9; ++y) {
      const Obj& o = main->_arrayOfShapes.at(x, y);
      ASSERT_TRUE(o);
      EXPECT_NE(o->name(), "Empty(Clone)");
      // The height is the same for every row: the top row of 9 is y = 8, and two above it is 10.
      // The z of 0 also marks a gem that has not landed, since resting gems stand at -1.
      EXPECT_EQ(o->position(), (Vec3{float(x), 10, 0})) << "spawned two rows above the top";
      EXPECT_TRUE(engine.tweens().isMoving(o));
    }
  EXPECT_EQ(main->maxProgress, 250.0f);
  EXPECT_EQ(Main::GetText(main->_LevelTextValue), "0");
  EXPECT_EQ(main->_Time->localScale().x, 0.0f);
  EXPECT_EQ(main->_Time->localScale().z, 0.0f);
  // The drop takes 0.4 s, which is 24 frames; the two extra frames let the tweens finish.
  step(int(0.4f * 60) + 2);
  // The drop has ended for every cell (a cascade may have started new drops since).
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 9; ++y) {
      const Obj& o = main->_arrayOfShapes.at(x, y);
      ASSERT_TRUE(o);
      // Cells refilled by a cascade are still falling or hold a placeholder, so only gems at rest
      // are compared with their cell.
      if (!engine.tweens().isMoving(o) && o->name() != "Empty(Clone)") {
        EXPECT_EQ(o->position(), (Vec3{float(x), float(y), -1}));
      }
    }
}

TEST_F(StartTest, SparklesReplaceEachOtherAndStandStillWhilePaused) {
  start();
  // 2.7 s is just after the first sparkles at 2.68 s and before the next call at 2.89 s, so the
  // list holds one set that the direct call can replace.
  stepUntil(2.7);
  ASSERT_FALSE(main->isPaused);
  // A copy of the list, because DoShapeEffect puts new objects into the field and the old ones are
  // examined afterwards.
  const std::vector<Obj> previous = main->_currentParticleEffets;
  ASSERT_EQ(previous.size(), 3u);

  // The draws, in the order column, row, angle, from a copy of the run's generator.
  Random expected = engine.random();
  main->DoShapeEffect();
  ASSERT_EQ(main->_currentParticleEffets.size(), 3u);
  for (const Obj& old : previous) EXPECT_TRUE(old->destroyRequested());
  for (const Obj& s : main->_currentParticleEffets) {
    // The upper bound is exclusive, so columns run from 0 to 6 and rows from 0 to 8.
    const int c = expected.range(0, 7);
    const int d = expected.range(0, 9);
    const float r = expected.range(0.0f, 1000.0f);
    EXPECT_EQ(s->name(), "Sparkle(Clone)");
    EXPECT_EQ(s->position(), (Vec3{float(c), float(d), -1}));
    // r / 100 is the tangent of half the angle: r = 100 gives 2 * 45 = 90 degrees, and values near
    // 1000 come close to 168.6, so the turn never reaches 180.
    EXPECT_NEAR(s->rotation().zDegrees(), 2 * std::atan(r / 100) * 180 / 3.14159265f, 1e-3f);
  }

  // While paused the call must return before it touches anything: the list keeps the same objects
  // and none of them is marked for destruction.
  main->isPaused = true;
  const std::vector<Obj> shown = main->_currentParticleEffets;
  main->DoShapeEffect();
  EXPECT_EQ(main->_currentParticleEffets, shown);
  for (const Obj& s : shown) EXPECT_FALSE(s->destroyRequested());
}

// A board size and the place where its countdown text must stand.
struct GridCase {
  int width, height;
  Vec3 countdownAt;
};

// Runs the start on boards of several sizes, so that nothing in it can depend on the 7 by 9
// default.
class StartGridTest : public StartTest, public ::testing::WithParamInterface<GridCase> {
 protected:
  void configure(Main& m) override {
    // The members are set before the base call, which copies them into Main.
    width = GetParam().width;
    height = GetParam().height;
    StartTest::configure(m);
  }
};

TEST_P(StartGridTest, CountdownAndSparklesStandOnTheBoard) {
  start();
  auto texts = alive("CountDown(Clone)");
  ASSERT_EQ(texts.size(), 1u);
  // The halves are whole-number divisions: a 2 by 3 board gives 1 - 0.25 = 0.75 and 1 + 0.5 = 1.5,
  // and a single cell gives -0.25 and 0.5.
  EXPECT_EQ(texts[0]->position(), GetParam().countdownAt);
  // Well past the first sparkles at 2.68 s, whatever the size of the board.
  stepUntil(3.5);
  ASSERT_EQ(main->_currentParticleEffets.size(), 3u);
  for (const Obj& s : main->_currentParticleEffets) {
    const Vec3 p = s->position();
    // The bounds are those of the cells, so on the 1 by 1 board all three sparkles have to share
    // cell (0, 0).
    EXPECT_GE(p.x, 0);
    EXPECT_LT(p.x, float(width));
    EXPECT_GE(p.y, 0);
    EXPECT_LT(p.y, float(height));
    EXPECT_EQ(p.z, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartGridTest,
                         ::testing::Values(GridCase{1, 1, {-0.25f, 0.5f, -5}},
                                           GridCase{7, 9, {2.75f, 4.5f, -5}},
                                           GridCase{2, 3, {0.75f, 1.5f, -5}},
                                           GridCase{4, 6, {1.75f, 3.5f, -5}}));

// Compares the registered table with a list written out by hand. A field that is added, renamed,
// moved or given another kind must be changed here as well, and scene files that use the old name
// have to follow.
TEST(MainFieldsTest, EveryFieldOfTheBoardIsInTheTableInOrder) {
  Engine engine;
  engine.log().setEcho(false);
  // Has to run before the lookup, as it is what makes the type "Main" known to this engine.
  registerGameComponents(engine);
  const ComponentType* type = engine.components().find("Main");
  ASSERT_NE(type, nullptr);
  using F = FieldType;
  // The scene files' contract: names, order and kinds.
  const std::vector<std::pair<std::string, F>> expected = {
      {"_indicator", F::Template},
      {"_currentIndicator", F::Object},
      {"_FirstObject", F::Object},
      {"_SecondObject", F::Object},
      {"_swappedFirst", F::Object},
      {"_swappedSecond", F::Object},
      {"_listOfGems", F::TemplateList},
      {"_theJokerGem", F::Template},
      {"_theJokerGemPurcentToAppear", F::Real},
      {"_theRandomizeGem", F::Template},
      {"_theRandomizePurcentToAppear", F::Real},
      {"_randomizeGemEffectWhenMatch", F::Template},
      {"_theRandomizeNumberOfGems", F::Int},
      {"RandomizeSound", F::Sound},
      {"_theChangeFateGem", F::Template},
      {"_theChangeFatePurcentToAppear", F::Real},
      {"_changeFateGemEffectWhenMatch", F::Template},
      {"ChangeFateSound", F::Sound},
      {"_theFlappyBirdGem", F::Template},
      {"_theFlappyBirdPurcentToAppear", F::Real},
      {"_theFlappyBirdStartingPosition", F::Vector},
      {"_theFlappyBirdCharacter", F::Template},
      {"_currentFlappyBirdCharacter", F::Object},
      {"_flappyBirdCharacterXVelocity", F::Int},
      {"_flappyBirdGemEffectWhenMatch", F::Template},
      {"FlappySound", F::Sound},
      {"_theResetimeGem", F::Template},
      {"_theResetimePurcentToAppear", F::Real},
      {"_theResetimeGemEffectWhenMatch", F::Template},
      {"_theResetimeAmount", F::Real},
      {"ResetTimeSound", F::Sound},
      {"_theBlackHoleGem", F::Template},
      {"_theBlackHolePurcentToAppear", F::Real},
      {"_theBlackHoleGemEffectWhenMatch", F::Template},
      {"_theBlackHoleToAnimate", F::Template},
      {"_theBlackNumberOfGemsToAspire", F::Int},
      {"BlackHoleSound", F::Sound},
      {"_theBombGem", F::Template},
      {"_theBombPurcentToAppear", F::Real},
      {"_theBombGemEffectWhenMatch", F::Template},
      {"_theBombExplosion", F::Template},
      {"_theBombNumberOfGemsToExplode", F::Int},
      {"BombermanSound", F::Sound},
      {"_theFreezeGem", F::Template},
      {"_theFreezePurcentToAppear", F::Real},
      {"_theFreezeGemEffectWhenMatch", F::Template},
      {"_theFreezeEffect", F::Template},
      {"_theFreezeTimeToStay", F::Real},
      {"_theFreezeNumberOfGems", F::Int},
      {"FreezeSound", F::Sound},
      {"_theIncreasetimeGem", F::Template},
      {"_theIncreasetimePurcentToAppear", F::Real},
      {"_theIncreasetimeGemEffectWhenMatch", F::Template},
      {"_theIncreasetimeAmount", F::Real},
      {"IncreaseTimeSound", F::Sound},
      {"_theBlindnessGem", F::Template},
      {"_theBlindnessPurcentToAppear", F::Real},
      {"_theBlindnessGemEffectWhenMatch", F::Template},
      {"_theBlindnessToAnimate", F::Template},
      {"_theBlindnessTimeToStay", F::Real},
      {"BlindnessSound", F::Sound},
      {"_Tutorial", F::Object},
      {"_emptyGameobject", F::Template},
      {"_particleEffect", F::Template},
      {"_particleEffectWhenMatch", F::Template},
      {"_particleEffectWhenMatchTheJoker", F::Template},
      {"_canTransitDiagonally", F::Bool},
      {"_scoreIncrement", F::Int},
      {"_scoreTotal", F::Int},
      {"_currentParticleEffets", F::ObjectList},
      {"MatchSound", F::Sound},
      {"JokerMatchSound", F::Sound},
      {"_gridWidth", F::Int},
      {"_gridHeight", F::Int},
      {"progress", F::Real},
      {"_timerCoef", F::Real},
      {"_Time", F::Object},
      {"_PauseButton", F::Object},
      {"isPaused", F::Bool},
      {"isEnded", F::Bool},
      {"isCountingDown", F::Bool},
      {"_thePlayingEffect", F::Enum},
      {"_ReloadButton", F::Object},
      {"_PlayButton", F::Object},
      {"_MenuButton", F::Object},
      {"_PausedBackground", F::Object},
      {"timing", F::Real},
      {"_TimeIsUp", F::Object},
      {"_Message", F::Template},
      {"_MessageEffectWhenShown", F::Template},
      {"_BestScoreReached", F::Bool},
      {"_BestLevelReached", F::Bool},
      {"_CurrentScore", F::Object},
      {"_BestScore", F::Object},
      {"_CurrentLevel", F::Object},
      {"_BestLevel", F::Object},
      {"_ScoreBoard", F::Object},
      {"_Level", F::Object},
      {"_LevelTextValue", F::Object},
      {"_CountDown", F::Template},
      {"PowerSound", F::Sound},
      {"MenuSound", F::Sound},
      {"level", F::Int},
      {"maxProgress", F::Real},
      {"ScoreByLevel", F::Real},
      {"_Amount", F::Real},
      {"LevelUpSound", F::Sound},
      {"TimeUpSound", F::Sound},
      {"BestScoreSound", F::Sound},
      {"EndSound", F::Sound},
      {"ListOfMessages", F::TextList},
      {"_hintSeconds", F::Real},
      {"_refillDeadBoard", F::Bool},
      {"_hintMarker", F::Template},
      {"_keyCursor", F::Template},
      {"_currentHint", F::Object},
      {"_currentCursor", F::Object},
  };
  // Fatal on purpose, because the loop below indexes both lists with the same i.
  ASSERT_EQ(type->fields.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(type->fields[i].name, expected[i].first) << "at " << i;
    EXPECT_EQ(type->fields[i].type, expected[i].second) << expected[i].first;
  }
  // The grid of gems is built by the start step and is not scene data, so looking it up must give
  // null.
  EXPECT_EQ(type->field("_arrayOfShapes"), nullptr);

  // Every member a table entry points at is the member of that name: writing through
  // the table shows in the field.
  Main m;
  *static_cast<int32_t*>(type->field("_gridHeight")->ref(m)) = 11;
  *static_cast<float*>(type->field("timing")->ref(m)) = 0.5f;
  // Enums are written as numbers through setEnum, so 7 must go on meaning BombermanBomb; inserting
  // a value before it in the enum would shift the meaning of stored data.
  type->field("_thePlayingEffect")->setEnum(m, 7);
  EXPECT_EQ(m._gridHeight, 11);
  EXPECT_EQ(m.timing, 0.5f);
  EXPECT_EQ(m._thePlayingEffect, thePlayingEffect::BombermanBomb);
  // Nothing has written this field, so the check pins its default: a new Main is counting down.
  EXPECT_TRUE(m.isCountingDown);

  // These operations are looked up by name, so renaming one breaks its callers without a compile
  // error. They must also take no arguments.
  for (const char* op :
       {"DoShapeEffect", "DoEmptyDown", "ShowMenu", "HideMenu", "ShowBoardScore"}) {
    ASSERT_NE(type->op(op), nullptr) << op;
    EXPECT_EQ(type->op(op)->argCount, 0u);
  }
}

// One way to spoil the designer data and the field the message must name. The quotes belong to the
// searched text, so a longer field name that merely contains this one does not match.
struct ValidateCase {
  const char* what;
  std::function<void(Main&)> breakIt;
  const char* field;
};

class ValidateTest : public BoardFixture, public ::testing::WithParamInterface<ValidateCase> {};

// The counterpart of the broken cases: untouched data gives an empty message, which is how
// validate() reports success.
TEST_F(StartTest, TheDesignerDataOfTheTestBoardPasses) {
  EXPECT_EQ(main->validate(), "");
}

TEST_P(ValidateTest, BrokenDesignerDataIsNamedByItsField) {
  // The board is never started here; validate() has to find the mistake from the fields alone.
  GetParam().breakIt(*main);
  const std::string message = main->validate();
  EXPECT_NE(message.find(GetParam().field), std::string::npos) << message;
}

// Obj is a handle, so although it is passed by value the new name lands on the shared template
// itself.
void Rename(Obj o, const char* name) {
  o->setName(name);
}

// The test board lists six gem kinds, so an appended entry has index 6 and the message must give
// that index. Names must be unique across kinds, and "Empty" is reserved for the placeholder. When
// a special gem takes the name of a listed one, the special's field is blamed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateTest,
    ::testing::Values(
        ValidateCase{"NoColumns", [](Main& m) { m._gridWidth = 0; }, "'_gridWidth'"},
        ValidateCase{"NegativeRows", [](Main& m) { m._gridHeight = -3; }, "'_gridHeight'"},
        ValidateCase{"AbsurdWidth", [](Main& m) { m._gridWidth = 1 << 30; }, "'_gridWidth'"},
        ValidateCase{"NoGemKinds", [](Main& m) { m._listOfGems.clear(); }, "'_listOfGems'"},
        ValidateCase{"MissingGemKind", [](Main& m) { m._listOfGems.push_back({}); },
                     "'_listOfGems[6]'"},
        ValidateCase{"NoPlaceholder", [](Main& m) { m._emptyGameobject = {}; },
                     "'_emptyGameobject'"},
        ValidateCase{"PlaceholderMisnamed", [](Main& m) { Rename(m._emptyGameobject, "Blank"); },
                     "'_emptyGameobject'"},
        ValidateCase{"MissingSpecial", [](Main& m) { m._theBombGem = {}; }, "'_theBombGem'"},
        ValidateCase{"SpecialNamedEmpty", [](Main& m) { Rename(m._theJokerGem, "Empty"); },
                     "'_theJokerGem'"},
        ValidateCase{"TwoKindsOfOneName", [](Main& m) { Rename(m._theFreezeGem, "GemC"); },
                     "'_theFreezeGem'"},
        ValidateCase{"GemKindTwice", [](Main& m) { m._listOfGems.push_back(m._listOfGems[0]); },
                     "'_listOfGems[6]'"}),
    [](const ::testing::TestParamInfo<ValidateCase>& info) {
      // Used as the suffix of the test name, so each case needs a unique name of letters, digits
      // or underscores.
      return std::string(info.param.what);
    });

TEST_F(StartTest, SparklesRepeatEveryFifthOfASecondOnceThePlayBegins) {
  // The repeating call comes 1 s after the start step, then every 0.21 s; the calls of
  // the countdown do nothing, so the first sparkles come with the call at 2.68 s.
  start();
  // The calls fall at 1 + 0.21 * n seconds. With n = 7 that is 2.47 s, still inside the countdown;
  // n = 8 gives 2.68 s, the first one after the play begins at 2.6 s. Here the game already runs
  // but no sparkle is due.
  stepUntil(2.68 - kFrame);
  EXPECT_FALSE(main->isPaused);
  EXPECT_TRUE(main->_currentParticleEffets.empty());
  stepUntil(2.68 + kFrame);
  ASSERT_EQ(main->_currentParticleEffets.size(), 3u);
  const std::vector<Obj> first = main->_currentParticleEffets;
  stepUntil(2.89 - kFrame);
  EXPECT_EQ(main->_currentParticleEffets, first);
  stepUntil(2.89 + kFrame);
  // The lists compare object handles, so a difference means new sparkles, even if they were to
  // land on the same cells.
  EXPECT_NE(main->_currentParticleEffets, first);
  EXPECT_EQ(main->_currentParticleEffets.size(), 3u);
}

// Loads the real scene from the source tree, so a mistake in the shipped designer data fails here
// and not first in the game.
TEST(GameSceneTest, TheGameSceneLoadsAndABrokenGridNamesFileObjectAndField) {
  Engine engine{EngineConfig{std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets", 3}};
  engine.log().setEcho(false);
  registerGameComponents(engine);
  std::string error;
  ASSERT_TRUE(engine.loadScene("Game", {}, &error)) << error;
  // Fatal, because the next line reads element 0.
  ASSERT_EQ(engine.findAll<Main>().size(), 1u);
  EXPECT_EQ(engine.findAll<Main>()[0]->validate(), "");

  // The override replaces one field of the scene while it loads. A width of 0 is refused by
  // validate(), and the load must fail with a message that leads to the scene and the field.
  EXPECT_FALSE(engine.loadScene("Game", {{"", "Main", "_gridWidth", "0"}}, &error));
  EXPECT_NE(error.find("Game"), std::string::npos) << error;
  EXPECT_NE(error.find("_gridWidth"), std::string::npos) << error;
}

}  // namespace
}  // namespace gt::testing
