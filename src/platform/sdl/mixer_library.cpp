// SDL_mixer's functions the sound device calls, loaded with the first sound on desktops.
#include "platform/sdl/mixer_library.h"

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
// Set under the same condition as the dlfcn.h include: load() then looks the functions up by name
// at run time, and otherwise takes the addresses of the linked ones.
#define GEMTAP_MIXER_LOADED_LATE 1
#endif

namespace gt {

namespace {

#ifdef GEMTAP_MIXER_LOADED_LATE
constexpr const char* kMixerFile = "libSDL2_mixer-2.0.so.0";

// The cast takes its type from the field passed as `out`, so nothing checks that the named
// function really has that signature. Only the first name not found is kept, for the error
// message.
template <class F>
bool find(void* lib, const char* name, F& out, std::string& missing) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  if (!out && missing.empty()) missing = name;
  return out != nullptr;
}

// A null OpenAudio in the result means failure; mixerLibrary() tests no other field.
MixerLibrary load(std::string& error) {
  MixerLibrary m;
  // Kept loaded once loaded: unloading the decoders again gains little next to a
  // device opening again and again.
  void* lib = dlopen(kMixerFile, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    // dlerror() may return null, which must not reach the string concatenation.
    const char* why = dlerror();
    error = std::string("cannot load ") + kMixerFile + " (" + (why ? why : "not found") + ")";
    return m;
  }
  std::string missing;
  find(lib, "Mix_OpenAudio", m.OpenAudio, missing);
  find(lib, "Mix_QuerySpec", m.QueryFormat, missing);
  find(lib, "Mix_AllocateChannels", m.AllocateChannels, missing);
  find(lib, "Mix_SetPostMix", m.SetPostMix, missing);
  find(lib, "Mix_HaltChannel", m.HaltChannel, missing);
  find(lib, "Mix_FreeChunk", m.FreeChunk, missing);
  find(lib, "Mix_CloseAudio", m.CloseAudio, missing);
  find(lib, "Mix_LoadWAV_RW", m.LoadWAV_RW, missing);
  find(lib, "Mix_PlayChannelTimed", m.PlayChannelTimed, missing);
  find(lib, "Mix_Volume", m.Volume, missing);
  find(lib, "Mix_GroupChannel", m.GroupChannel, missing);
  find(lib, "Mix_Pause", m.Pause, missing);
  find(lib, "Mix_Resume", m.Resume, missing);
  find(lib, "Mix_Playing", m.Playing, missing);
  find(lib, "Mix_Paused", m.Paused, missing);
  find(lib, "Mix_GroupCount", m.GroupCount, missing);
  if (!missing.empty()) {
    error = std::string(kMixerFile) + " has no " + missing;
    // Other fields may already be filled; clearing this one marks the whole table unusable.
    m.OpenAudio = nullptr;
  }
  return m;
}
#else
// Here the compiler checks each signature, and a missing function fails the link, so there is no
// error to report.
MixerLibrary load(std::string&) {
  MixerLibrary m;
  m.OpenAudio = &Mix_OpenAudio;
  m.QueryFormat = &Mix_QuerySpec;
  m.AllocateChannels = &Mix_AllocateChannels;
  m.SetPostMix = &Mix_SetPostMix;
  m.HaltChannel = &Mix_HaltChannel;
  m.FreeChunk = &Mix_FreeChunk;
  m.CloseAudio = &Mix_CloseAudio;
  m.LoadWAV_RW = &Mix_LoadWAV_RW;
  m.PlayChannelTimed = &Mix_PlayChannelTimed;
  m.Volume = &Mix_Volume;
  m.GroupChannel = &Mix_GroupChannel;
  m.Pause = &Mix_Pause;
  m.Resume = &Mix_Resume;
  m.Playing = &Mix_Playing;
  m.Paused = &Mix_Paused;
  m.GroupCount = &Mix_GroupCount;
  return m;
}
#endif

}  // namespace

// Both statics are set up once, `why` first because load() writes into it. A failure is kept too:
// later calls do not try again but give the same reason. `error` is written only on failure and
// must then point to a string.
const MixerLibrary* mixerLibrary(std::string* error) {
  static std::string why;
  static const MixerLibrary library = load(why);
  if (library.OpenAudio) return &library;
  *error = why;
  return nullptr;
}

}  // namespace gt
