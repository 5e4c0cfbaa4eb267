// The phone's back key (Escape here) on the pages: it goes back instead of doing nothing.
#include "menus/back_key.h"

namespace gt {

void BackKey::describe(TypeBuilder<BackKey>& t) {
  t.field("_scene", &BackKey::_scene);
}

void BackKey::onUpdate() {
  if (engine().input().keyDown(Key::Escape)) engine().requestScene(_scene);
}

std::string BackKey::validate() const {
  if (_scene.empty()) return "field '_scene': names no page to go back to";
  if (!engine().hasScene(_scene)) return "field '_scene': there is no scene \"" + _scene + "\"";
  return {};
}

}  // namespace gt
