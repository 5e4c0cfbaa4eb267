// The SDL2_mixer sound device: opened while sounds play, clips decoded per opening, one channel
// group per source.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include "platform/log.h"
#include "platform/sdl/mixer_library.h"

namespace gt {

namespace {

#if defined(__linux__) && !defined(__ANDROID__)
void silentAlsa(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card ALSA prints a dozen lines of its own while SDL looks
// for a device; the one line in the log says what matters. SDL loads the same library,
// so the quiet handler set here is the one it uses.
void quietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  if (void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
      set(&silentAlsa);
  }
}
#else
void quietAlsa() {}
#endif

constexpr int kDeviceChannels = 1;
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;
constexpr double kRunawayRatio = 2;  // sound taken per second of clock that no real device reaches

double wallSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

bool SinkPace::note(double seconds, double now) {
  if (start_ < 0) start_ = now;
  taken_ += seconds;
  const double wall = now - start_;
  // A clock drifting a little never doubles the pace; a sink that never waits does.
  if (taken_ - wall > lead_ && taken_ > kRunawayRatio * wall) runaway_ = true;
  return runaway_;
}

void SinkPace::reset() {
  start_ = -1;
  taken_ = 0;
  runaway_ = false;
}

struct MixerAudio::Impl {
  Log& log;
  bool open = false;
  bool silenced = false;  // for good: no device, or a sink that never waits
  bool muted = false;
  int volume = MIX_MAX_VOLUME;  // of every channel
  bool audioInit = false;
  const MixerLibrary* mix = nullptr;  // loaded with the first opening
  double quiet = 0;                   // seconds with nothing playing
  double bytesPerSecond = 0;
  SinkPace pace;
  std::map<std::string, Mix_Chunk*> chunks;  // decoded for the device as opened now
  std::vector<int> owner;                    // the source each channel last played for (0: none)

  explicit Impl(Log& l) : log(l) {}

  static void postMix(void* self, Uint8*, int len) {
    auto* m = static_cast<Impl*>(self);
    if (m->bytesPerSecond <= 0) return;
    // No waiting here: the thread holds the device's lock, and a thread that sleeps
    // holding it and takes it again at once starves the game's own calls. The game's
    // next frame closes the device instead.
    m->pace.note(len / m->bytesPerSecond, wallSeconds());
  }

  void giveUp(const std::string& why) {
    log.write("sound: " + why + "; playing silently");
    silenced = true;
  }

  bool ensureOpen() {
    if (open) return true;
    if (silenced || muted) return false;
    quietAlsa();
    if (!audioInit) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        giveUp(std::string("no audio device (") + SDL_GetError() + ")");
        return false;
      }
      audioInit = true;
    }
    // The clips are mono: opened mono, the device keeps each one decoded at the size of
    // its file, not twice that; a device that takes only more channels is given them.
    if (!mix) {
      std::string why;
      if (!(mix = mixerLibrary(&why))) {
        giveUp("no sound library (" + why + ")");
        return false;
      }
    }
    if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, kDeviceChannels, 1024) != 0) {
      giveUp(std::string("no audio device (") + SDL_GetError() + ")");
      return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    mix->QueryFormat(&freq, &format, &channels);
    bytesPerSecond = static_cast<double>(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    pace.reset();
    open = true;
    quiet = 0;
    owner.assign(static_cast<size_t>(mix->AllocateChannels(kFirstChannels)), 0);
#ifndef __EMSCRIPTEN__
    // A page has no sound thread to spin: the browser asks for sound on its own clock,
    // on the page's one thread, and fills its buffers in a burst when it starts.
    mix->SetPostMix(&Impl::postMix, this);
#endif
    return true;
  }

  void close() {
    if (!open) return;
    mix->HaltChannel(-1);
    mix->SetPostMix(nullptr, nullptr);
    for (auto& [file, chunk] : chunks)
      if (chunk) mix->FreeChunk(chunk);
    chunks.clear();
    owner.clear();
    mix->CloseAudio();
    open = false;
  }

  template <class F>
  void each(int source, F f) {
    if (source == 0 || !open) return;
    for (size_t c = 0; c < owner.size(); ++c)
      if (owner[c] == source) f(static_cast<int>(c));
  }

  // Decoded once per file and opening; a file that cannot be decoded is reported once.
  std::map<std::string, bool> undecodable;
  Mix_Chunk* decode(const AudioClip& clip) {
    const std::string key = clip.file.string();
    if (auto it = chunks.find(key); it != chunks.end()) return it->second;
    Mix_Chunk* chunk = mix->LoadWAV_RW(SDL_RWFromFile(key.c_str(), "rb"), 1);
    if (!chunk && !undecodable[key])
      log.write("sound '" + clip.path + "': cannot decode " + key + ": " + SDL_GetError());
    if (!chunk) undecodable[key] = true;
    chunks[key] = chunk;
    return chunk;
  }
};

