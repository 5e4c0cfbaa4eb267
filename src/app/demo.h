// Components of the demo scene: a pulsing title, a spinning picture, a tap counter.
#pragma once

#include <string>

#include "platform/component.h"

namespace gt {

/// Makes the object's world text grow and fade, back and forth, without end.
/// Scene fields: "growTo" (font size at the peak), "fadeTo" (alpha at the peak), "seconds".
class DemoPulse : public Component {
 public:
  float growTo = 70;
  float fadeTo = 0.45f;
  float seconds = 1.2f;
  static void describe(TypeBuilder<DemoPulse>& t);
  void onStart() override;
};

/// Turns the object about z by "speed" degrees per second of game time.
class DemoSpin : public Component {
 public:
  float speed = 45;
  static void describe(TypeBuilder<DemoSpin>& t);
  void onUpdate() override;
};

/// The button's target: "Count" adds one to "count", shows it in the UI text of
/// "label" as "prefix" followed by the count, plays "clickSound" on the object's sound
/// source, drops a copy of "ball" from "dropFrom" (gone after "lifetime" seconds) and
/// bursts a copy of "burst" there.
class DemoCounter : public Component {
 public:
  int32_t count = 0;
  std::string prefix = "Taps: ";
  Obj label;
  ClipRef clickSound = nullptr;
  Obj ball;
  Obj burst;
  Vec3 dropFrom{0, 5, 0};
  float lifetime = 6;
  static void describe(TypeBuilder<DemoCounter>& t);
  void onStart() override;
  void Count();

 private:
  void showCount() const;
};

/// Registers the demo components (the app adds them beside the game's).
void registerDemoComponents(ComponentRegistry& r);

}  // namespace gt
