// The mixer's step on plain buffers: sums, gains, the 16-bit rim, pauses, clips that end.
#include "platform/sound_mix.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace gt {
namespace {

constexpr int kHalf = MixChannel::kUnity / 2;
constexpr int16_t kTop = 32767, kBottom = -32768;

struct Voice {
  std::vector<int16_t> clip;  // empty: a free channel
  size_t position = 0;
  int gain = MixChannel::kUnity;
  bool paused = false;
};

// What one voice must be after the mix: free, or busy at a position.
struct After {
  bool busy;
  size_t position;
};

struct Case {
  const char* what;
  std::vector<Voice> voices;
  size_t scratch;  // size of the sums' buffer
  std::vector<int16_t> out;
  std::vector<After> after;
};

const Case kCases[] = {
    {"one channel at full gain is copied as it is",
     {{{100, -200, 300, -400}}},
     4,
     {100, -200, 300, -400},
     {{false, 0}}},
    {"two channels are summed sample by sample",
     {{{1000, 2000, -3000, 4}}, {{10, -20, 30, -4}}},
     4,
     {1010, 1980, -2970, 0},
     {{false, 0}, {false, 0}}},
    {"a sum past the 16-bit rim is held at the rim, both ways, not wrapped",
     {{{30000, -30000, kTop, kBottom}}, {{10000, -10000, kTop, kBottom}}},
     4,
     {kTop, kBottom, kTop, kBottom},
     {{false, 0}, {false, 0}}},
    {"gain 0 is silence, yet the clip plays on and ends",
     {{{kTop, kBottom, 5}, 0, 0}},
     4,
     {0, 0, 0, 0},
     {{false, 0}}},
    {"half gain halves",
     {{{1000, -1000, 20000, -20000}, 0, kHalf}},
     4,
     {500, -500, 10000, -10000},
     {{false, 0}}},
    {"each channel has its own gain",
     {{{1000, 1000}, 0, kHalf}, {{1000, 1000}, 0, MixChannel::kUnity}},
     2,
     {1500, 1500},
     {{false, 0}, {false, 0}}},
    {"a paused channel adds nothing and keeps its place",
     {{{7, 7, 7, 7, 7, 7}, 1, MixChannel::kUnity, true}, {{1, 2, 3, 4, 5, 6}}},
     4,
     {1, 2, 3, 4},
     {{true, 1}, {true, 4}}},
    {"a clip that ends within the buffer frees its channel, silence after it",
     {{{9, 8, 7}}, {{1, 1, 1, 1, 1, 1, 1}}},
     5,
     {10, 9, 8, 1, 1},
     {{false, 0}, {true, 5}}},
    {"a clip partly played goes on from where it was",
     {{{1, 2, 3, 4, 5, 6}, 4}},
     4,
     {5, 6, 0, 0},
     {{false, 0}}},
    {"a free channel adds nothing", {{}, {{3, 3}}}, 2, {3, 3}, {{false, 0}, {false, 0}}},
    {"nothing playing is silence", {{}, {}}, 3, {0, 0, 0}, {{false, 0}, {false, 0}}},
    {"a buffer longer than the sums' is mixed in pieces, the same as at once",
     {{{1, 2, 3, 4, 5, 6, 7}}, {{10, 10, 10, 10, 10}}},
     2,
     {11, 12, 13, 14, 15, 6, 7, 0},
     {{false, 0}, {false, 0}}},
    {"no room for sums is silence and leaves the channels alone",
     {{{1, 2, 3}}},
     0,
     {0, 0},
     {{true, 0}}},
};

TEST(SoundMix, ChannelsAreSummedWithTheirGainsAndHeldTo16Bits) {
  for (const Case& c : kCases) {
    std::vector<MixChannel> channels;
    for (const Voice& v : c.voices) {
      MixChannel ch;
      if (!v.clip.empty()) {
        ch.samples = v.clip.data();
        ch.length = v.clip.size();
        ch.position = v.position;
        ch.gain = v.gain;
        ch.source = 4;
        ch.paused = v.paused;
      }
      channels.push_back(ch);
    }
    // Whatever the buffers held before must not leak into the mix.
    std::vector<int32_t> scratch(c.scratch, 12345);
    std::vector<int16_t> out(c.out.size(), 777);
    mixChannels(channels, scratch, out);
    EXPECT_EQ(out, c.out) << c.what;
    ASSERT_EQ(channels.size(), c.after.size()) << c.what;
    for (size_t i = 0; i < channels.size(); ++i) {
      EXPECT_EQ(channels[i].busy(), c.after[i].busy) << c.what << ", channel " << i;
      if (c.after[i].busy) {
        EXPECT_EQ(channels[i].position, c.after[i].position) << c.what << ", channel " << i;
        EXPECT_EQ(channels[i].source, 4) << c.what << ", channel " << i;
      } else {
        EXPECT_EQ(channels[i].source, 0) << c.what << ": a freed channel is nobody's";
      }
    }
  }
}

// The game hands over a volume from its settings: anything outside 0 to 1 is taken to the
// nearest end, and a value that is no number is silence.
TEST(SoundMix, AVolumeBecomesAGainWithinSilenceAndFullLoudness) {
  const struct {
    float volume;
    int gain;
  } cases[] = {
      {0.0f, 0},
      {1.0f, MixChannel::kUnity},
      {0.5f, kHalf},
      {-0.2f, 0},
      {3.0f, MixChannel::kUnity},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), MixChannel::kUnity},
  };
  for (const auto& c : cases) EXPECT_EQ(mixGain(c.volume), c.gain) << "volume " << c.volume;
}

// Sixty-four channels at the rim, the most the device plays at once: the sums do not
// overflow (wrapped, they would come out as silence) and the output holds at the rim.
TEST(SoundMix, AFullPoolAtTheRimHoldsAtTheRim) {
  const std::vector<int16_t> loud(8, kBottom);
  std::vector<MixChannel> channels(64);
  for (MixChannel& c : channels) {
    c.samples = loud.data();
    c.length = loud.size();
  }
  std::vector<int32_t> scratch(8);
  std::vector<int16_t> out(8);
  mixChannels(channels, scratch, out);
  EXPECT_EQ(out, std::vector<int16_t>(8, kBottom));
}

}  // namespace
}  // namespace gt
