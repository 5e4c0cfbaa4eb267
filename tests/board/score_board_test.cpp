// The end-of-game score board: its timeline, the texts it fills and the saved records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "board/records.h"
#include "common/board_fixture.h"

namespace gt::testing {
namespace {

// Runs the end of a game on a started board and checks what it leaves behind: sounds, texts,
// stored records and object positions. A test puts score and level into main, then either starts
// ShowBoardScore and steps the engine at 60 frames a second, or calls SetScore directly to look at
// the records alone. The sound calls gather in one list on the recording device, which played()
// empties, so a check on the raw calls has to come before it.
class ScoreBoardTest : public BoardFixture {
 protected:
  AudioClip timeUp{"sounds/timeup.wav", "timeup", {}, nullptr};
  AudioClip end{"sounds/end.wav", "end", {}, nullptr};
  AudioClip best{"sounds/best.wav", "best", {}, nullptr};
  RecordingAudioDevice* audio = nullptr;

  void SetUp() override {
    BoardFixture::SetUp();
    audio = recordSound();
    main->TimeUpSound = &timeUp;
    main->EndSound = &end;
    main->BestScoreSound = &best;
    start();
  }
  // Rounds to whole frames, so 0.45 s is 27 frames and 0.1 s is 6. Truncating could lose a frame
  // when the float product lands just below a whole number.
  void stepSeconds(float s) { step(int(std::lround(s * 60.0f))); }
  // Reading also clears, so each call returns just the clips started since the last one. Stop
  // calls are dropped from the result and lost with the clearing.
  std::vector<std::string> played() {
    std::vector<std::string> out;
    for (const auto& c : audio->calls)
      if (c.kind == SoundCall::Kind::Play) out.push_back(c.clip);
    audio->calls.clear();
    return out;
  }
  void endGameWith(int32_t score, int32_t levelReached) {
    main->_scoreTotal = score;
    main->level = levelReached;
    // The level text is set along with the field because SetScore takes the level reached from the
    // text and uses the field when the text is no number.
    Main::SetText(main->_LevelTextValue, std::to_string(levelReached));
    main->startRoutine(main->ShowBoardScore());
  }
  Prefs& prefs() { return engine.prefs(); }
  void expectAt(Obj o, Vec3 want) {
    // A fatal assertion in a helper leaves only the helper, so the calling test still goes on to
    // its next object.
    ASSERT_FALSE(engine.tweens().isMoving(o));
    const Vec3 at = o->position();
    // x is compared exactly because the slide must leave it untouched; y and z are the results of
    // a tween and get a tolerance.
    EXPECT_EQ(at.x, want.x);
    EXPECT_NEAR(at.y, want.y, 1e-5f);
    EXPECT_NEAR(at.z, want.z, 1e-5f);
  }
};

TEST_F(ScoreBoardTest, TimelineFromTimeUpToTheBoardInPlace) {
  prefs().setInt(records::kHighScore, 100);
  prefs().setInt(records::kHighLevel, 2);
  // Drops the sounds of the board's start, so that calls[0] below belongs to the end of the game.
  audio->calls.clear();
  endGameWith(150, 3);
  ASSERT_FALSE(audio->calls.empty());
  EXPECT_EQ(audio->calls[0].kind, SoundCall::Kind::Stop);
  EXPECT_EQ(played(), std::vector<std::string>{"timeup"});
  EXPECT_EQ(Main::GetText(main->_CurrentScore), "");

  stepSeconds(0.45f);
  EXPECT_TRUE(played().empty());
  EXPECT_FALSE(prefs().hasKey(records::kLastScore));
  stepSeconds(0.1f);  // 0.55 s: filled and saved, the best as it stood before this game
  EXPECT_EQ(played(), (std::vector<std::string>{"end", "best"}));
  // The board shows 100 while the store already holds 150: the best texts must be filled before
  // the new records are written.
  EXPECT_EQ(Main::GetText(main->_BestScore), "100");
  EXPECT_EQ(Main::GetText(main->_BestLevel), "2");
  EXPECT_EQ(Main::GetText(main->_CurrentScore), "150");
  EXPECT_EQ(Main::GetText(main->_CurrentLevel), "3");
  EXPECT_EQ(prefs().getInt(records::kHighScore), 150);
  EXPECT_EQ(prefs().getInt(records::kHighLevel), 3);
  EXPECT_EQ(prefs().getInt(records::kLastScore), 150);

  stepSeconds(0.9f);  // 1.45 s: nothing moves yet
  EXPECT_FALSE(engine.tweens().isMoving(main->_ScoreBoard));
  EXPECT_FALSE(engine.tweens().isMoving(main->_MenuButton));
  // Taken while nothing moves yet, since the final checks expect the coordinates that do not slide
  // to keep these values.
  const Vec3 boardAt = main->_ScoreBoard->position();
  const Vec3 menuAt = main->_MenuButton->position();
  const Vec3 reloadAt = main->_ReloadButton->position();
  stepSeconds(0.1f);  // 1.55 s
  EXPECT_TRUE(engine.tweens().isMoving(main->_ScoreBoard));
  EXPECT_TRUE(engine.tweens().isMoving(main->_MenuButton));
  EXPECT_TRUE(engine.tweens().isMoving(main->_ReloadButton));

  // 27 + 6 + 54 + 6 + 54 frames make 147, which is 2.45 s after the game ended.
  stepSeconds(0.9f);  // 2.45 s: all three in place
  expectAt(main->_ScoreBoard, {boardAt.x, 5, boardAt.z});
  expectAt(main->_MenuButton, {menuAt.x, 1.7f, -8});
  expectAt(main->_ReloadButton, {reloadAt.x, 1.7f, -8});
  EXPECT_EQ(engine.clock().timeScale(), 1.0f);
}

TEST_F(ScoreBoardTest, RecordsAreWrittenOnlyWhenStrictlyBeaten) {
  struct Case {
    const char* what;
    std::optional<int32_t> highScore, highLevel;  // stored before; none: never written
    int32_t score, level;
    std::optional<int32_t> wantScore, wantLevel;  // stored after; none: still never written
    bool bestSound;
  };
  // A missing record counts as 0, so a first score of 0 beats nothing and leaves the key
  // unwritten. Score and level are judged apart: 121 with level 2 against 120 and 3 stores 121 and
  // keeps 3. The sound follows the score alone, so a better level with a lower score is silent.
  const Case cases[] = {
      {"first game, score 0", {}, {}, 0, 0, {}, {}, false},
      {"first game, points", {}, {}, 40, 1, 40, 1, true},
      {"equal score and level", 120, 3, 120, 3, 120, 3, false},
      {"lower score, higher level", 120, 3, 90, 4, 120, 4, false},
      {"higher score, lower level", 120, 3, 121, 2, 121, 3, true},
      {"negative score below a record of 0", 0, 0, -10, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.setPrefs(std::make_unique<Prefs>());
    if (c.highScore) prefs().setInt(records::kHighScore, *c.highScore);
    if (c.highLevel) prefs().setInt(records::kHighLevel, *c.highLevel);
    // A value that no case uses as its score, so the check below proves the last score is written
    // even when no record is beaten.
    prefs().setInt(records::kLastScore, 777);
    audio->calls.clear();
    main->level = c.level;
    Main::SetText(main->_LevelTextValue, std::to_string(c.level));
    main->SetScore(c.score);
    EXPECT_EQ(prefs().getInt(records::kLastScore), c.score);
    EXPECT_EQ(prefs().hasKey(records::kHighScore), c.wantScore.has_value());
    EXPECT_EQ(prefs().hasKey(records::kHighLevel), c.wantLevel.has_value());
    if (c.wantScore) {
      EXPECT_EQ(prefs().getInt(records::kHighScore), *c.wantScore);
    }
    if (c.wantLevel) {
      EXPECT_EQ(prefs().getInt(records::kHighLevel), *c.wantLevel);
    }
    const auto clips = played();
    // Zero clips in the cases without a new best also shows that SetScore itself does not play the
    // end sound.
    EXPECT_EQ(clips.size(), c.bestSound ? 1u : 0u);
  }
}

TEST_F(ScoreBoardTest, FirstGameShowsZeroBestsAndTheLevelTextUnchanged) {
  main->_scoreTotal = 30;
  main->level = 12;
  Main::SetText(main->_LevelTextValue, "12");
  main->startRoutine(main->ShowBoardScore());
  stepSeconds(0.55f);
  EXPECT_EQ(Main::GetText(main->_BestScore), "0");
  EXPECT_EQ(Main::GetText(main->_BestLevel), "0");
  EXPECT_EQ(Main::GetText(main->_CurrentLevel), "12");
  EXPECT_EQ(prefs().getInt(records::kHighLevel), 12);
}

TEST_F(ScoreBoardTest, LevelReachedFallsBackToTheBoardLevelWhenTheTextIsNoNumber) {
  // "3x" must be refused as a whole, or the record would become 3; the last text is a number but
  // far above the int32 limit of 2147483647.
  for (const char* text : {"", "3x", "level", "99999999999999"}) {
    SCOPED_TRACE(text);
    engine.setPrefs(std::make_unique<Prefs>());
    main->level = 5;
    Main::SetText(main->_LevelTextValue, text);
    main->SetScore(0);
    EXPECT_EQ(prefs().getInt(records::kHighLevel), 5);
  }
}

TEST_F(ScoreBoardTest, LeavingBeforeHalfASecondSavesNothing) {
  endGameWith(80, 2);
  stepSeconds(0.3f);
  // At 0.3 s the routine is still waiting. The second that follows passes the 0.5 s mark, so a
  // routine that outlived its object would save here.
  engine.destroy(board);  // the scene goes, and Main with it
  stepSeconds(1.0f);
  EXPECT_FALSE(prefs().hasKey(records::kLastScore));
  EXPECT_FALSE(prefs().hasKey(records::kHighScore));
}

TEST_F(ScoreBoardTest, SavedRecordsAreInTheFileAtOnce) {
  // The process id keeps test runs going on at the same time out of each other's folder; the
  // removal below clears what an earlier process with that id may have left.
  const auto dir =
      std::filesystem::temp_directory_path() / ("gemtap_records_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "prefs.json";
  engine.setPrefs(std::make_unique<Prefs>(file, &engine.log()));
  endGameWith(260, 1);
  stepSeconds(0.55f);
  // Read back as a fresh run would after a crash right here. The keys are spelled out:
  // they are the file's format, and renaming one would lose every player's records.
  Prefs reopened(file, &engine.log());
  // The engine's own Prefs is still alive here, so the values must have reached the file without
  // help from its destructor.
  EXPECT_EQ(reopened.getInt("HighScore"), 260);
  EXPECT_EQ(reopened.getInt("HighLevel"), 1);
  EXPECT_EQ(reopened.getInt("LastScore"), 260);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gt::testing
