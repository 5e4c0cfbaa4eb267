// The sound device's closing on its own thread: SDL's sound quit after every way of closing,
// opened afresh and heard after a quiet close, many closings and openings in a row, and a
// mixer dropped while its device is still closing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sound_support.h"
#include "platform/sdl/sdl_audio.h"

namespace gt {
namespace {

using sound_testing::EnvVar;
using sound_testing::writeWav;
namespace fs = std::filesystem;

class SoundClosing : public sound_testing::SoundFixture {
 protected:
  // Waits (the deadline only keeps a broken build from hanging) for what plays to end.
  static bool playsOut(MixerAudio& device) {
    for (int i = 0; i < 300 && device.playing() > 0; ++i) SDL_Delay(10);
    return device.playing() == 0;
  }
  static void quietSpell(MixerAudio& device) { device.tick(MixerAudio::kIdleSeconds * 1.01); }
};

// Every way the device closes (or never opens) hands SDL's sound to the closer, which quits
// it: none of SDL's threads is left to wake up a game with nothing playing.
TEST_F(SoundClosing, EveryWayOfClosingQuitsSdlsSoundOnceSettled) {
  const fs::path nowhere = dir / "no-such-folder" / "out.raw";
  struct Case {
    const char* what;
    const char* driver;
    const char* diskDelay;  // SDL's disk driver only
    const char* diskFile;
    std::function<void(MixerAudio&, const AudioClip&)> close;
    bool silenced;
  } cases[] = {
      {"closed after a quiet spell", "dummy", nullptr, nullptr,
       [](MixerAudio& d, const AudioClip& c) {
         d.play(c, 1);
         d.stop(1);
         quietSpell(d);
       },
       false},
      {"closed by muting", "dummy", nullptr, nullptr,
       [](MixerAudio& d, const AudioClip& c) {
         d.play(c, 1);
         d.setMuted(true);
       },
       false},
      {"given up on a sink that never waits", "disk", "0", "out.raw",
       [](MixerAudio& d, const AudioClip& c) {
         d.play(c, 1);
         for (int i = 0; i < 1000 && !d.silenced(); ++i) {
           SDL_Delay(10);
           d.tick(0.01);
         }
       },
       true},
      {"a device that cannot be opened", "disk", nullptr, nowhere.c_str(),
       [](MixerAudio& d, const AudioClip& c) { d.play(c, 1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvVar driver("SDL_AUDIODRIVER", c.driver);
    std::optional<EnvVar> delay, file;
    if (c.diskDelay) delay.emplace("SDL_DISKAUDIODELAY", c.diskDelay);
    if (c.diskFile) file.emplace("SDL_DISKAUDIOFILE", (dir / c.diskFile).c_str());
    auto device = openMixerAudio(log);
    c.close(*device, clip);
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(device->silenced(), c.silenced) << lastLine();
    device->settle();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's sound is quit with the device";
    device->settle();  // nothing closing: returns at once
  }
}

// The device closed for quiet opens again for the next clip, whether the closer is done or
// (most likely, right after the frame that closed) still at work, and the clip is heard:
// SDL's disk driver starts its file afresh at each opening, so the file holds what the
// second opening played, at the volume set before the first.
TEST_F(SoundClosing, AClipAfterAQuietCloseOpensAfreshAndIsHeard) {
  std::vector<int16_t> ramp(2205);  // 0.05 s at 44.1 kHz, no zero in it
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(1000 + 10 * (i % 500));
  AudioClip rampClip{"sounds/ramp.wav", "ramp", dir / "ramp.wav"};
  writeWav(rampClip.file, 44100, ramp);
  for (bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "the closer done first" : "played at once after the close");
    const fs::path raw = dir / "out.raw";
    EnvVar driver("SDL_AUDIODRIVER", "disk");
    EnvVar file("SDL_DISKAUDIOFILE", raw.c_str());
    {
      auto device = openMixerAudio(log);
      device->setVolume(0.5f);
      device->play(clip, 1);
      ASSERT_TRUE(device->isOpen()) << lastLine();
      device->stop(1);
      quietSpell(*device);
      ASSERT_FALSE(device->isOpen());
      if (settled) device->settle();
      device->play(rampClip, 2);
      ASSERT_TRUE(device->isOpen()) << lastLine();
      EXPECT_EQ(device->playing(), 1);
      EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), static_cast<Uint32>(SDL_INIT_AUDIO));
      ASSERT_TRUE(playsOut(*device)) << "the clip ends by itself";
    }  // closed: the file is complete
    ASSERT_TRUE(sound_testing::heardHalfRamp(sound_testing::readRaw(raw), ramp));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
}

// Closings and openings in a row, each opening right after a close or once it is over,
// with clips decoded afresh each time: SDL's sound started and quit as often, never held
// twice nor left behind.
TEST_F(SoundClosing, ManyClosingsAndOpeningsInARowLeaveNothingBehind) {
  {
    auto device = openMixerAudio(log);
    for (int i = 0; i < 24; ++i) {
      SCOPED_TRACE("opening " + std::to_string(i + 1));
      device->play(clip, 1 + i % 3);
      device->play(clip, 4);
      ASSERT_TRUE(device->isOpen()) << lastLine();
      EXPECT_EQ(device->playing(), 2);
      EXPECT_EQ(device->channelsOf(4), 1);
      device->release(4);
      device->stop(1 + i % 3);
      quietSpell(*device);
      ASSERT_FALSE(device->isOpen());
      if (i % 2) device->settle();
    }
    EXPECT_EQ(device->playing(), 0);
    EXPECT_FALSE(device->silenced());
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "each start of SDL's sound matched by a quit";
}

// A mixer dropped right after its device started closing (the game quitting in the frame
// that closed it) waits for the closer: SDL's sound is quit when the destructor returns,
// and the sanitizer build sees nothing the callback read freed early, nor leaked.
TEST_F(SoundClosing, AMixerDroppedWhileItsDeviceClosesWaitsForIt) {
  EnvVar driver("SDL_AUDIODRIVER", "disk");
  EnvVar file("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str());
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "closed by muting" : "closed after a quiet spell");
    {
      auto device = openMixerAudio(log);
      for (int i = 0; i < 20; ++i) device->play(clip, 1 + i % 4);
      ASSERT_TRUE(device->isOpen()) << lastLine();
      SDL_Delay(30);  // the callback at work on the channels
      if (muted) {
        device->setMuted(true);
      } else {
        device->release(1);
        device->release(2);
        device->release(3);
        device->release(4);
        quietSpell(*device);
      }
      ASSERT_FALSE(device->isOpen());
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
}

}  // namespace
}  // namespace gt
