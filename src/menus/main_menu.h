// The main menu: the pulsing logo, the best score and level, and the play button.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace gt {

/// Runs the main menu scene. Every field is the designer's; the component keeps no
/// state of its own and uses the sound source on its own object.
class MainMenu : public Component {
 public:
  Obj _Logo;        ///< its local scale pulses without end
  Obj _PlayButton;  ///< a tapped object named like this one starts the game
  Obj _BestScore;   ///< world text showing the stored "HighScore"
  Obj _BestLevel;   ///< world text showing the stored "HighLevel"
  std::string _NextScene = "Game";
  ClipRef MenuSound = nullptr;

  static void describe(TypeBuilder<MainMenu>& t);

  /// A game left through its pause menu arrives here with the time scale still at 0.
  void onLoad() override;
  void onStart() override;
  /// Escape quits; a "Fire1" tap on the play button loads `_NextScene`.
  void onUpdate() override;
  float idleSeconds() const override { return kForever; }  // it only answers input

 private:
  /// Starts the logo's endless pulse: up to 1.1 over 6 s, down to 0.9 over 5 s, each
  /// pass restarting from the scale the logo had when the pulse began.
  void AnimateLogo();
  void showRecord(Obj text, std::string_view key);
};

}  // namespace gt
