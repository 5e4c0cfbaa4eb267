// Sound: the engine's sound service, sound sources and the recording device.
#include "platform/audio.h"

#include "platform/engine.h"
#include "platform/recent.h"

namespace gt {

void RecordingAudioDevice::play(const AudioClip& clip, int source) {
  note({SoundCall::Kind::Play, source, clip.name});
}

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

void Audio::setDevice(std::unique_ptr<AudioDevice> device) {
  device_ = device ? std::move(device) : std::make_unique<RecordingAudioDevice>();
  device_->setMuted(muted_);
}

void Audio::setMuted(bool muted) {
  muted_ = muted;
  device_->setMuted(muted);
}

std::vector<std::string> Audio::takePlayed() {
  return std::exchange(played_, {});
}

// A copy (a spawned object's source) gets its own channel group when it first plays.
SoundSource::SoundSource(const SoundSource& other) : Component(other), id_(0) {}

SoundSource::~SoundSource() {
  if (id_ != 0) engine().audio().device().release(id_);
}

void SoundSource::describe(TypeBuilder<SoundSource>&) {}

int SoundSource::id() {
  if (id_ == 0) id_ = engine().audio().newSourceId();
  return id_;
}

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
