// Components of the demo scene: a pulsing title, a spinning picture, a tap counter.
#include "app/demo.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace gt {

// Defines three small components and registers them by name. Each describe ties scene field names
// to members, and the component's own methods then work from those values. DemoPulse hands its
// animation to the tweens once at start, DemoSpin turns its object on each update, and DemoCounter
// acts when its "Count" operation is called.
void DemoPulse::describe(TypeBuilder<DemoPulse>& t) {
  t.field("growTo", &DemoPulse::growTo)
      .field("fadeTo", &DemoPulse::fadeTo)
      .field("seconds", &DemoPulse::seconds);
}

void DemoPulse::onStart() {
  auto* text = gameObject().get<TextMesh>();
  if (!text) return;
  Tweens& tweens = engine().tweens();
  const Obj self = object();
  // Each leg lasts the whole of "seconds", so 1.2 makes a grow and shrink of 2.4 seconds. Zero or
  // a negative value falls back to 1.
  const float half = seconds > 0 ? seconds : 1;
  tweens.sequence({{self, TweenProp::FontSize, {growTo}, half, Ease::OutQuart},
                   {self, TweenProp::FontSize, {text->fontSize}, half, Ease::InQuart}});
  // The colour is read before its tween is queued, so the second leg returns to the starting
  // colour; only alpha differs between the legs.
  Color c = text->textColor, faded = c;
  faded.a = fadeTo;
  tweens.sequence({{self, TweenProp::TextColor, toValue(faded), half, Ease::OutQuart},
                   {self, TweenProp::TextColor, toValue(c), half, Ease::OutQuart}});
}

void DemoSpin::describe(TypeBuilder<DemoSpin>& t) {
  t.field("speed", &DemoSpin::speed);
}

void DemoSpin::onUpdate() {
  GameObject& o = gameObject();
  // Scaling by the frame's time keeps the turning rate independent of the frame rate: 45 degrees
  // per second over 0.02 seconds adds 0.9 degrees.
  o.setLocalRotation(o.localRotation() * Quat::fromZDegrees(speed * engine().clock().deltaTime()));
}

void DemoCounter::describe(TypeBuilder<DemoCounter>& t) {
  t.field("count", &DemoCounter::count)
      .field("prefix", &DemoCounter::prefix)
      .object("label", &DemoCounter::label)
      .field("clickSound", &DemoCounter::clickSound)
      .templ("ball", &DemoCounter::ball)
      .templ("burst", &DemoCounter::burst)
      .field("dropFrom", &DemoCounter::dropFrom)
      .field("lifetime", &DemoCounter::lifetime)
      .op("Count", &DemoCounter::Count);
}

void DemoCounter::onStart() {
  // Puts the starting count in the label before the first tap.
  showCount();
}

void DemoCounter::showCount() const {
  if (!label) return;
  if (auto* text = label->get<UIText>()) text->text = prefix + std::to_string(count);
}

void DemoCounter::Count() {
  ++count;
  showCount();
  if (auto* source = gameObject().get<SoundSource>()) source->playOneShot(clickSound);
  // Each drop lands a little to one side, so the balls pile up instead of stacking.
  const Vec3 at{dropFrom.x + engine().random().range(-1.5f, 1.5f), dropFrom.y, dropFrom.z};
  // Both copies start at the same shifted point, and the second argument of destroy delays their
  // removal.
  if (ball) destroy(spawn(ball, at, Quat::identity()), lifetime);
  if (burst) destroy(spawn(burst, at, Quat::identity()), 1.5f);
}

void registerDemoComponents(ComponentRegistry& r) {
  r.add<DemoPulse>("DemoPulse");
  r.add<DemoSpin>("DemoSpin");
  r.add<DemoCounter>("DemoCounter");
}

}  // namespace gt
