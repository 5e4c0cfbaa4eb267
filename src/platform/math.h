// Small value types of the engine: vectors, unit quaternions about z, colours, rectangles, borders.
#pragma once

#include <cmath>

namespace gt {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
  Vec2 xy() const { return {x, y}; }
};

/// A rotation kept as a quaternion. Only turns about z occur in this game, but the
/// four components are kept so that designer values such as (0, 0, 80, 0) can be
/// stored as given and normalised where they are used.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(Quat a, Quat b) = default;

  static Quat identity() { return {}; }
  /// A turn about the z axis by `degrees` (counter-clockwise seen from the camera).
  static Quat fromZDegrees(float degrees);
  /// The same rotation with unit length (identity for a zero quaternion). No turn, as most
  /// objects have, is answered here without a call: every draw asks for their rotations.
  Quat normalized() const { return x == 0 && y == 0 && z == 0 && w == 1 ? *this : scaledToUnit(); }
  /// The angle of the turn about z, in degrees, in (-180, 180].
  float zDegrees() const;
  friend Quat operator*(Quat a, Quat b);  // a then b applied: world = parent * local
  /// Rotates a vector (only its x and y turn for a rotation about z).
  Vec3 rotate(Vec3 v) const;

 private:
  Quat scaledToUnit() const;  // normalized() of any other quaternion
};

float dot(Quat a, Quat b);
/// Spherical interpolation along the shorter arc; `t` is not clamped.
Quat slerpUnclamped(Quat a, Quat b, float t);

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend Color operator*(Color p, Color q) { return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a}; }
  friend bool operator==(Color p, Color q) = default;
};

/// Axis-aligned rectangle; for UI elements in logical screen pixels, origin top-left.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  friend bool operator==(Rect a, Rect b) = default;
};

/// The widths of a sliced picture's edges, in the picture's own units (an SVG's declared
/// size, a PNG's pixels), in the order engines give them: left, bottom, right, top.
/// All zero: the picture is not sliced.
struct Border {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool none() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
  friend bool operator==(Border a, Border b) = default;
};

}  // namespace gt
