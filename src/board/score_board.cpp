// The end-of-game score board (ShowBoardScore) and the saved records (SetScore).
#include <charconv>
#include <string>

#include "board/main.h"
#include "board/records.h"

namespace gt {

namespace {
using records::kHighLevel;
using records::kHighScore;
using records::kLastScore;

/// A tween of an object's world position to (its x, y, z) with quartic ease-out.
void MoveTo(Main& m, Obj o, float y, float z, float seconds) {
  if (!o) return;
  const Vec3 at = o->position();
  m.engine().tweens().move(o, {at.x, y, z}, seconds, Ease::OutQuart);
}
}  // namespace

Routine Main::ShowBoardScore() {
  if (auto* sound = BoardSound()) sound->stop();
  PlayOnce(TimeUpSound);
  co_await waitSeconds(0.5f);

  // The best fields show the records as they stood before this game.
  PlayOnce(EndSound);
  auto& prefs = engine().prefs();
  SetText(_BestScore, std::to_string(prefs.getInt(kHighScore)));
  SetText(_BestLevel, std::to_string(prefs.getInt(kHighLevel)));
  SetText(_CurrentScore, std::to_string(_scoreTotal));
  SetText(_CurrentLevel, GetText(_LevelTextValue));
  SetScore(_scoreTotal);
  co_await waitSeconds(1.0f);

  if (_ScoreBoard) MoveTo(*this, _ScoreBoard, 5.0f, _ScoreBoard->position().z, 0.5f);
  MoveTo(*this, _MenuButton, 1.7f, -8.0f, 0.7f);
  MoveTo(*this, _ReloadButton, 1.7f, -8.0f, 0.9f);
}

void Main::SetScore(int32_t score) {
  auto& prefs = engine().prefs();
  prefs.setInt(kLastScore, score);
  if (prefs.getInt(kHighScore) < score) {
    prefs.setInt(kHighScore, score);
    PlayOnce(BestScoreSound);
  }

  // The level reached is what the level display shows; should it ever hold anything but
  // a whole decimal number, the board's own level stands in.
  const std::string shown = GetText(_LevelTextValue);
  int32_t reached = level;
  int32_t parsed = 0;
  const auto [end, err] = std::from_chars(shown.data(), shown.data() + shown.size(), parsed);
  if (err == std::errc() && end == shown.data() + shown.size() && !shown.empty()) reached = parsed;
  if (prefs.getInt(kHighLevel) < reached) prefs.setInt(kHighLevel, reached);
}

}  // namespace gt
