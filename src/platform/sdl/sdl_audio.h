// The SDL2_mixer sound device: clips decoded once, one channel group per sound source.
#pragma once

#include <memory>

#include "platform/audio.h"

namespace gt {

class Log;

/// Opens the sound device (SDL_AUDIODRIVER chooses the driver as usual). When there is
/// none, writes one line to `log` and returns nullptr: the caller keeps the silent
/// recording device and the game goes on.
std::unique_ptr<AudioDevice> openMixerAudio(Log& log);

}  // namespace gt
