// Announcements over the board, one at a time (ShowMessage), and pop-up texts (AnimateBigSmall).
#include <algorithm>
#include <vector>

#include "board/main.h"

namespace gt {

namespace {
constexpr float kFadeInSeconds = 0.5f;
// Counted from the start of the fade-in, so the text stands at full opacity for about 1.5 - 0.5 =
// 1 second.
constexpr float kShownSeconds = 1.5f;
constexpr float kFadeOutSeconds = 0.8f;
// Longer than the fade-out, so the old text has been invisible for about 0.2 seconds before the
// next announcement is accepted.
constexpr float kBusyAfterFadeSeconds = 1.0f;
constexpr float kMessageLifetime = 5.0f;
constexpr float kEffectLifetime = 6.0f;
constexpr float kPopFadeSeconds = 4.0f;
constexpr float kPopGrowSeconds = 3.0f;
constexpr float kPopFontSize = 200.0f;
constexpr float kPopLifetime = 4.0f;

/// The active objects of a hierarchy that carry a renderer, the root first, depth first.
void CollectShown(Obj o, std::vector<Obj>& out) {
  // An inactive object hides its whole subtree, so its children are not visited either.
  if (!o || !o->activeSelf()) return;
  if (o->get<Renderer>()) out.push_back(o);
  for (const Obj& child : o->children()) CollectShown(child, out);
}

std::vector<Obj> ShownParts(Obj root) {
  std::vector<Obj> out;
  CollectShown(root, out);
  return out;
}
}  // namespace

Routine Main::ShowMessage(Obj go, std::string s) {
  // The board shows one announcement at a time; one that comes meanwhile is dropped.
  if (!ListOfMessages.empty()) {
    co_await waitFrame();
    co_return;
  }
  // Entered before the first wait, so calls that run while this one is suspended find the list
  // occupied.
  ListOfMessages.push_back(s);

  auto& tweens = engine().tweens();
  // Integer division picks a whole column: widths 8 and 9 both give 4.
  Vec3 at{static_cast<float>(_gridWidth / 2), 0, 0};
  if (go) {
    const Vec3 from = go->position();
    at.y = from.y;
    at.z = from.z;
  }
  Obj copy = SpawnOnBoard(go, at);
  SetText(copy, s + "!!");
  const std::vector<Obj> parts = ShownParts(copy);
  // Alpha drops to zero first; the next loop reads that colour back as the start of its fade.
  for (const Obj& part : parts) SetColor(part, FadeColor(GetColor(part), 0.0f));
  for (const Obj& part : parts)
    tweens.color(part, FadeColor(GetColor(part), 1.0f), kFadeInSeconds, Ease::InQuart);
  Obj effect = SpawnOnBoard(_MessageEffectWhenShown, at);
  co_await waitSeconds(kShownSeconds);

  // Gathered again, since parts may have gone or been deactivated during the wait.
  for (const Obj& part : ShownParts(copy))
    tweens.color(part, FadeColor(GetColor(part), 0.0f), kFadeOutSeconds, Ease::OutQuart);
  if (copy) destroy(copy, kMessageLifetime);
  if (effect) destroy(effect, kEffectLifetime);
  co_await waitSeconds(kBusyAfterFadeSeconds);

  if (auto it = std::find(ListOfMessages.begin(), ListOfMessages.end(), s);
      it != ListOfMessages.end())
    ListOfMessages.erase(it);
  co_await waitFrame();
}

// Pop-ups bypass ListOfMessages, so several can overlap. Growth ends after 3 seconds; the fade
// runs on until the copy is destroyed at 4.
void Main::AnimateBigSmall(Obj go, Vec3 position, std::string s) {
  Obj copy = SpawnOnBoard(go, position);
  if (!copy) return;
  SetText(copy, s);
  auto& tweens = engine().tweens();
  tweens.textColor(copy, FadeColor(GetColor(copy), 0.0f), kPopFadeSeconds, Ease::OutQuart);
  tweens.fontSize(copy, kPopFontSize, kPopGrowSeconds, Ease::OutQuart);
  destroy(copy, kPopLifetime);
}

}  // namespace gt
