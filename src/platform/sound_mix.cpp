// Mixing sound channels into one output buffer: plain buffers in and out, no device.
#include "platform/sound_mix.h"

#include <algorithm>
#include <cmath>

namespace gt {

int mixGain(float volume) {
  // NaN counts as silence: a broken setting must not make noise.
  if (!(volume > 0)) return 0;
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MixChannel::kUnity));
}

void mixChannels(std::span<MixChannel> channels, std::span<int32_t> scratch,
                 std::span<int16_t> out) {
  if (scratch.empty()) {
    std::fill(out.begin(), out.end(), int16_t{0});
    return;
  }
  for (size_t done = 0; done < out.size();) {
    const size_t n = std::min(scratch.size(), out.size() - done);
    int32_t* sum = scratch.data();
    std::fill_n(sum, n, 0);
    for (MixChannel& c : channels) {
      if (!c.busy() || c.paused) continue;
      const size_t take = c.position < c.length ? std::min(n, c.length - c.position) : 0;
      const int16_t* s = c.samples + c.position;
      // Full loudness adds the samples as they are: no rounding on the common path.
      if (c.gain == MixChannel::kUnity) {
        for (size_t i = 0; i < take; ++i) sum[i] += s[i];
      } else {
        for (size_t i = 0; i < take; ++i) sum[i] += (s[i] * c.gain) >> MixChannel::kGainBits;
      }
      c.position += take;
      if (c.position >= c.length) c.free();
    }
    // 64 channels at full scale sum to 21 bits: int32 never overflows, the output clips.
    for (size_t i = 0; i < n; ++i)
      out[done + i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], INT16_MIN, INT16_MAX));
    done += n;
  }
}

}  // namespace gt
