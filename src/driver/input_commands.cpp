// Driver commands that give input to the next stepped frame: taps, UI presses and keys.
#include <cmath>
#include <string>
#include <utility>

#include "driver/session.h"

namespace gt::driver {

Obj Session::namedObject(const Args& a, std::string_view key) {
  const std::string name = a.text(key);
  // Of several objects of one name (copies of a template, say) the first active one is
  // meant: an inactive one is neither drawn nor reached by taps.
  Obj first;
  for (const Obj& o : engine_->objects().all()) {
    if (o->isTemplate() || o->name() != name) continue;
    if (o->activeInHierarchy()) return o;
    if (!first) first = o;
  }
  if (!first) a.fail("no object named \"" + name + "\" in scene \"" + engine_->sceneName() + "\"");
  return first;
}

// A point far outside any screen is a mistake in the script, and would not survive the
// conversion to the engine's floats.
static std::vector<double> point(const Args& a, std::string_view key, size_t maxCount) {
  auto p = a.numbers(key, 2, maxCount);
  for (double v : p)
    if (std::fabs(v) > 1e6) a.mistyped(key, "a point with coordinates within +-1000000");
  return p;
}

Json Session::tap(const Args& a) {
  a.allowOnly({"world", "object", "ui", "screen"});
  const int given =
      int(a.has("world")) + int(a.has("object")) + int(a.has("ui")) + int(a.has("screen"));
  if (given != 1) a.fail("give exactly one of \"world\", \"object\", \"ui\" or \"screen\"");
  Input& input = engine_->input();
  if (a.has("world")) {
    auto p = point(a, "world", 3);
    input.injectTap(engine_->camera().worldToScreen(
        {float(p[0]), float(p[1]), p.size() > 2 ? float(p[2]) : 0}));
  } else if (a.has("screen")) {
    auto p = point(a, "screen", 2);
    input.injectTap({float(p[0]), float(p[1])});
  } else if (a.has("object")) {
    Obj o = namedObject(a, "object");
    input.injectTap(engine_->camera().worldToScreen(o->position()));
  } else {
    Obj o = namedObject(a, "ui");
    for (auto kind : {UIEvent::Kind::PointerDown, UIEvent::Kind::PointerUp, UIEvent::Kind::Click})
      engine_->sendUIEvent({kind, o});
  }
  return Json::object();
}

Json Session::press(const Args& a) {
  a.allowOnly({"ui"});
  engine_->sendUIEvent({UIEvent::Kind::PointerDown, namedObject(a, "ui")});
  return Json::object();
}

Json Session::release(const Args& a) {
  a.allowOnly({"ui"});
  engine_->sendUIEvent({UIEvent::Kind::PointerUp, namedObject(a, "ui")});
  return Json::object();
}

Json Session::key(const Args& a) {
  a.allowOnly({"key"});
  const std::string name = a.text("key");
  // The Android back key counts as Escape.
  static const std::pair<const char*, Key> kKeys[] = {
      {"Escape", Key::Escape}, {"Back", Key::Escape}, {"Left", Key::Left},
      {"Right", Key::Right},   {"Up", Key::Up},       {"Down", Key::Down},
      {"Space", Key::Space},   {"Enter", Key::Enter}, {"P", Key::P},
  };
  std::string known;
  for (const auto& [keyName, k] : kKeys) {
    if (name == keyName) {
      engine_->input().injectKey(k);
      return Json::object();
    }
    known += (known.empty() ? "" : ", ") + std::string(keyName);
  }
  a.fail("unknown key \"" + name + "\" (known: " + known + ")");
}

}  // namespace gt::driver
