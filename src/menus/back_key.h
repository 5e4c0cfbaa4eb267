// The phone's back key (Escape here) on the pages: it goes back instead of doing nothing.
#pragma once

#include <string>

#include "platform/engine.h"

namespace gt {

/// Sits on every page but the main menu, so that the back key never strands the player.
/// Escape opens `_scene`: the page this one opens from, or the main menu for the pages
/// that open straight from it. (The back arrow on screen always goes home.)
class BackKey : public Component {
 public:
  std::string _scene = "MainMenu";

  static void describe(TypeBuilder<BackKey>& t);
  /// Escape went down in this frame: open `_scene`.
  void onUpdate() override;
  float idleSeconds() const override { return kForever; }  // it only answers input
  /// `_scene` must name a scene of the app: a wrong name would leave the key dead.
  std::string validate() const override;
};

}  // namespace gt
