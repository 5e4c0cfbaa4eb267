// Level progression: the level bar, level-ups (UpdateLevel) and the scaled refill chances
// (UpdatePowers).
#include <string>

#include "board/main.h"

namespace gt {

namespace {
constexpr float kPointsPerLevel = 250.0f;  // leaving level n takes 250 * (n + 1) points
constexpr float kBarSeconds = 0.5f;        // the level and time bars empty at a level-up
constexpr float kCopyFadeSeconds = 4.0f;   // the floating copy of the new level number
constexpr float kCopyGrowSeconds = 2.0f;
constexpr float kCopyFontSize = 150.0f;
constexpr float kCopyLifetime = 5.0f;
}  // namespace

void Main::UpdateLevel(int32_t score) {
  ScoreByLevel += static_cast<float>(score);
  maxProgress = static_cast<float>(level) * kPointsPerLevel + kPointsPerLevel;

  float fill = ScoreByLevel / maxProgress;
  if (_Level) {
    _Level->setLocalScale({fill, _Level->localScale().y, 0.0f});
    fill = _Level->localScale().x;
  }
  if (fill < 1.0f) {
    SetNumber(_LevelTextValue, level, levelText_);
    return;
  }

  // Level-up. Points beyond the need of the level are not carried over.
  ++level;
  ScoreByLevel = 0;
  timing = 0;
  UpdatePowers(_Amount);
  startRoutine(ShowMessage(_Message, "Level UP"));

  auto& tweens = engine().tweens();
  for (Obj bar : {_Level, _Time})
    if (bar)
      tweens.scaleLocal(bar, {0.0f, bar->localScale().y, -6.0f}, kBarSeconds, Ease::OutQuart);

  SetNumber(_LevelTextValue, level, levelText_);
  if (!_LevelTextValue) return;
  Obj copy = SpawnOnBoard(_LevelTextValue, _LevelTextValue->position() + Vec3{0, 0, -1});
  if (!copy) return;
  tweens.textColor(copy, FadeColor(GetColor(copy), 0.0f), kCopyFadeSeconds, Ease::OutQuart);
  tweens.fontSize(copy, kCopyFontSize, kCopyGrowSeconds, Ease::OutQuart);
  destroy(copy, kCopyLifetime);
}

void Main::UpdatePowers(float amount) {
  // Seven chances follow the factor; freeze, increase time and blindness grow a little more.
  const float more = amount + 0.1f;
  for (float* chance :
       {&_theRandomizePurcentToAppear, &_theJokerGemPurcentToAppear, &_theChangeFatePurcentToAppear,
        &_theBlackHolePurcentToAppear, &_theFlappyBirdPurcentToAppear, &_theResetimePurcentToAppear,
        &_theBombPurcentToAppear})
    *chance *= amount;
  for (float* chance : {&_theFreezePurcentToAppear, &_theIncreasetimePurcentToAppear,
                        &_theBlindnessPurcentToAppear})
    *chance *= more;
}

}  // namespace gt
