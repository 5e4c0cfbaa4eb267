// Small helpers of Main shared by the board's units and the powers.
#include <map>

#include "board/main.h"

namespace gt {

Quat Main::BoardRotation() const {
  return gameObject().rotation();
}

Obj Main::SpawnOnBoard(Obj templ, Vec3 position) const {
  if (!templ) return {};
  return spawn(templ, position, BoardRotation());
}

SoundSource* Main::BoardSound() const {
  return gameObject().get<SoundSource>();
}

void Main::PlayOnce(ClipRef clip) const {
  if (auto* s = BoardSound()) s->playOneShot(clip);
}

// Copies are matched to their template by this name alone, so a template "Ruby" stands for every
// object named "Ruby(Clone)", and renaming a spawned object would change its kind.
std::string Main::CopyName(Obj templ) {
  // A missing template has no copies; no live object is ever named like this.
  if (!templ) return std::string("\x01<none>");
  return templ->name() + "(Clone)";
}

bool Main::IsCopyOf(Obj o, Obj templ) const {
  return o && templ && o->name() == CopyName(templ);
}

// False for a slot without an object too, so a false result doesn't prove that a gem is there;
// CellKinds tests for the object first.
bool Main::IsEmpty(Obj o) const {
  return o && o->name() == "Empty(Clone)";
}

bool Main::HeldInGrid(const Obj& o) const {
  if (!o) return false;
  for (int x = 0; x < _arrayOfShapes.width(); ++x)
    for (int y = 0; y < _arrayOfShapes.height(); ++y)
      if (_arrayOfShapes.at(x, y) == o) return true;
  return false;
}

bool Main::AnyCellMoving() const {
  auto& tweens = engine().tweens();
  // With no tween running, the walk over the grid is skipped.
  if (!tweens.any()) return false;
  for (int x = 0; x < _arrayOfShapes.width(); ++x)
    for (int y = 0; y < _arrayOfShapes.height(); ++y)
      if (tweens.isMoving(_arrayOfShapes.at(x, y))) return true;
  return false;
}

KindGrid Main::CellKinds() const {
  const Grid& cells = _arrayOfShapes;
  KindGrid kinds(cells.width(), cells.height());
  const std::string jokerName = CopyName(_theJokerGem);
  std::map<std::string, int> numbers;  // gem name -> kind number, in order of first sight
  for (int x = 0; x < cells.width(); ++x)
    for (int y = 0; y < cells.height(); ++y) {
      const Obj& o = cells.at(x, y);
      if (!o || IsEmpty(o)) continue;
      CellKind& k = kinds.at(x, y);
      // The size is read before the insertion, so the first new name gets 0 and the next 1; for a
      // name seen before, try_emplace keeps the old entry and its number is reused.
      k.gem = numbers.try_emplace(o->name(), int(numbers.size())).first->second;
      k.joker = o->name() == jokerName;
      k.fires = FiresWhenTapped(o);
    }
  return kinds;
}

std::optional<Swap> Main::FindValidSwap() const {
  return FindSwap(CellKinds(), _canTransitDiagonally);
}

Obj Main::PutPlaceholder(int x, int y, Obj beingCleared) {
  Obj fresh = SpawnOnBoard(_emptyGameobject, Vec3{float(x), float(y), -1});
  // Outside the grid no cell refers to the placeholder, so the returned handle is the caller's
  // only link to it.
  if (!_arrayOfShapes.inside(x, y)) return fresh;
  Obj& cell = _arrayOfShapes.at(x, y);
  // Only an old placeholder is destroyed here. A gem in the cell, or the object passed as
  // beingCleared, merely loses its slot and stays alive for the caller to deal with.
  if (cell && IsEmpty(cell) && !(cell == beingCleared)) destroy(cell);
  cell = fresh;
  return fresh;
}

void Main::SetText(Obj o, const std::string& text) {
  if (!o) return;
  if (auto* t = o->get<TextMesh>()) t->text = text;
}

std::string Main::GetText(Obj o) {
  if (!o) return {};
  if (auto* t = o->get<TextMesh>()) return t->text;
  return {};
}

Color Main::GetColor(Obj o) {
  if (!o) return {};
  if (auto* r = o->get<Renderer>()) return r->color;
  return {};
}

void Main::SetColor(Obj o, Color c) {
  if (!o) return;
  if (auto* r = o->get<Renderer>()) r->color = c;
}

}  // namespace gt
