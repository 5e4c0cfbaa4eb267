// What a long run keeps adding to: the log and the sound records keep their recent entries only.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio.h"
#include "platform/log.h"

namespace gt {
namespace {

constexpr int kWrites = 200'000;  // far more than any list keeps

TEST(LongRun, TheLogKeepsItsRecentLinesAndTakeStillGivesEachOnce) {
  Log log;
  log.setEcho(false);
  size_t taken = 0;
  std::string lastTaken;
  for (int i = 0; i < kWrites; ++i) {
    log.write("line " + std::to_string(i));
    if (i % 1000 == 999) {  // a driver asking for the log now and then
      auto lines = log.take();
      taken += lines.size();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.front(), "line " + std::to_string(i - 999)) << "none lost between takes";
      lastTaken = lines.back();
    }
  }
  EXPECT_EQ(taken, size_t(kWrites));
  EXPECT_EQ(lastTaken, "line " + std::to_string(kWrites - 1));
  EXPECT_LE(log.lines().size(), 2 * Log::kKept);
  EXPECT_GE(log.lines().size(), Log::kKept);
  EXPECT_EQ(log.lines().back(), "line " + std::to_string(kWrites - 1));
  EXPECT_TRUE(log.contains("line " + std::to_string(kWrites - Log::kKept)));
  EXPECT_FALSE(log.contains("line 0"));
  // Never taken: what take() gives is bounded too, and ends with the newest line.
  Log untaken;
  untaken.setEcho(false);
  for (int i = 0; i < kWrites; ++i) untaken.write(std::to_string(i));
  auto all = untaken.take();
  EXPECT_LE(all.size(), 2 * Log::kKept);
  EXPECT_EQ(all.back(), std::to_string(kWrites - 1));
  EXPECT_TRUE(untaken.take().empty());
}

TEST(LongRun, SoundRecordsKeepTheirRecentEntries) {
  AudioClip clip{"sounds/match.wav", "match", {}};
  AudioClip last{"sounds/end.wav", "end", {}};
  Audio audio;
  RecordingAudioDevice device;
  for (int i = 0; i < kWrites; ++i) {
    audio.notePlayed(clip);
    device.play(clip, 1);
    device.stop(1);
  }
  audio.notePlayed(last);
  device.play(last, 2);
  EXPECT_LE(device.calls.size(), 2 * RecordingAudioDevice::kKept);
  EXPECT_GE(device.calls.size(), RecordingAudioDevice::kKept);
  EXPECT_EQ(device.calls.back().clip, "end");
  EXPECT_EQ(device.calls.back().source, 2);
  auto played = audio.takePlayed();
  EXPECT_LE(played.size(), 2 * Audio::kKept);
  EXPECT_GE(played.size(), Audio::kKept);
  EXPECT_EQ(played.back(), "end");
}

}  // namespace
}  // namespace gt
