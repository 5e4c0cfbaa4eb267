// Penner's easing equations used by the tween engine.
#include "platform/easing.h"

#include <algorithm>
#include <cmath>

namespace gt {

float easeOutElastic(float t, float amplitude, float period) {
  if (t <= 0) return 0;
  // At t = 1 the decay factor is still 2^-10, about 0.001, so the end value is returned outright.
  if (t >= 1) return 1;
  constexpr float kTwoPi = 6.28318530718f;
  float s;
  // asin needs 1 / amplitude to be at most 1. In both branches s makes the scaled sine -1 at t =
  // 0, so the curve starts from 0.
  if (amplitude < 1) {
    amplitude = 1;
    s = period / 4;
  } else {
    s = period / kTwoPi * std::asin(1 / amplitude);
  }
  return amplitude * std::pow(2.0f, -10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}

float ease(Ease e, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      // u runs from -1 to 0: t = 0.5 gives 1 - 0.0625 = 0.9375.
      float u = t - 1;
      return 1 - u * u * u * u;
    }
    case Ease::OutElastic:
      return easeOutElastic(t, kElasticAmplitude, kElasticPeriod);
    case Ease::InOutSine:
      return 0.5f - 0.5f * std::cos(t * 3.14159265359f);
  }
  return t;
}

}  // namespace gt
