// Helpers shared by the sound device's tests: WAV files written on the spot, an environment
// variable set for a scope, a fixture with a clip.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/wav_file.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace gt::sound_testing {

namespace fs = std::filesystem;

// A quiet WAV long enough (10 s) that nothing ends by itself while a test looks.
inline void writeWav(const fs::path& f) {
  const uint32_t rate = 22050;
  std::vector<int16_t> samples(rate * 10);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i % 64);
  writeWav(f, rate, samples);
}

// The samples SDL's "disk" driver wrote to `raw` (16-bit, as the device was opened).
inline std::vector<int16_t> readRaw(const fs::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<int16_t> out;
  for (int16_t v = 0; in.read(reinterpret_cast<char*>(&v), sizeof v);) out.push_back(v);
  return out;
}

// Whether the first sound in `out` is `ramp` at half volume (the tests' mixer setting);
// `after`: where the samples after it start.
inline ::testing::AssertionResult heardHalfRamp(
    const std::vector<int16_t>& out, const std::vector<int16_t>& ramp,
    std::vector<int16_t>::const_iterator* after = nullptr) {
  const auto first = std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; });
  if (out.end() - first < static_cast<std::ptrdiff_t>(ramp.size()))
    return ::testing::AssertionFailure() << "the ramp was not heard";
  for (size_t i = 0; i < ramp.size(); ++i)
    if (first[static_cast<std::ptrdiff_t>(i)] != ramp[i] / 2)
      return ::testing::AssertionFailure()
             << "sample " << i << ": " << first[static_cast<std::ptrdiff_t>(i)] << ", not "
             << ramp[i] / 2;
  if (after) *after = first + static_cast<std::ptrdiff_t>(ramp.size());
  return ::testing::AssertionSuccess();
}

class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* before = std::getenv(name);
    had_ = before != nullptr;
    if (had_) saved_ = before;
    ::setenv(name, value, 1);
  }
  ~EnvVar() {
    if (had_)
      ::setenv(name_, saved_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string saved_;
};

// A scratch folder with a long quiet clip in it ("hum") and a clip whose file is missing.
class SoundFixture : public ::testing::Test {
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
  std::string lastLine() const { return log.lines().empty() ? "" : log.lines().back(); }
};

}  // namespace gt::sound_testing
