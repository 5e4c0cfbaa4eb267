// SDL_mixer's functions the sound device calls, loaded with the first sound on desktops.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace gt {

/// On a Linux desktop SDL_mixer comes with a dozen decoder libraries the game never uses
/// (MIDI, tracker modules, MP3...), 2 MB resident and as many milliseconds of start-up:
/// it is loaded when the first sound plays, and a game that stays silent never loads it.
/// Elsewhere (phones, the page) these are the functions linked in.
struct MixerLibrary {
  int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunksize) = nullptr;
  int (*QueryFormat)(int* frequency, Uint16* format, int* channels) = nullptr;
  int (*AllocateChannels)(int numchans) = nullptr;
  void (*SetPostMix)(void (*mix)(void*, Uint8*, int), void* arg) = nullptr;
  int (*HaltChannel)(int channel) = nullptr;
  void (*FreeChunk)(Mix_Chunk* chunk) = nullptr;
  void (*CloseAudio)() = nullptr;
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* src, int freesrc) = nullptr;
  int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
  int (*Volume)(int channel, int volume) = nullptr;
  int (*GroupChannel)(int which, int tag) = nullptr;
  void (*Pause)(int channel) = nullptr;
  void (*Resume)(int channel) = nullptr;
  int (*Playing)(int channel) = nullptr;
  int (*Paused)(int channel) = nullptr;
  int (*GroupCount)(int tag) = nullptr;
};

/// The library, loaded on the first call; nullptr with the reason in `error` when it
/// cannot be (the game then plays silently).
const MixerLibrary* mixerLibrary(std::string* error);

}  // namespace gt
