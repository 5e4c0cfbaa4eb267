// The sound device: channels by source, pause/resume/stop by source, no device, what reaches it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/sound_support.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"

namespace gt {
namespace {

using sound_testing::EnvVar;
using sound_testing::writeWav;
namespace fs = std::filesystem;

using SoundDevice = sound_testing::SoundFixture;

TEST_F(SoundDevice, EachSourceIsPausedResumedAndStoppedOnItsOwn) {
  auto device = openMixerAudio(log);
  device->play(clip, 1);
  ASSERT_TRUE(device->isOpen()) << (log.lines().empty() ? "" : log.lines().back());
  device->play(clip, 1);
  device->play(clip, 2);
  EXPECT_EQ(device->playing(), 3);
  EXPECT_EQ(device->channelsOf(1), 2) << "a source's sounds share its channel group";
  device->pause(1);
  EXPECT_EQ(device->paused(), 2);
  device->resume(1);
  EXPECT_EQ(device->paused(), 0);
  device->stop(2);
  EXPECT_EQ(device->playing(), 2);
  device->release(1);
  EXPECT_EQ(device->playing(), 0) << "a source that goes away takes its sounds with it";
  EXPECT_EQ(device->channelsOf(1), 0);
}

TEST_F(SoundDevice, ManySoundsAtOnceGrowThePoolAndMuteClosesTheDevice) {
  auto device = openMixerAudio(log);
  for (int i = 0; i < 40; ++i) device->play(clip, 1 + i % 3);
  EXPECT_EQ(device->playing(), 40) << "more than the first sixteen channels";
  device->setMuted(true);
  EXPECT_FALSE(device->isOpen());
  device->play(clip, 9);
  EXPECT_FALSE(device->isOpen()) << "a muted game opens no sound device";
  device->setMuted(false);
  device->play(clip, 9);
  EXPECT_TRUE(device->isOpen());
  EXPECT_EQ(device->playing(), 1);
}

TEST_F(SoundDevice, AClipThatCannotBeDecodedIsReportedOnceAndSkipped) {
  auto device = openMixerAudio(log);
  device->play(missing, 1);
  device->play(missing, 1);
  EXPECT_EQ(device->playing(), 0);
  size_t said = 0;
  for (auto& l : log.lines()) said += l.find("sounds/gone.wav") != std::string::npos;
  EXPECT_EQ(said, 1u);
}

// The device is opened by the first clip, kept while anything plays (paused too), closed
// after a quiet spell, and opened again by the next clip.
TEST_F(SoundDevice, OpensOnTheFirstClipAndClosesAfterAQuietSpell) {
  auto device = openMixerAudio(log);
  EXPECT_FALSE(device->isOpen());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u)
      << "nothing of SDL's sound is started before a clip plays";
  device->tick(60);
  EXPECT_FALSE(device->isOpen());
  device->play(clip, 1);
  ASSERT_TRUE(device->isOpen());
  device->pause(1);
  device->tick(MixerAudio::kIdleSeconds * 2);
  EXPECT_TRUE(device->isOpen()) << "a paused sound keeps the device";
  device->stop(1);
  device->tick(MixerAudio::kIdleSeconds * 0.6);
  EXPECT_TRUE(device->isOpen());
  device->tick(MixerAudio::kIdleSeconds * 0.6);
  EXPECT_FALSE(device->isOpen()) << "quiet for longer than the spell";
  device->pause(1);  // on a closed device: nothing to do, nothing breaks
  device->resume(1);
  device->release(1);
  device->play(clip, 2);
  ASSERT_TRUE(device->isOpen());
  EXPECT_EQ(device->playing(), 1) << "clips are decoded again for the new opening";
  EXPECT_FALSE(device->silenced());
}

TEST_F(SoundDevice, NoDeviceIsOneLineInTheLogAndSilence) {
  EnvVar driver("SDL_AUDIODRIVER", "no-such-driver");
  auto device = openMixerAudio(log);
  EXPECT_TRUE(log.lines().empty()) << "nothing is tried before a clip plays";
  device->play(clip, 1);
  device->play(clip, 1);
  EXPECT_TRUE(device->silenced());
  EXPECT_FALSE(device->isOpen());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("no audio device"), std::string::npos) << log.lines()[0];
}

