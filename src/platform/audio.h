// Sound: clips played once on per-object sound sources, through a swappable device.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace gt {

class Log;
class Prefs;

/// The player's sound settings, kept in the preferences store under keys of their own.
struct SoundSettings {
  static constexpr std::string_view kOnKey = "SoundOn";          ///< 1 on, 0 off
  static constexpr std::string_view kVolumeKey = "SoundVolume";  ///< percent
  bool on = true;                                                ///< on while never set
  int volume = 100;                                              ///< 0 to 100; full while never set

  /// The stored settings (a stored volume outside 0 to 100 is taken to the nearest end).
  static SoundSettings read(const Prefs& prefs);
  void write(Prefs& prefs) const;
  bool operator==(const SoundSettings&) const = default;
};

/// What actually makes noise. The SDL device (the game's own mixer) plays; the recording
/// device (headless runs, tests, machines without sound) only notes the calls. Each source
/// pauses, resumes and stops its own clips only.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void play(const AudioClip& clip, int source) = 0;
  virtual void pause(int source) = 0;
  virtual void resume(int source) = 0;
  virtual void stop(int source) = 0;
  virtual void setMuted(bool muted) = 0;
  /// Loudness of everything played, from 0 to 1, at once for what is playing.
  virtual void setVolume(float /*volume*/) {}
  /// Frees everything a source holds when it goes away.
  virtual void release(int /*source*/) {}
};

/// One call made on the device, as the recording device keeps it.
struct SoundCall {
  enum class Kind { Play, Pause, Resume, Stop } kind;
  int source = 0;
  std::string clip;  ///< Play: the clip's name
};

/// Keeps the most recent calls only (at least kKept), so a long headless run stays flat.
class RecordingAudioDevice : public AudioDevice {
 public:
  static constexpr size_t kKept = 1024;
  void play(const AudioClip& clip, int source) override;
  void pause(int source) override { note({SoundCall::Kind::Pause, source, {}}); }
  void resume(int source) override { note({SoundCall::Kind::Resume, source, {}}); }
  void stop(int source) override { note({SoundCall::Kind::Stop, source, {}}); }
  void setMuted(bool m) override { muted = m; }
  void setVolume(float v) override { volume = v; }
  std::vector<SoundCall> calls;
  bool muted = false;
  float volume = 1;

 private:
  void note(SoundCall call);
};

/// The engine's sound service: the device, plus the names of the clips played since the
/// last takePlayed() (the driver's "sounds" command), whatever the device: the most recent
/// kKept of them at least, when nobody takes them.
class Audio {
 public:
  Audio();
  ~Audio();
  void setDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *device_; }
  /// Silences this run whatever the settings say (the command line's --mute).
  void setMuted(bool muted);
  /// The player's settings: sound off silences, the volume sets the loudness.
  void setSettings(const SoundSettings& settings);
  const SoundSettings& settings() const { return settings_; }
  /// Whether nothing is heard: muted for the run, sound off, or no volume.
  bool muted() const { return muted_ || !settings_.on || settings_.volume <= 0; }
  int newSourceId() { return ++lastSource_; }
  static constexpr size_t kKept = 1024;
  void notePlayed(const AudioClip& clip);
  std::vector<std::string> takePlayed();

 private:
  std::unique_ptr<AudioDevice> device_;
  std::vector<std::string> played_;
  void applyToDevice();
  int lastSource_ = 0;
  bool muted_ = false;
  SoundSettings settings_;
};

/// A sound source on an object: plays clips once, and pauses, resumes or stops what it
/// plays. No scene fields.
class SoundSource : public Component {
 public:
  SoundSource() = default;
  SoundSource(const SoundSource&);
  ~SoundSource() override;
  static void describe(TypeBuilder<SoundSource>& t);
  /// Plays the clip once; nothing for a null clip.
  void playOneShot(ClipRef clip);
  void pause();
  void unpause();
  void stop();

 private:
  int id();
  int id_ = 0;
};

void registerAudioComponents(ComponentRegistry& r);

}  // namespace gt
