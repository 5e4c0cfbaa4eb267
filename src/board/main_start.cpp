// Construction, the start step, the countdown routine Init and the idle sparkles.
#include <algorithm>

#include "board/main.h"
#include "board/records.h"

namespace gt {

namespace {
// Where the tutorial panel goes when it is out of the way.
constexpr Vec3 kTutorialAway{100, 0, -10};
// The countdown: each text with the wait that follows it.
struct CountdownStep {
  const char* text;
  float wait;
};
constexpr CountdownStep kCountdown[] = {{"3", 0.7f}, {"2", 0.7f}, {"1", 0.7f}, {"Go!", 0.5f}};

float Clamp01(float v) {
  return v < 0 ? 0 : std::min(v, 1.0f);
}
}  // namespace

Main::Main() {
  _currentParticleEffets.clear();
  ListOfMessages.clear();
  isCountingDown = true;
}

void Main::onStart() {
  UpdateLevel(0);

  progress = timing * _timerCoef;
  if (_Time) {
    Vec3 s = _Time->localScale();
    _Time->setLocalScale({Clamp01(progress), s.y, 0});
  }

  // A size below 1 (only possible for a board built in code) gives an empty grid.
  const int w = std::max(0, _gridWidth), h = std::max(0, _gridHeight);
  _arrayOfShapes = Grid(w, h);
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j)
      _arrayOfShapes.at(i, j) = SpawnOnBoard(_emptyGameobject, {float(i), float(j), 0});

  // The sparkles only decorate: each set is shown on the next beat of the board at rest,
  // with the dust of the ones before, rather than in a draw of its own.
  invokeRepeating("DoShapeEffect", 1.0f, 0.21f, kRestBeatSteps);
  startRoutine(Init());
  DoEmptyDown(_arrayOfShapes);
}

Routine Main::Init() {
  isPaused = true;
  if (engine().prefs().getInt(records::kTutorial) == 1) {
    if (_Tutorial) _Tutorial->setLocalPosition(kTutorialAway);
  } else {
    // The panel waits for the first press of the first game: a tap, or Space or Enter of
    // a player at the keyboard.
    // Looked at again only in frames that take input, so a panel left alone costs nothing.
    for (;;) {
      const Input& in = engine().input();
      if (in.buttonDown("Fire1") || in.keyDown(Key::Space) || in.keyDown(Key::Enter)) {
        if (_Tutorial) engine().tweens().moveLocal(_Tutorial, kTutorialAway, 3.0f, Ease::OutQuart);
        engine().prefs().setInt(records::kTutorial, 1);
        break;
      }
      co_await waitInput();
    }
    co_await waitFrame();
  }

  // Integer halves first, then the conversion to a real.
  const Vec3 at{float(_gridWidth / 2) - 0.25f, float(_gridHeight / 2) + 0.5f, -5};
  for (const CountdownStep& step : kCountdown) {
    AnimateBigSmall(_CountDown, at, step.text);
    PlayOnce(MatchSound);
    co_await waitSeconds(step.wait);
  }
  isPaused = false;
  isCountingDown = false;
}

void Main::DoShapeEffect() {
  if (isPaused) return;
  for (const Obj& sparkle : _currentParticleEffets) destroy(sparkle);
  _currentParticleEffets.clear();
  auto& random = engine().random();
  for (int i = 0; i < 3; ++i) {
    // Drawn in this order: column, row, angle.
    const int c = random.range(0, _arrayOfShapes.width());
    const int d = random.range(0, _arrayOfShapes.height());
    const float r = random.range(0.0f, 1000.0f);
    const Quat turn = Quat{0, 0, r, 100}.normalized();
    if (!_particleEffect) continue;
    _currentParticleEffets.push_back(spawn(_particleEffect, {float(c), float(d), -1}, turn));
  }
}

}  // namespace gt