// SDL's disk driver with no delay takes sound as fast as it can be mixed, like ALSA's
// "null" sink: the device notices, says so once and falls silent.
TEST_F(SoundDevice, ASinkThatNeverWaitsIsNoticedAndLeftForSilence) {
  EnvVar driver("SDL_AUDIODRIVER", "disk");
  EnvVar delay("SDL_DISKAUDIODELAY", "0");
  EnvVar file("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str());
  auto device = openMixerAudio(log);
  device->play(clip, 1);
  ASSERT_TRUE(device->isOpen()) << (log.lines().empty() ? "" : log.lines().back());
  // Waits for the sound thread to run ahead (it does within milliseconds); the deadline
  // only keeps a broken build from hanging.
  for (int i = 0; i < 1000 && !device->silenced(); ++i) {
    SDL_Delay(10);
    device->tick(0.01);
  }
  EXPECT_TRUE(device->silenced());
  EXPECT_FALSE(device->isOpen());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("faster than it plays"), std::string::npos) << log.lines()[0];
  device->play(clip, 1);
  EXPECT_FALSE(device->isOpen()) << "once silenced, the device stays closed";
}

// What the mixer gives SDL's device, as SDL's disk driver writes it to a file at a real
// device's pace: a clip at the device's rate sample for sample at the volume set, then
// silence; a clip at half the rate converted to the device's, so it lasts as long.
TEST_F(SoundDevice, TheClipsReachTheDeviceAtTheirVolumeAndLength) {
  const fs::path raw = dir / "out.raw";
  EnvVar driver("SDL_AUDIODRIVER", "disk");
  EnvVar file("SDL_DISKAUDIOFILE", raw.c_str());
  std::vector<int16_t> ramp(2205);  // 0.05 s at 44.1 kHz, no zero in it
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(1000 + 10 * (i % 500));
  AudioClip rampClip{"sounds/ramp.wav", "ramp", dir / "ramp.wav"};
  writeWav(rampClip.file, 44100, ramp);
  AudioClip slowClip{"sounds/slow.wav", "slow", dir / "slow.wav"};
  writeWav(slowClip.file, 22050, std::vector<int16_t>(1000, 2000));
  {
    auto device = openMixerAudio(log);
    device->setVolume(0.5f);
    for (const AudioClip* c : {&rampClip, &slowClip}) {
      device->play(*c, 1);
      ASSERT_TRUE(device->isOpen()) << (log.lines().empty() ? "" : log.lines().back());
      // The deadline only keeps a broken build from hanging.
      for (int i = 0; i < 300 && device->playing() > 0; ++i) SDL_Delay(10);
      ASSERT_EQ(device->playing(), 0) << "the clip ends by itself";
    }
  }  // closed: the file is complete
  const std::vector<int16_t> out = sound_testing::readRaw(raw);
  std::vector<int16_t>::const_iterator after;
  ASSERT_TRUE(sound_testing::heardHalfRamp(out, ramp, &after));
  const auto next = std::find_if(after, out.end(), [](int16_t v) { return v != 0; });
  ASSERT_NE(next, out.end()) << "the second clip was heard";
  EXPECT_GT(next - after, 100) << "silence between the clips";
  // 1000 samples at 22.05 kHz are 2000 at the device's 44.1 kHz, about 1000 loud.
  const auto loud = std::count_if(next, out.end(), [](int16_t v) { return v > 500; });
  EXPECT_NEAR(static_cast<double>(loud), 2000, 40);
  EXPECT_TRUE(std::all_of(next, out.end(), [](int16_t v) { return v >= -100 && v <= 1200; }))
      << "no more than the clip at half volume";
}

// The sink check on made-up clocks: (seconds of sound per buffer, clock seconds per
// buffer, buffers taken at once at the start, buffers) and what it must conclude.
TEST(SinkPace, OnlyASinkFarAheadOfTheClockAtTwiceItsPaceNeverWaits) {
  struct Case {
    const char* what;
    double sound, clock;
    int burst, buffers;
    bool runaway;
  } cases[] = {
      {"a real device, one buffer per buffer of time", 0.023, 0.023, 0, 20000, false},
      {"a real device filling eight buffers at once, then at pace", 0.023, 0.023, 8, 4000, false},
      {"a clock drifting 1 % fast over a long game", 0.023, 0.023 / 1.01, 0, 200000, false},
      {"a sink that never waits", 0.023, 0.00001, 0, 1000, true},
      {"a sink taking sound three times as fast as it plays", 0.023, 0.023 / 3, 0, 1000, true},
      {"a sink running a little ahead, not yet a second", 0.023, 0.0, 0, 40, false},
  };
  for (const Case& c : cases) {
    SinkPace pace(1.0);
    double now = 100;
    for (int i = 0; i < c.buffers; ++i) {
      pace.note(c.sound, now);
      now += i < c.burst ? 0 : c.clock;
    }
    EXPECT_EQ(pace.runaway(), c.runaway) << c.what;
    pace.reset();
    EXPECT_FALSE(pace.runaway());
    EXPECT_EQ(pace.taken(), 0);
  }
}

}  // namespace
}  // namespace gt
