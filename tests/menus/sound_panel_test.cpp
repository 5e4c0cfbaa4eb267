// The settings panel's sound switch and volume: heard at once, in every scene, kept across
// a restart under keys of their own; the run's mute still wins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/registry.h"
#include "platform/engine.h"
#include "platform/prefs.h"

namespace gt {
namespace {

namespace fs = std::filesystem;

// One run of the game on the shipped scenes, with its records in `file`.
struct GameRun {
  Engine engine{EngineConfig{fs::path(GEMTAP_SOURCE_DIR) / "assets", 1}};
  // A borrowed view of the device. The pointer is taken before the unique_ptr is moved into the
  // engine's audio, so it must not be used after this run's engine is gone.
  RecordingAudioDevice* device = nullptr;
  explicit GameRun(const fs::path& file) {
    engine.log().setEcho(false);
    registerGameComponents(engine);
    auto d = std::make_unique<RecordingAudioDevice>();
    device = d.get();
    engine.audio().setDevice(std::move(d));
    // Stored settings have to reach the device through this call: the restart test reads the
    // device straight after construction, before a scene is loaded or a frame has run.
    engine.setPrefs(std::make_unique<Prefs>(file, &engine.log()));
  }
  // The ASSERT leaves only this helper, not the test that called it, which is also why the helper
  // returns void. The frame after the load lets the new scene run once before anything is clicked.
  void load(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(engine.loadScene(scene, {}, &error)) << error;
    engine.frame(1.0f / 60);
  }
  void click(const std::string& button) {
    const Obj o = engine.find(button);
    ASSERT_TRUE(o) << button;
    // The click is queued for the object itself, with no pointer position, and takes effect in the
    // frame run on the next line. Callers can therefore read the result as soon as click()
    // returns.
    engine.input().pending().ui.push_back({UIEvent::Kind::Click, o});
    engine.frame(1.0f / 60);
  }
  std::string text(const std::string& name) {
    const Obj o = engine.find(name);
    auto* t = o ? o->get<UIText>() : nullptr;
    return t ? t->text : "<none>";
  }
};

class SoundPanelTest : public ::testing::Test {
 protected:
  // The process id and the test name keep the folders of tests running in parallel apart, so no
  // run reads another's stored settings.
  fs::path dir = fs::path(::testing::TempDir()) /
                 ("gemtap-sound-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "prefs.json";
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(SoundPanelTest, TheSwitchAndVolumeAreHeardAtOnceAndSurviveARestart) {
  {
    // The inner scope ends this run before the next one opens the same file, so the second run can
    // learn the settings only from what was stored.
    GameRun run(file);
    run.load("MainMenu");
    run.click("SettingsButton");
    EXPECT_EQ(run.text("SoundSwitchLabel"), "On") << "sound is on until the player says";
    EXPECT_EQ(run.text("VolumeValue"), "100%");
    EXPECT_EQ(run.engine.find("VolumeStep10")->get<UIImage>()->color.a, 1.0f) << "all lit";
    // Each click takes off ten points: 100 becomes 90, 80 and then 70, which lights steps 1 to 7
    // and dims those from 8 up.
    run.click("VolumeDown");
    run.click("VolumeDown");
    run.click("VolumeDown");
    EXPECT_EQ(run.text("VolumeValue"), "70%");
    EXPECT_EQ(run.engine.find("VolumeStep7")->get<UIImage>()->color.a, 1.0f);
    EXPECT_LT(run.engine.find("VolumeStep8")->get<UIImage>()->color.a, 0.5f) << "above 70%: dim";
    EXPECT_FLOAT_EQ(run.device->volume, 0.7f) << "the device is quieter at once";
    // Switching off leaves the volume alone: the store then holds SoundOn 0 beside SoundVolume 70,
    // so the old level is there when sound comes back.
    run.click("SoundSwitch");
    EXPECT_EQ(run.text("SoundSwitchLabel"), "Off");
    EXPECT_TRUE(run.device->muted) << "off is silent at once";
    EXPECT_EQ(run.engine.prefs().getInt("SoundOn"), 0);
    EXPECT_EQ(run.engine.prefs().getInt("SoundVolume"), 70);
    run.load("Game");
    EXPECT_TRUE(run.device->muted) << "and stays so in the game";
  }
  {
    GameRun restarted(file);
    EXPECT_TRUE(restarted.device->muted) << "the setting came back from the store";
    EXPECT_FLOAT_EQ(restarted.device->volume, 0.7f);
    restarted.load("MainMenu");
    restarted.click("SettingsButton");
    EXPECT_EQ(restarted.text("SoundSwitchLabel"), "Off") << "the panel shows what is stored";
    EXPECT_EQ(restarted.text("VolumeValue"), "70%");
    restarted.click("VolumeUp");  // turning it up turns it on
    EXPECT_EQ(restarted.text("SoundSwitchLabel"), "On");
    EXPECT_EQ(restarted.text("VolumeValue"), "80%");
    EXPECT_FALSE(restarted.device->muted);
  }
  // A third run, built from the file alone, shows that the change made after the restart was
  // stored too: sound on, and 70 + 10 = 80.
  EXPECT_EQ(GameRun(file).engine.audio().settings(), (SoundSettings{true, 80}));
}

TEST_F(SoundPanelTest, TheVolumeStopsAtItsEndsAndOnNeverMeansInaudible) {
  GameRun run(file);
  run.load("MainMenu");
  run.click("SettingsButton");
  run.click("VolumeUp");
  EXPECT_EQ(run.text("VolumeValue"), "100%");
  // Ten clicks bring 100 down to 0; the last two show that the value stays at 0 and does not go
  // negative.
  for (int i = 0; i < 12; ++i) run.click("VolumeDown");
  EXPECT_EQ(run.text("VolumeValue"), "0%");
  EXPECT_TRUE(run.device->muted) << "no volume is silence";
  run.click("SoundSwitch");  // off
  run.click("SoundSwitch");  // on again: at least one step
  EXPECT_EQ(run.text("SoundSwitchLabel"), "On");
  EXPECT_EQ(run.text("VolumeValue"), "10%");
  EXPECT_FALSE(run.device->muted);
}

TEST(SoundSettings, TheRunsMuteWinsAndDamagedValuesAreTakenToTheEnds) {
  // The run's mute is held apart from the player's settings. The expected silence is true if the
  // run is muted, the switch is off or the volume is 0, and each row but the first has exactly one
  // of these causes.
  struct Case {
    const char* what;
    bool runMuted, on;
    int volume;
    bool silent;
  };
  const Case cases[] = {
      {"on, full", false, true, 100, false},
      {"off", false, false, 100, true},
      {"on, no volume", false, true, 0, true},
      {"--mute over a sound that is on", true, true, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Audio audio;
    audio.setSettings({c.on, c.volume});
    // Set after the settings, so the last row shows that the mute silences sound that is already
    // on at full volume.
    audio.setMuted(c.runMuted);
    EXPECT_EQ(audio.muted(), c.silent);
  }
  Prefs prefs;
  // Out-of-range numbers go to the nearest end when read: 400 becomes 100 and -5 becomes 0.
  // SoundOn is never written to this store, which the last check relies on.
  prefs.setInt("SoundVolume", 400);
  EXPECT_EQ(SoundSettings::read(prefs).volume, 100);
  prefs.setInt("SoundVolume", -5);
  EXPECT_EQ(SoundSettings::read(prefs).volume, 0);
  EXPECT_TRUE(SoundSettings::read(prefs).on) << "a key never written leaves sound on";
}

}  // namespace
}  // namespace gt
