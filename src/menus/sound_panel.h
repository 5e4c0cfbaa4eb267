// The sound switch and volume of the settings panel.
#pragma once

#include "platform/engine.h"

namespace gt {

/// Shows and changes the player's sound settings. Every change is stored at once and
/// heard at once, in this scene and every later one. The volume goes in steps.
class SoundPanel : public Component {
 public:
  Obj _SwitchLabel;  ///< UI text on the switch: "On" or "Off"
  Obj _VolumeLabel;  ///< UI text: the volume in percent
  Obj _VolumeSteps;  ///< its child UI images, in order, light up to the volume
  int32_t _VolumeStep = 10;
  ClipRef MenuSound = nullptr;  ///< played after a change, so the new loudness is heard

  static void describe(TypeBuilder<SoundPanel>& t);
  /// Fills the panel at load, while it is still hidden, so it never shows stale values.
  void onLoad() override;

  void ToggleSound();
  void VolumeUp();
  void VolumeDown();

 private:
  void change(SoundSettings s);
  void show();
};

}  // namespace gt
