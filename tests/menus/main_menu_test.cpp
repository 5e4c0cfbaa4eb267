#include "menus/main_menu.h"

#include "board/records.h"
#include "menu_fixture.h"

namespace gt {
namespace {

// A main menu laid out like the real one: the logo above, the play button below, the
// two record texts, and a sound source on the menu's own object.
class MainMenuTest : public testing::MenuFixture {
 protected:
  Obj menuObject, logo, play, best, level;
  MainMenu* menu = nullptr;

  void build() {
    logo = solid("Logo", {0, 2, 0});
    play = solid("PlayButton", {0, -2, 0});
    best = text("BestScoreValue");
    level = text("BestLevelValue");
    menuObject = engine.objects().create("Menu");
    menuObject->add<SoundSource>();
    menu = &menuObject->add<MainMenu>();
    menu->_Logo = logo;
    menu->_PlayButton = play;
    menu->_BestScore = best;
    menu->_BestLevel = level;
    menu->MenuSound = engine.assets().clip("sounds/menu.wav");
    ASSERT_NE(menu->MenuSound, nullptr);
  }
  std::string shown(Obj o) const { return o->get<TextMesh>()->text; }
};

TEST_F(MainMenuTest, ShowsTheStoredRecordsOnceStarted) {
  struct Case {
    bool stored;
    int32_t score, level;
    const char *scoreText, *levelText;
  } cases[] = {
      {false, 0, 0, "0", "0"},  // a key never written reads 0
      {true, 4815, 12, "4815", "12"},
      {true, -30, 0, "-30", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scoreText);
    engine.objects().clear();
    engine.setPrefs(std::make_unique<Prefs>());
    if (c.stored) {
      engine.prefs().setInt(records::kHighScore, c.score);
      engine.prefs().setInt(records::kHighLevel, c.level);
    }
    build();
    EXPECT_EQ(shown(best), "?");  // nothing before the start step
    step();
    EXPECT_EQ(shown(best), c.scoreText);
    EXPECT_EQ(shown(level), c.levelText);
  }
}

TEST_F(MainMenuTest, LoadingTheMenuResetsAStoppedClock) {
  // A game left through its pause menu arrives with the clock stopped.
  engine.clock().setTimeScale(0);
  build();
  step();
  EXPECT_EQ(engine.clock().timeScale(), 1);
  step(30);
  EXPECT_NE(logo->localScale(), (Vec3{1, 1, 1})) << "the logo pulse must run on the reset clock";
}

TEST_F(MainMenuTest, OnlyAnObjectNamedLikeThePlayButtonStartsTheGame) {
  struct Case {
    const char* what;
    Vec3 at;
    bool starts;
  } cases[] = {
      {"empty space", {3, 0, 0}, false},      {"the logo", {0, 2, 0}, false},
      {"another button", {-3, -2, 0}, false}, {"a second object named PlayButton", {3, 3, 0}, true},
      {"the play button", {0, -2, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.objects().clear();
    build();
    solid("SettingsButton", {-3, -2, 0});
    Obj twin = solid("PlayButton", {3, 3, 0});
    step();
    engine.audio().takePlayed();
    const std::string before = engine.sceneName();
    engine.clock().setTimeScale(0.5f);
    tapWorld(c.at);
    step();
    Obj hit = engine.physics().pointQuery(c.at.xy());
    EXPECT_EQ(engine.audio().takePlayed(),
              c.starts ? std::vector<std::string>{"menu"} : std::vector<std::string>{});
    EXPECT_EQ(engine.clock().timeScale(), c.starts ? 1.0f : 0.5f);
    if (c.starts) {
      // The tapped object shrinks in the frame of the tap, then the game replaces the menu.
      EXPECT_EQ(hit->localScale(), (Vec3{0.7f, 0.7f, 0}));
      EXPECT_EQ(engine.sceneName(), before);
      EXPECT_TRUE(play);
      step();
      EXPECT_EQ(engine.sceneName(), "Game");
      EXPECT_FALSE(play);
    } else {
      EXPECT_EQ(play->localScale(), (Vec3{1, 1, 1}));
      EXPECT_EQ(twin->localScale(), (Vec3{1, 1, 1}));
      step();
      EXPECT_EQ(engine.sceneName(), before);
      EXPECT_TRUE(play);
    }
  }
}

TEST_F(MainMenuTest, TheNextSceneIsTheDesignersChoice) {
  build();
  menu->_NextScene = "Piano";
  step();
  tapWorld(play->position());
  step(2);
  EXPECT_EQ(engine.sceneName(), "Piano");
}

TEST_F(MainMenuTest, AMenuWithoutPlayButtonOrSoundSourceIgnoresTaps) {
  build();
  menu->_PlayButton = {};
  step();
  tapWorld(play->position());
  step(2);
  EXPECT_EQ(engine.sceneName(), "");
  EXPECT_EQ(play->localScale(), (Vec3{1, 1, 1}));

  // Without a sound source the game still starts, silently.
  engine.objects().clear();
  Obj bare = engine.objects().create("Menu");
  Obj button = solid("PlayButton", {0, 0, 0});
  auto& m = bare->add<MainMenu>();
  m._PlayButton = button;
  m.MenuSound = engine.assets().clip("sounds/menu.wav");
  step();
  tapWorld(button->position());
  step(2);
  EXPECT_EQ(engine.sceneName(), "Game");
  EXPECT_TRUE(engine.audio().takePlayed().empty());
}

TEST_F(MainMenuTest, EscapeQuitsAndTheFrameStepGoesOn) {
  build();
  step(5);
  EXPECT_FALSE(engine.quitRequested());
  engine.input().injectKey(Key::Escape);
  tapWorld(play->position());
  step();
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(play->localScale(), (Vec3{0.7f, 0.7f, 0}));
}

// The pulse: 1.1 after 6 s, 0.9 after 11 s, z scale -2, and each pass restarts from the
// scale the logo had when the pulse began (not from where the last pass ended).
TEST_F(MainMenuTest, TheLogoPulsesInAnEndlessRestartingLoop) {
  build();
  logo->setLocalScale({1, 1, 1});
  step();  // start step: the sequence is made and moves from the next frame on
  ASSERT_EQ(engine.tweens().size(), 1u);
  EXPECT_EQ(engine.tweens().transformTweens(logo), 0) << "sequence steps are nested";
  auto near = [](Vec3 a, Vec3 b) {
    return std::abs(a.x - b.x) < 2e-3f && std::abs(a.y - b.y) < 2e-3f &&
           std::abs(a.z - b.z) < 6e-3f;
  };
  // Checked a few frames before each end, where the elastic curve has settled to
  // within a few thousandths, so that rounding of frame times cannot cross a boundary.
  struct Check {
    int frame;  // frames of game time since the pulse began
    Vec3 scale;
    bool restarted;  // just after a pass ended
  } checks[] = {
      {355, {1.1f, 1.1f, -2}, false},  // near the end of the first tween (6 s)
      {655, {0.9f, 0.9f, -2}, false},  // near the end of the pass (11 s)
      {663, {1, 1, 1}, true},          // the second pass starts again from (1, 1, 1)
      {1015, {1.1f, 1.1f, -2}, false}, {1315, {0.9f, 0.9f, -2}, false}, {1323, {1, 1, 1}, true},
  };
  int at = 0;
  for (const Check& c : checks) {
    SCOPED_TRACE(c.frame);
    step(c.frame - at);
    at = c.frame;
    Vec3 s = logo->localScale();
    if (c.restarted) {
      // A few frames into the new pass: a little above 1 and with z well above 0, where
      // going on from (0.9, 0.9, -2) would stand near 0.92 and below -1.
      EXPECT_GT(s.x, 1.0f);
      EXPECT_LT(s.x, 1.05f);
      EXPECT_GT(s.z, 0.0f);
    } else {
      EXPECT_TRUE(near(s, c.scale)) << s.x << " " << s.y << " " << s.z;
    }
  }
  EXPECT_EQ(engine.tweens().size(), 1u);
}

}  // namespace
}  // namespace gt
