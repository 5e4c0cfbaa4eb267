// Driver commands that give input to the next stepped frame: taps, UI presses and keys.
#include "driver/session.h"

namespace gt::driver {

Obj Session::namedObject(const Args& a, std::string_view key) {
  const std::string name = a.text(key);
  Obj o = engine_->find(name);
  if (!o) a.fail("no object named \"" + name + "\" in scene \"" + engine_->sceneName() + "\"");
  return o;
}

Json Session::tap(const Args& a) {
  a.allowOnly({"world", "object", "ui", "screen"});
  const int given = int(a.has("world")) + int(a.has("object")) + int(a.has("ui")) + int(a.has("screen"));
  if (given != 1) a.fail("give exactly one of \"world\", \"object\", \"ui\" or \"screen\"");
  Input& input = engine_->input();
  if (a.has("world")) {
    auto p = a.numbers("world", 2, 3);
    input.injectTap(engine_->camera().worldToScreen({float(p[0]), float(p[1]), p.size() > 2 ? float(p[2]) : 0}));
  } else if (a.has("screen")) {
    auto p = a.numbers("screen", 2, 2);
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
  if (name != "Escape" && name != "Back") a.fail("unknown key \"" + name + "\" (known: Escape, Back)");
  engine_->input().injectKey(Key::Escape);
  return Json::object();
}

}  // namespace gt::driver
