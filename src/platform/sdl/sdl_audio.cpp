// The SDL2_mixer sound device: clips decoded once, one channel group per sound source.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include "platform/log.h"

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
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&silentAlsa);
  }
}
#else
void quietAlsa() {}
#endif

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;

class MixerAudioDevice : public AudioDevice {
 public:
  explicit MixerAudioDevice(Log& log) : log_(log) {
    owner_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
  }
  ~MixerAudioDevice() override {
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void play(const AudioClip& clip, int source) override {
    Mix_Chunk* chunk = decode(clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0 && owner_.size() < static_cast<size_t>(kMaxChannels)) {
      // Every channel is busy: grow the pool once and try again.
      owner_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(owner_.size()) * 2)), 0);
      channel = Mix_PlayChannel(-1, chunk, 0);
    }
    if (channel < 0) return;  // too many sounds at once: this one is dropped
    Mix_Volume(channel, muted_ ? 0 : MIX_MAX_VOLUME);
    Mix_GroupChannel(channel, source);
    owner_[static_cast<size_t>(channel)] = source;
  }
  void pause(int source) override { each(source, [](int c) { Mix_Pause(c); }); }
  void resume(int source) override { each(source, [](int c) { Mix_Resume(c); }); }
  void stop(int source) override { each(source, [](int c) { Mix_HaltChannel(c); }); }
  void release(int source) override {
    stop(source);
    each(source, [this](int c) {
      Mix_GroupChannel(c, -1);
      owner_[static_cast<size_t>(c)] = 0;
    });
  }
  void setMuted(bool muted) override {
    muted_ = muted;
    Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
  }

 private:
  template <class F>
  void each(int source, F f) {
    if (source == 0) return;
    for (size_t c = 0; c < owner_.size(); ++c)
      if (owner_[c] == source) f(static_cast<int>(c));
  }
  // Decoded once per file; a file that cannot be decoded is reported once.
  Mix_Chunk* decode(const AudioClip& clip) {
    const std::string key = clip.file.string();
    auto it = chunks_.find(key);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(key.c_str());
    if (!chunk) log_.write("sound '" + clip.path + "': cannot decode " + key + ": " + Mix_GetError());
    chunks_[key] = chunk;
    return chunk;
  }

  Log& log_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<int> owner_;  // the source each channel last played for (0: none)
  bool muted_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> openMixerAudio(Log& log) {
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.write(std::string("sound: no audio device (") + SDL_GetError() + "); playing silently");
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log.write(std::string("sound: no audio device (") + Mix_GetError() + "); playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<MixerAudioDevice>(log);
}

}  // namespace gt
