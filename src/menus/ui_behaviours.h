// Small behaviours of the app's scenes: the settings panel switch, a held pointer, a label.
#pragma once

#include <string>

#include "platform/engine.h"

namespace gt {

/// Shows and hides the settings panel.
class OnOffPanelMenu : public Component {
 public:
  Obj settings;
  static void describe(TypeBuilder<OnOffPanelMenu>& t);
  /// Flips the panel's own active flag (not whether its parents let it show).
  void PanelMenu();
};

/// Notes whether a pointer is held on its UI element and logs "Pressed" each frame it is.
class test : public Component {
 public:
  static void describe(TypeBuilder<test>& t);
  void onPointerDown() override { ispressed = true; }
  void onPointerUp() override { ispressed = false; }
  void onUpdate() override;
  float idleSeconds() const override { return kForever; }  // it only answers input
  bool pressed() const { return ispressed; }

 private:
  bool ispressed = false;
};

/// Sets the text of the UI label on its direct child "Text".
class test1 : public Component {
 public:
  static void describe(TypeBuilder<test1>& t);
  void ZadatTekst(const std::string& tekst);
};

}  // namespace gt