MixerAudio::MixerAudio(Log& log) : impl_(std::make_unique<Impl>(log)) {}

MixerAudio::~MixerAudio() {
  impl_->close();
  if (impl_->audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::play(const AudioClip& clip, int source) {
  Impl& m = *impl_;
  if (m.open && m.pace.runaway()) tick(0);
  if (!m.ensureOpen()) return;
  Mix_Chunk* chunk = m.decode(clip);
  if (!chunk) return;
  int channel = m.mix->PlayChannelTimed(-1, chunk, 0, -1);
  if (channel < 0 && m.owner.size() < static_cast<size_t>(kMaxChannels)) {
    // Every channel is busy: grow the pool once and try again.
    m.owner.resize(
        static_cast<size_t>(m.mix->AllocateChannels(static_cast<int>(m.owner.size()) * 2)), 0);
    channel = m.mix->PlayChannelTimed(-1, chunk, 0, -1);
  }
  if (channel < 0) return;  // too many sounds at once: this one is dropped
  m.quiet = 0;
  m.mix->Volume(channel, m.volume);
  m.mix->GroupChannel(channel, source);
  m.owner[static_cast<size_t>(channel)] = source;
}

void MixerAudio::pause(int source) {
  impl_->each(source, [this](int c) { impl_->mix->Pause(c); });
}
void MixerAudio::resume(int source) {
  impl_->each(source, [this](int c) { impl_->mix->Resume(c); });
}
void MixerAudio::stop(int source) {
  impl_->each(source, [this](int c) { impl_->mix->HaltChannel(c); });
}

void MixerAudio::release(int source) {
  stop(source);
  impl_->each(source, [this](int c) {
    impl_->mix->GroupChannel(c, -1);
    impl_->owner[static_cast<size_t>(c)] = 0;
  });
}

// Muted, nothing plays and the device is closed; the next clip after unmuting opens it.
void MixerAudio::setMuted(bool muted) {
  impl_->muted = muted;
  if (muted) impl_->close();
}

void MixerAudio::setVolume(float volume) {
  impl_->volume = static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  if (impl_->open) impl_->mix->Volume(-1, impl_->volume);
}

void MixerAudio::tick(double seconds) {
  Impl& m = *impl_;
  if (!m.open) return;
  if (m.pace.runaway()) {
    const double taken = m.pace.taken();
    m.close();
    m.giveUp("the audio device takes sound far faster than it plays it (" +
             std::to_string(static_cast<int>(taken + 0.5)) + " s of it at once)");
    return;
  }
  m.quiet = m.mix->Playing(-1) > 0 ? 0 : m.quiet + std::max(0.0, seconds);
  if (m.quiet >= kIdleSeconds) m.close();
}

bool MixerAudio::isOpen() const {
  return impl_->open;
}
int MixerAudio::playing() const {
  return impl_->open ? impl_->mix->Playing(-1) : 0;
}
int MixerAudio::paused() const {
  return impl_->open ? impl_->mix->Paused(-1) : 0;
}
int MixerAudio::channelsOf(int source) const {
  return impl_->open ? impl_->mix->GroupCount(source) : 0;
}
bool MixerAudio::silenced() const {
  return impl_->silenced;
}

std::unique_ptr<MixerAudio> openMixerAudio(Log& log) {
  return std::make_unique<MixerAudio>(log);
}

}  // namespace gt
