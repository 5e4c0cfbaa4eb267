// Mixing sound channels into one output buffer: plain buffers in and out, no device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace gt {

/// One channel of the mixer: a clip of 16-bit samples already in the output's layout, how
/// far it has played, its loudness and the sound source it plays for.
struct MixChannel {
  static constexpr int kGainBits = 14;
  static constexpr int kUnity = 1 << kGainBits;  ///< the gain of full loudness
  const int16_t* samples = nullptr;              ///< the clip; null: the channel is free
  size_t length = 0;                             ///< samples in the clip
  size_t position = 0;                           ///< the next sample to play
  int gain = kUnity;                             ///< 0 (silent) to kUnity
  int source = 0;                                ///< whose sound it is (0: nobody's)
  bool paused = false;

  bool busy() const { return samples != nullptr; }
  void free() { *this = MixChannel{}; }
};

/// The gain of a loudness from 0 to 1 (taken into that range).
int mixGain(float volume);

/// Fills `out` with the sum of the busy, unpaused channels, each times its gain, held to
/// 16 bits; silence when none plays. `scratch` holds the sums: `out` is mixed in pieces of
/// its size, so any size above 0 does (none: silence). A channel that reaches the end of
/// its clip frees itself. Allocates nothing.
void mixChannels(std::span<MixChannel> channels, std::span<int32_t> scratch,
                 std::span<int16_t> out);

}  // namespace gt
