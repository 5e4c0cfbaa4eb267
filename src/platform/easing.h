// Penner's easing equations used by the tween engine: pure functions of progress.
#pragma once

namespace gt {

enum class Ease { Linear, InQuart, OutQuart, OutElastic, InOutSine };

/// Default amplitude and period of the elastic ease-out when a tween gives none.
/// Amplitude 1 (the curve overshoots to about 1.37 at its first peak for period 0.3),
/// period 0.3 of the tween's duration: the classic Penner values, which make the
/// logo pulse settle in about a third of each 5-6 s pass.
inline constexpr float kElasticAmplitude = 1.0f;
inline constexpr float kElasticPeriod = 0.3f;

/// Eased progress for linear progress `t` in [0, 1]: ease(e, 0) == 0, ease(e, 1) == 1.
/// Values of t outside [0, 1] are clamped.
float ease(Ease e, float t);

/// The elastic ease-out with an explicit amplitude and period (both > 0).
float easeOutElastic(float t, float amplitude, float period);

}  // namespace gt
