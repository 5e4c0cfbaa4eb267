// Sound: the engine's sound service, sound sources and the recording device.
#include "platform/audio.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/recent.h"

namespace gt {

// Sound sources hand their clips to the engine's sound service, which notes the name and passes
// the clip to the current device under the source's number. That device is the recording one until
// another is set. Mute and settings are kept in the service and sent on at every change, so a new
// device can take them over.
void RecordingAudioDevice::play(const AudioClip& clip, int source) {
  note({SoundCall::Kind::Play, source, clip.name});
}

// The list is cut back before the new call is added, so the newest call is never the one dropped.
void RecordingAudioDevice::note(SoundCall call) {
  keepRecent(calls, kKept);
  calls.push_back(std::move(call));
}

void Audio::notePlayed(const AudioClip& clip) {
  keepRecent(played_, kKept);
  played_.push_back(clip.name);
}

Audio::Audio() : device_(std::make_unique<RecordingAudioDevice>()) {}
Audio::~Audio() = default;

// A missing key leaves the default in place. A stored volume of 150 is read as 100.
SoundSettings SoundSettings::read(const Prefs& prefs) {
  SoundSettings s;
  if (prefs.hasKey(kOnKey)) s.on = prefs.getInt(kOnKey) != 0;
  if (prefs.hasKey(kVolumeKey)) s.volume = std::clamp(prefs.getInt(kVolumeKey), 0, 100);
  return s;
}

void SoundSettings::write(Prefs& prefs) const {
  prefs.setInt(kOnKey, on ? 1 : 0);
  prefs.setInt(kVolumeKey, std::clamp(volume, 0, 100));
}

// Null brings back the recording device, so there is always one to call.
void Audio::setDevice(std::unique_ptr<AudioDevice> device) {
  device_ = device ? std::move(device) : std::make_unique<RecordingAudioDevice>();
  applyToDevice();
}

void Audio::setMuted(bool muted) {
  muted_ = muted;
  applyToDevice();
}

void Audio::setSettings(const SoundSettings& settings) {
  settings_ = settings;
  settings_.volume = std::clamp(settings_.volume, 0, 100);
  applyToDevice();
}

// Turns the volume from 0..100 into 0..1, so 75 becomes 0.75.
void Audio::applyToDevice() {
  device_->setVolume(static_cast<float>(settings_.volume) / 100.0f);
  device_->setMuted(muted());
}

// Leaves an empty list behind, so the next call gives only what played since.
std::vector<std::string> Audio::takePlayed() {
  return std::exchange(played_, {});
}

// A copy (a spawned object's source) gets its own channel group when it first plays.
SoundSource::SoundSource(const SoundSource& other) : Component(other), id_(0) {}

SoundSource::~SoundSource() {
  if (id_ != 0) engine().audio().device().release(id_);
}

void SoundSource::describe(TypeBuilder<SoundSource>&) {}

// Zero means no number yet; one is taken at first use, and the destructor releases only a number
// that was taken.
int SoundSource::id() {
  if (id_ == 0) id_ = engine().audio().newSourceId();
  return id_;
}

// A null clip is ignored. Others are noted even while muted.
void SoundSource::playOneShot(ClipRef clip) {
  if (!clip) return;
  auto& audio = engine().audio();
  audio.notePlayed(*clip);
  audio.device().play(*clip, id());
}

void SoundSource::pause() {
  engine().audio().device().pause(id());
}
void SoundSource::unpause() {
  engine().audio().device().resume(id());
}
void SoundSource::stop() {
  engine().audio().device().stop(id());
}

void registerAudioComponents(ComponentRegistry& r) {
  r.add<SoundSource>("SoundSource");
}

}  // namespace gt
