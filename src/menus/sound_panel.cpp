// The sound switch and volume of the settings panel.
#include "menus/sound_panel.h"

#include <algorithm>
#include <string>

namespace gt {

void SoundPanel::describe(TypeBuilder<SoundPanel>& t) {
  t.object("_SwitchLabel", &SoundPanel::_SwitchLabel)
      .object("_VolumeLabel", &SoundPanel::_VolumeLabel)
      .object("_VolumeSteps", &SoundPanel::_VolumeSteps)
      .field("_VolumeStep", &SoundPanel::_VolumeStep)
      .field("MenuSound", &SoundPanel::MenuSound)
      .op("ToggleSound", &SoundPanel::ToggleSound)
      .op("VolumeUp", &SoundPanel::VolumeUp)
      .op("VolumeDown", &SoundPanel::VolumeDown);
}

void SoundPanel::onLoad() {
  show();
}

void SoundPanel::ToggleSound() {
  SoundSettings s = engine().audio().settings();
  s.on = !s.on;
  if (s.on && s.volume <= 0) s.volume = std::max(1, _VolumeStep);  // on must be heard
  change(s);
}

void SoundPanel::VolumeUp() {
  SoundSettings s = engine().audio().settings();
  s.volume = std::min(100, s.volume + std::max(1, _VolumeStep));
  s.on = true;  // turning it up is asking to hear it
  change(s);
}

void SoundPanel::VolumeDown() {
  SoundSettings s = engine().audio().settings();
  s.volume = std::max(0, s.volume - std::max(1, _VolumeStep));
  change(s);
}

void SoundPanel::change(SoundSettings s) {
  s.write(engine().prefs());
  engine().audio().setSettings(s);
  show();
  if (auto* source = gameObject().get<SoundSource>(); source && MenuSound)
    source->playOneShot(MenuSound);
}

void SoundPanel::show() {
  const SoundSettings& s = engine().audio().settings();
  if (_SwitchLabel)
    if (auto* text = _SwitchLabel->get<UIText>()) text->text = s.on ? "On" : "Off";
  if (_VolumeLabel)
    if (auto* text = _VolumeLabel->get<UIText>()) text->text = std::to_string(s.volume) + "%";
  if (!_VolumeSteps) return;
  // Step i of n is lit once the volume reaches its share; all of them dim while the
  // sound is off, the level kept for when it comes back.
  const auto& steps = _VolumeSteps->children();
  const size_t n = steps.size();
  for (size_t i = 0; i < n; ++i)
    if (auto* step = steps[i]->get<UIImage>()) {
      const bool lit = static_cast<size_t>(s.volume) * n >= (i + 1) * 100;
      step->color.a = lit ? (s.on ? 1.0f : 0.4f) : 0.15f;
    }
}

}  // namespace gt
