// A 16-bit mono WAV written on the spot, for the sound tests and the sound benchmark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace gt::sound_testing {

// A 16-bit mono WAV of these samples.
inline void writeWav(const std::filesystem::path& f, uint32_t rate,
                     const std::vector<int16_t>& samples) {
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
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
  for (int16_t v : samples) u16(static_cast<uint16_t>(v));
}

}  // namespace gt::sound_testing
