// Drawn components of the world: sprites, world texts and particle bursts.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/draw_list.h"

namespace gt {

class Camera;

/// Anything drawn in the world. `color` is its material colour: a tint with alpha.
class Renderer : public Component {
 public:
  Color color{1, 1, 1, 1};
  ComponentRole role() const final { return ComponentRole::Renderer; }
  /// Appends what this renderer draws now; called for active objects only.
  virtual void draw(const Camera& camera, std::vector<DrawItem>& out) const = 0;
};

/// A picture of `size` world units at the object's position, turned and scaled with it.
/// With a `border` it is sliced, as other engines' nine-slice sprites: drawn at the scale
/// its shorter side is drawn at, its corners keep their shape and its edges and middle
/// stretch (a bar that grows keeps round ends). Scene fields: "sprite", "size" [w, h],
/// "color", "border" [left, bottom, right, top] in the picture's own units.
class SpriteRenderer : public Renderer {
 public:
  SpriteRef sprite = nullptr;
  Vec2 size{1, 1};
  Border border;  ///< none: stretched whole
  static void describe(TypeBuilder<SpriteRenderer>& t);
  std::string validate() const override;
  void draw(const Camera& camera, std::vector<DrawItem>& out) const override;
};

/// A world text. Drawn colour is `textColor` times the material `color`. Glyph height in
/// world units is fontSize * characterSize (times the object's y scale).
/// Scene fields: "text", "textColor", "color", "fontSize", "characterSize", "anchor"
/// ("center", "left", "right", "top", "bottom", "topLeft", ...), "bold".
class TextMesh : public Renderer {
 public:
  std::string text;
  Color textColor{1, 1, 1, 1};
  float fontSize = 50;
  float characterSize = 0.02f;
  std::string anchor = "center";
  bool bold = true;
  static void describe(TypeBuilder<TextMesh>& t);
  void draw(const Camera& camera, std::vector<DrawItem>& out) const override;
  std::string validate() const override;
};

/// The anchor named by a TextMesh's "anchor" text; false for an unknown name.
bool parseTextAnchor(std::string_view name, TextAnchor& out);

/// A one-shot burst of particles started when the object enters the scene: `count`
/// particles fly out in random directions at up to `speed` units per second, fall with
/// `gravity` (units per second squared, downwards), shrink from `size` to `endSize`, fade
/// from `color` to `endColor` and turn at about `spin` degrees per second over
/// `lifetime` seconds of game time. `sprite` (optional) is drawn for each particle, else
/// a square. With `loop` the burst repeats every `lifetime` seconds. Offsets and sizes
/// follow the object's position and scale.
class ParticleBurst : public Renderer {
 public:
  int32_t count = 12;
  float speed = 2;
  float gravity = 0;
  float size = 0.2f;
  float endSize = 0;
  float lifetime = 0.8f;
  float spin = 0;  ///< degrees per second
  /// Particles start upright rather than each at a random angle: for round ones, which
  /// look the same at any angle, and are copied faster upright where copies turn in
  /// software. (The random angle is drawn either way, so the random stream is the same.)
  bool upright = false;
  Color endColor{1, 1, 1, 0};
  SpriteRef sprite = nullptr;
  bool loop = false;
  /// Steps of the motion per second of game time (0: every frame). Decoration may move
  /// in steps no player sees, and a frame that looks the same is never drawn.
  float steps = 0;
  static void describe(TypeBuilder<ParticleBurst>& t);
  std::string validate() const override;
  void onStart() override;
  void onUpdate() override;
  /// Until the next step of the motion, the particles' end, or the next burst of a loop.
  float idleSeconds() const override;
  void draw(const Camera& camera, std::vector<DrawItem>& out) const override;

 private:
  struct Particle {
    Vec2 offset, velocity;
    float angle = 0;
    float spin = 0;   ///< degrees per second, `spin` with a random sign and spread
    float scale = 1;  ///< this particle's share of `size`
  };
  void emit();
  /// The time since the burst that the particles show at game time `time`; before the
  /// first step of a stepped burst, negative (it shows nothing yet).
  double shownAt(double time) const;
  /// Whether no particle can reach the screen.
  bool offScreen() const;
  std::span<const Particle> particles() const {
    return {live_ <= kInline ? few_.data() : many_.data(), live_};
  }
  // The burst's particles: up to kInline of them held in the component itself (a
  // sparkle's dust is four), so that a burst of a spawned copy takes no memory; a larger
  // burst holds them all in `many_`.
  static constexpr size_t kInline = 8;
  std::array<Particle, kInline> few_{};
  std::vector<Particle> many_;
  size_t live_ = 0;
  double startedAt_ = -1;
};

/// Registers the components of this header.
void registerRenderComponents(ComponentRegistry& r);

}  // namespace gt
