// The sound device on SDL's core audio: opened while sounds play, clips decoded per opening,
// mixed in SDL's callback (platform/sound_mix.h), channels tagged with their source.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <system_error>
#include <thread>
#endif

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include "platform/log.h"
#include "platform/sound_mix.h"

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

constexpr int kDeviceRate = 44100;
constexpr Uint16 kDeviceSamples = 1024;  // per callback: 23 ms at 44.1 kHz
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;
constexpr double kRunawayRatio = 2;  // sound taken per second of clock that no real device reaches

[[maybe_unused]] double wallSeconds() {  // not on a page: see the callback
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// Holds SDL's device lock: the callback reads the channels under it, so every change to
// them from the game's thread is made under it too.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

struct FreeWav {
  void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

// A WAV file's samples in the device's format, or nothing with the reason in `why`.
std::optional<std::vector<int16_t>> loadClip(const std::string& file, const SDL_AudioSpec& to,
                                             std::string& why) {
  SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
  SDL_AudioSpec format{};
  Uint8* raw = nullptr;
  Uint32 bytes = 0;
  if (!in || !SDL_LoadWAV_RW(in, 1, &format, &raw, &bytes)) {
    why = SDL_GetError();
    return std::nullopt;
  }
  std::unique_ptr<Uint8, FreeWav> wav(raw);
  SDL_AudioCVT cvt{};
  const int built = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, to.format,
                                      to.channels, to.freq);
  if (built < 0) {
    why = SDL_GetError();
    return std::nullopt;
  }
  std::vector<int16_t> samples;
  if (built == 0) {  // already in the device's format
    samples.resize(bytes / sizeof(int16_t));
    std::memcpy(samples.data(), raw, samples.size() * sizeof(int16_t));
    return samples;
  }
  // Converted once here, so SDL's thread never resamples: the device took the rate it has.
  std::vector<Uint8> work(static_cast<size_t>(bytes) * static_cast<size_t>(cvt.len_mult));
  std::memcpy(work.data(), raw, bytes);
  wav.reset();
  cvt.buf = work.data();
  cvt.len = static_cast<int>(bytes);
  if (SDL_ConvertAudio(&cvt) != 0) {
    why = SDL_GetError();
    return std::nullopt;
  }
  samples.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));
  return samples;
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
  using Clips = std::map<std::string, std::optional<std::vector<int16_t>>>;
  // What a closing device's callback read, kept until SDL has closed the device.
  struct Closing {
    SDL_AudioDeviceID device = 0;  // 0: none to close
    Clips clips;
    std::vector<MixChannel> channels;
    std::vector<int32_t> scratch;
  };

  Log& log;
  SDL_AudioDeviceID device = 0;  // 0: closed
  bool silenced = false;         // for good: no device, or a sink that never waits
  bool muted = false;
  int gain = MixChannel::kUnity;  // of every channel
  bool audioInit = false;         // this mixer holds SDL's sound subsystem
  double quiet = 0;               // seconds with nothing playing
  double bytesPerSecond = 0;
  SinkPace pace;
  SDL_AudioSpec obtained{};  // as the device was opened
  // Decoded for the device as opened now (nothing: the file cannot be decoded); the
  // channels point into these, so they go only with the device closed.
  Clips clips;
  std::set<std::string> undecodable;  // reported once a run
  std::vector<MixChannel> channels;   // read by the callback, changed under the device's lock
  std::vector<int32_t> scratch;       // the callback's sums, sized at opening

#ifndef __EMSCRIPTEN__
  // Closes the last device and quits SDL's sound; joined before SDL's sound is used again.
  std::thread closer;
