// Quaternion helpers for turns about z.
#include "platform/math.h"

#include <algorithm>

namespace gt {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

Quat Quat::fromZDegrees(float degrees) {
  float half = degrees * kDegToRad * 0.5f;
  return {0, 0, std::sin(half), std::cos(half)};
}

Quat Quat::scaledToUnit() const {
  // No turn (normalized() answers it) is its own unit: its length comes out as 1 below.
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n <= 0) return identity();
  if (n == 1) return *this;  // divisions by 1 would change nothing
  return {x / n, y / n, z / n, w / n};
}

float Quat::zDegrees() const {
  // No turn at all: the atan2 below would give z, a zero of z's own sign.
  if (x == 0 && y == 0 && z == 0 && w == 1) return z;
  Quat q = normalized();
  // For a turn about z only, x and y are 0; atan2 keeps the sign of the turn.
  float angle = 2.0f * std::atan2(q.z, q.w) / kDegToRad;
  if (angle > 180) angle -= 360;
  if (angle <= -180) angle += 360;
  return angle;
}

Quat operator*(Quat a, Quat b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 Quat::rotate(Vec3 v) const {
  Quat q = normalized();
  // v' = v + w t + u x t with u the vector part and t = 2 (u x v).
  Vec3 u{q.x, q.y, q.z};
  auto cross = [](Vec3 a, Vec3 b) {
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * q.w + cross(u, t);
}

float dot(Quat a, Quat b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
  float d = dot(a, b);
  if (d < 0) {  // take the shorter arc
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {  // nearly equal: a normalised lerp is exact enough
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return q.normalized();
  }
  float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

}  // namespace gt
