// The mixer sound device: one channel group per source, pause/resume/stop by source, no device.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"

namespace gt {
namespace {

namespace fs = std::filesystem;

// A quiet WAV long enough (10 s) that nothing ends by itself while a test looks.
void writeWav(const fs::path& f) {
  const uint32_t rate = 22050, samples = rate * 10, bytes = samples * 2;
  std::ofstream o(f, std::ios::binary);
  auto u32 = [&o](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&o](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  o.write("RIFF", 4);
  u32(36 + bytes);
  o.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  o.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(i % 64));
}

class SoundDevice : public ::testing::Test {
 protected:
  Log log;
  fs::path dir;
  AudioClip clip, missing;
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    log.setEcho(false);
    dir = fs::temp_directory_path() / ("gemtap_sound_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    clip.path = "sounds/hum.wav";
    clip.name = "hum";
    clip.file = dir / "hum.wav";
    writeWav(clip.file);
    missing.path = "sounds/gone.wav";
    missing.name = "gone";
    missing.file = dir / "gone.wav";
  }
  void TearDown() override { fs::remove_all(dir); }
  static int playing() { return Mix_Playing(-1); }
  static int paused() { return Mix_Paused(-1); }
};

TEST_F(SoundDevice, EachSourceIsPausedResumedAndStoppedOnItsOwn) {
  auto device = openMixerAudio(log);
  ASSERT_NE(device, nullptr) << (log.lines().empty() ? "" : log.lines().back());
  device->play(clip, 1);
  device->play(clip, 1);
  device->play(clip, 2);
  EXPECT_EQ(playing(), 3);
  EXPECT_EQ(Mix_GroupCount(1), 2) << "a source's sounds share its channel group";
  device->pause(1);
  EXPECT_EQ(paused(), 2);
  device->resume(1);
  EXPECT_EQ(paused(), 0);
  device->stop(2);
  EXPECT_EQ(playing(), 2);
  device->release(1);
  EXPECT_EQ(playing(), 0) << "a source that goes away takes its sounds with it";
  EXPECT_EQ(Mix_GroupCount(1), 0);
}

TEST_F(SoundDevice, ManySoundsAtOnceGrowThePoolAndMuteSilencesThem) {
  auto device = openMixerAudio(log);
  ASSERT_NE(device, nullptr);
  for (int i = 0; i < 40; ++i) device->play(clip, 1 + i % 3);
  EXPECT_EQ(playing(), 40) << "more than the first sixteen channels";
  device->setMuted(true);
  device->play(clip, 9);
  for (int c = 0; c < Mix_AllocateChannels(-1); ++c) {
    if (Mix_Playing(c)) {
      EXPECT_EQ(Mix_Volume(c, -1), 0) << c;
    }
  }
}

TEST_F(SoundDevice, AClipThatCannotBeDecodedIsReportedOnceAndSkipped) {
  auto device = openMixerAudio(log);
  ASSERT_NE(device, nullptr);
  device->play(missing, 1);
  device->play(missing, 1);
  EXPECT_EQ(playing(), 0);
  size_t said = 0;
  for (auto& l : log.lines()) said += l.find("sounds/gone.wav") != std::string::npos;
  EXPECT_EQ(said, 1u);
}

TEST(NoSoundDevice, IsOneLineInTheLogAndNoDevice) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = before ? before : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Log log;
  log.setEcho(false);
  EXPECT_EQ(openMixerAudio(log), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("no audio device"), std::string::npos) << log.lines()[0];
  if (before) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace gt
