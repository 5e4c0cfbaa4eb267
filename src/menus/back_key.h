// The way back from a page: the phone's back key (Escape here) and the page's back arrow.
#pragma once

#include <string>

#include "platform/engine.h"

namespace gt {

/// Sits on every page but the main menu, so that the back key never strands the player.
/// Escape, or a click bound to `GoBack`, opens `_scene`: the page this one is reached
/// from, the main menu for the pages that open straight from it.
class BackKey : public Component {
 public:
  std::string _scene = "MainMenu";

  static void describe(TypeBuilder<BackKey>& t);
  /// Escape went down in this frame: go back.
  void onUpdate() override;
  void GoBack();
  /// `_scene` must name a scene of the app: a wrong name would leave the key dead.
  std::string validate() const override;
};

}  // namespace gt
