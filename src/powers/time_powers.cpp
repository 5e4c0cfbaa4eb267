// The reset-time and increase-time powers: the game timer moves, a copy of the gem flies to the time bar.
#include "board/main.h"

namespace gt {

namespace {
constexpr float kFlightSeconds = 1.5f;
constexpr float kFadeSeconds = 2.0f;
constexpr float kCopyLifetime = 2.0f;

// A copy of the played gem's kind at the gem, flying to the time bar while it fades out.
void SendToTimeBar(Main& m, Obj templ, Obj go) {
  if (!go) return;
  Obj copy = m.SpawnOnBoard(templ, go->position());
  if (!copy) return;
  auto& tweens = m.engine().tweens();
  if (m._Time) tweens.move(copy, m._Time->position(), kFlightSeconds, Ease::OutQuart);
  tweens.color(copy, FadeColor(Main::GetColor(copy), 0), kFadeSeconds, Ease::OutQuart);
  m.destroy(copy, kCopyLifetime);
}
}  // namespace

void Main::FreezeTime(Obj go) {
  timing -= _theResetimeAmount;
  SendToTimeBar(*this, _theResetimeGem, go);
}

void Main::IncreaseTime(Obj go) {
  timing += _theIncreasetimeAmount;
  SendToTimeBar(*this, _theIncreasetimeGem, go);
}

}  // namespace gt