#endif

  explicit Impl(Log& l) : log(l) {}
  ~Impl() {
    settle();
    shut(open() ? take() : Closing{}, audioInit);
  }

  bool open() const {
    return device != 0;
  }

  // SDL's sound thread, holding the device's lock. Nothing here allocates, logs or waits:
  // a thread that sleeps holding the lock and takes it again at once starves the game's
  // own calls, so a runaway sink is only noted, and the game's next frame closes the device.
  static void SDLCALL fill(void* self, Uint8* stream, int len) {
    auto* m = static_cast<Impl*>(self);
    std::span<int16_t> out(reinterpret_cast<int16_t*>(stream),
                           static_cast<size_t>(len) / sizeof(int16_t));
    mixChannels(m->channels, m->scratch, out);
#ifndef __EMSCRIPTEN__
    // A page has no sound thread to spin: the browser asks for sound on its own clock,
    // on the page's one thread, and fills its buffers in a burst when it starts.
    if (m->bytesPerSecond > 0) m->pace.note(len / m->bytesPerSecond, wallSeconds());
#endif
  }

  void giveUp(const std::string& why) {
    log.write("sound: " + why + "; playing silently");
    silenced = true;
  }

  bool ensureOpen() {
    if (open()) return true;
    if (silenced || muted) return false;
    settle();  // a device still closing: SDL's sound is quit before it is started afresh
    quietAlsa();
    if (!audioInit) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        giveUp(std::string("no audio device (") + SDL_GetError() + ")");
        return false;
      }
      audioInit = true;
    }
    // The clips are mono: asked for mono, and held to it, so a decoded clip is the size of
    // its file (SDL spreads it over a device's channels as it passes it on). The rate may
    // change: the clips are converted to it once, at decoding.
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceSamples;
    want.callback = &Impl::fill;
    want.userdata = this;
    obtained = SDL_AudioSpec{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!open()) {
      giveUp(std::string("no audio device (") + SDL_GetError() + ")");
      release(Closing{});  // silenced for good: SDL's sound is of no more use
      return false;
    }
    // Opened paused: everything the callback reads is ready before it first runs.
    bytesPerSecond = static_cast<double>(obtained.freq) * obtained.channels * sizeof(int16_t);
    scratch.assign(std::max<size_t>(obtained.size / sizeof(int16_t), 1), 0);
    channels.assign(kFirstChannels, MixChannel{});
    pace.reset();
    quiet = 0;
    SDL_PauseAudioDevice(device, 0);
    return true;
  }

  // The device closes for quiet, for mute or for giving up, and the decoded clips go with it.
  void close() {
    if (open()) release(take());
  }

  // Takes from the device what its callback reads. SDL runs no callback of a paused device
  // once the pause returns (it pauses under the lock the callback holds); the moves are
  // made under that lock too, so even a callback that ran would find nothing to play.
  Closing take() {
    SDL_PauseAudioDevice(device, 1);
    Closing c;
    {
      DeviceLock lock(device);
      c = Closing{device, std::move(clips), std::move(channels), std::move(scratch)};
      clips.clear();  // left empty whatever a move leaves behind
      channels.clear();
      scratch.clear();
    }
    device = 0;
    return c;
  }

  // The device closed, then SDL's sound quit if asked; what the callback read dies after.
  static void shut(Closing c, bool quit) {
    if (c.device) SDL_CloseAudioDevice(c.device);
    if (quit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // SDL's close waits for its sound thread (ALSA's first sleeps for two buffers: ~90 ms)
  // and quitting SDL's sound stops ALSA's thread that looks for new devices every second:
  // neither belongs on the game's thread, so the closer does both.
  void release(Closing c) {
#ifdef __EMSCRIPTEN__
    // A page has no threads and watches no devices: closed here, SDL's sound kept.
    shut(std::move(c), false);
#else
    settle();
    const SDL_AudioDeviceID id = c.device;
    const bool quit = audioInit;
    audioInit = false;
    try {
      closer = std::thread(&Impl::shut, std::move(c), quit);
    } catch (const std::system_error&) {  // no thread to be had: closed here instead
      shut(Closing{id, {}, {}, {}}, quit);
    }
#endif
  }

  void settle() {
#ifndef __EMSCRIPTEN__
    if (closer.joinable()) closer.join();
#endif
  }

  // Decoded once per file and opening; a file that cannot be decoded is reported once.
  const std::vector<int16_t>* decode(const AudioClip& clip) {
    const std::string key = clip.file.string();
    auto it = clips.find(key);
    if (it == clips.end()) {
      std::string why;
      it = clips.emplace(key, loadClip(key, obtained, why)).first;
      if (!it->second && undecodable.insert(key).second)
        log.write("sound '" + clip.path + "': cannot decode " + key + ": " + why);
    }
    return it->second ? &*it->second : nullptr;
  }

  // A free channel, the pool grown once when every one is busy; null when it is full.
  MixChannel* freeChannel() {
    for (MixChannel& c : channels)
      if (!c.busy()) return &c;
    if (channels.size() >= static_cast<size_t>(kMaxChannels)) return nullptr;
    const size_t first = channels.size();
    channels.resize(std::min(first * 2, static_cast<size_t>(kMaxChannels)));
    return &channels[first];
  }

  template <class F>
  void each(int source, F f) {
    if (source == 0 || !open()) return;
    DeviceLock lock(device);
    for (MixChannel& c : channels)
      if (c.busy() && c.source == source) f(c);
  }

  template <class P>
  int count(P p) const {
    if (!open()) return 0;
    DeviceLock lock(device);
    return static_cast<int>(std::count_if(channels.begin(), channels.end(),
                                          [&](const MixChannel& c) { return c.busy() && p(c); }));
  }
};

MixerAudio::MixerAudio(Log& log) : impl_(std::make_unique<Impl>(log)) {}

MixerAudio::~MixerAudio() = default;

void MixerAudio::play(const AudioClip& clip, int source) {
  Impl& m = *impl_;
  if (m.open() && m.pace.runaway()) tick(0);
  if (!m.ensureOpen()) return;
  const std::vector<int16_t>* samples = m.decode(clip);
  if (!samples || samples->empty()) return;
  DeviceLock lock(m.device);
  MixChannel* c = m.freeChannel();
  if (!c) return;  // too many sounds at once: this one is dropped
  c->samples = samples->data();
  c->length = samples->size();
  c->position = 0;
  c->gain = m.gain;
  c->source = source;
  c->paused = false;
  m.quiet = 0;
}

void MixerAudio::pause(int source) {
  impl_->each(source, [](MixChannel& c) { c.paused = true; });
}
void MixerAudio::resume(int source) {
  impl_->each(source, [](MixChannel& c) { c.paused = false; });
}
void MixerAudio::stop(int source) {
  impl_->each(source, [](MixChannel& c) { c.free(); });
}

// A stopped channel is nobody's already: the source's channels are free for others.
void MixerAudio::release(int source) {
  stop(source);
}

// Muted, nothing plays and the device is closed; the next clip after unmuting opens it.
void MixerAudio::setMuted(bool muted) {
  impl_->muted = muted;
  if (muted) impl_->close();
}

void MixerAudio::setVolume(float volume) {
  Impl& m = *impl_;
  m.gain = mixGain(volume);
  if (!m.open()) return;
  DeviceLock lock(m.device);
  for (MixChannel& c : m.channels) c.gain = m.gain;
}

void MixerAudio::tick(double seconds) {
  Impl& m = *impl_;
  if (!m.open()) return;
  if (m.pace.runaway()) {
    double taken = 0;
    {
      DeviceLock lock(m.device);
      taken = m.pace.taken();
    }
    m.close();
    m.giveUp("the audio device takes sound far faster than it plays it (" +
             std::to_string(static_cast<int>(taken + 0.5)) + " s of it at once)");
    return;
  }
  m.quiet = playing() > 0 ? 0 : m.quiet + std::max(0.0, seconds);
  if (m.quiet >= kIdleSeconds) m.close();
}

bool MixerAudio::isOpen() const {
  return impl_->open();
}
int MixerAudio::playing() const {
  return impl_->count([](const MixChannel&) { return true; });
}
int MixerAudio::paused() const {
  return impl_->count([](const MixChannel& c) { return c.paused; });
}
int MixerAudio::channelsOf(int source) const {
  if (source == 0) return 0;
  return impl_->count([source](const MixChannel& c) { return c.source == source; });
}
bool MixerAudio::silenced() const {
  return impl_->silenced;
}
void MixerAudio::settle() {
  impl_->settle();
}

std::unique_ptr<MixerAudio> openMixerAudio(Log& log) {
  return std::make_unique<MixerAudio>(log);
}

}  // namespace gt
