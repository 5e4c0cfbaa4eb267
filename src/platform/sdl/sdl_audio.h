// The sound device on SDL's core audio: opened while sounds play, clips decoded per opening,
// channels tagged with their source.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio.h"

namespace gt {

class Log;

/// Tells a sound sink that never waits. Real devices take samples as they play them; some
/// sinks (ALSA's "null", a few virtual devices) take them at once, and SDL's sound thread
/// would then spin on a whole core. `note` is told each buffer the device takes and the
/// wall-clock time; the sink never waits when the sound taken runs more than `lead`
/// seconds ahead of the clock at more than twice its pace (a clock drifting a little over
/// a long game never does).
class SinkPace {
 public:
  explicit SinkPace(double lead = 1.0) : lead_(lead) {}
  /// `seconds`: the length of sound just taken; `now`: wall-clock seconds. True once the
  /// sink has shown it never waits.
  bool note(double seconds, double now);
  bool runaway() const { return runaway_.load(); }
  /// Starts afresh (a device opened again).
  void reset();
  double taken() const { return taken_; }

 private:
  double lead_;
  double start_ = -1;
  double taken_ = 0;
  std::atomic<bool> runaway_{false};
};

/// The game's own mixer on SDL's sound device. It opens the device on the first clip played
/// (never while muted) and closes it again after `kIdleSeconds` with nothing playing, so a
/// game sitting on a menu keeps no sound thread. A device closed (for quiet, for mute, or
/// given up on) quits SDL's sound subsystem too, both on a thread of the mixer's own, so the
/// frame that closes never waits for SDL; the next clip waits for that thread first and
/// starts SDL's sound afresh, and so does the destructor. On a page (no threads) the device
/// closes at once and SDL's sound stays started. Clips are WAV files (SDL_LoadWAV), decoded
/// once per opening to the device's format and freed once the device is closed. Each clip
/// plays on a channel of a pool that grows to a cap; a clip played while every channel is
/// busy is dropped. A device that cannot be opened, a sink that never waits, or a file that
/// cannot be decoded is reported in one log line and the game goes on without that sound.
class MixerAudio : public AudioDevice {
 public:
  static constexpr double kIdleSeconds = 4.0;
  explicit MixerAudio(Log& log);
  ~MixerAudio() override;

  void play(const AudioClip& clip, int source) override;
  void pause(int source) override;
  void resume(int source) override;
  void stop(int source) override;
  void release(int source) override;
  void setMuted(bool muted) override;
  void setVolume(float volume) override;

  /// Called once a frame with the seconds since the last call: closes the device after
  /// a quiet spell or when its sink turned out never to wait.
  void tick(double seconds);
  /// Whether SDL's device is open now.
  bool isOpen() const;
  /// Channels playing now, paused ones too; of those, the paused ones; of those, a
  /// source's (0 while the device is closed).
  int playing() const;
  int paused() const;
  int channelsOf(int source) const;
  /// Whether the device gave up for good (none there, or a sink that never waits).
  bool silenced() const;
  /// Waits until a device that was closed is closed for good and SDL's sound subsystem
  /// quit (SDL_WasInit(SDL_INIT_AUDIO) is then 0, if nothing else started it); returns at
  /// once when nothing is closing, and always on a page. Call it before quitting another
  /// of SDL's subsystems: SDL starts and quits them on one thread at a time.
  void settle();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The mixer device for this machine (SDL_AUDIODRIVER chooses the driver as usual). Opens
/// nothing yet: see MixerAudio.
std::unique_ptr<MixerAudio> openMixerAudio(Log& log);

}  // namespace gt
