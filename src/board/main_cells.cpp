// Small helpers of Main shared by the board's units and the powers.
#include <charconv>
#include <string_view>

#include "board/main.h"

namespace gt {

namespace {
constexpr std::string_view kCopySuffix = "(Clone)";
constexpr std::string_view kEmptyName = "Empty(Clone)";
}  // namespace

bool Main::NamesCopyOf(std::string_view name, std::string_view templ) {
  return name.size() == templ.size() + kCopySuffix.size() && name.starts_with(templ) &&
         name.ends_with(kCopySuffix);
}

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

std::string Main::CopyName(Obj templ) {
  // A missing template has no copies; no live object is ever named like this.
  if (!templ) return std::string("\x01<none>");
  return templ->name() + std::string(kCopySuffix);
}

bool Main::IsCopyOf(Obj o, Obj templ) const {
  return o && templ && NamesCopyOf(o->name(), templ->name());
}

bool Main::IsEmpty(Obj o) const {
  return o && o->name() == kEmptyName;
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
  if (!tweens.anyMoving()) return false;
  for (int x = 0; x < _arrayOfShapes.width(); ++x)
    for (int y = 0; y < _arrayOfShapes.height(); ++y)
      if (tweens.isMoving(_arrayOfShapes.at(x, y))) return true;
  return false;
}

KindGrid Main::CellKinds() const {
  KindGrid kinds;
  CellKinds(kinds);
  return kinds;
}

void Main::CellKinds(KindGrid& kinds) const {
  const Grid& cells = _arrayOfShapes;
  const int w = cells.width(), h = cells.height();
  kinds.reset(w, h);
  // Gems are numbered in order of first sight: a cell takes the number of the first
  // cell before it of the same name. The board is small and this runs now and then, so
  // the look back is cheaper than a table that would be allocated on every call.
  int kindsSeen = 0;
  const GameObject* joker = _theJokerGem.get();
  for (int i = 0; i < w * h; ++i) {
    const int x = i / h, y = i % h;
    const GameObject* g = cells.at(x, y).get();
    if (!g || g->name() == kEmptyName) continue;
    const std::string& name = g->name();
    CellKind& k = kinds.at(x, y);
    for (int j = 0; j < i && k.gem == CellKind::kNoGem; ++j) {
      const Obj& before = cells.at(j / h, j % h);
      if (kinds.at(j / h, j % h).gem != CellKind::kNoGem && before->name() == name)
        k.gem = kinds.at(j / h, j % h).gem;
    }
    if (k.gem == CellKind::kNoGem) k.gem = kindsSeen++;
    k.joker = joker && NamesCopyOf(name, joker->name());
    k.fires = FiresWhenNamed(name);
  }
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

void Main::SetNumber(Obj o, int32_t n, NumberText& kept) {
  GameObject* g = o.get();
  if (!g) return;
  // A text found stays the object's first; none found may come later, so it is looked
  // for again.
  if (!(kept.object == o.id()) || !kept.text) kept = {o.id(), g->get<TextMesh>()};
  if (!kept.text) return;
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  const std::string_view shown(digits, static_cast<size_t>(end - digits));
  if (kept.text->text != shown) kept.text->text.assign(shown);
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
