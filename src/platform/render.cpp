// Drawn components of the world: sprites, world texts and particle bursts.
#include "platform/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/svg_size.h"

namespace gt {

namespace {

// Turns world components into draw items and tells how long a particle burst can leave the picture
// unchanged. Each draw method takes its object's pose, converts it through the camera to pixels
// and appends to the caller's list, adding nothing when there is nothing to show. A burst is
// rolled once by emit, which stamps its start time; draw, offScreen and idleSeconds then work from
// that stamp and the stored particles without changing them. The validate methods report the first
// bad field as text, or an empty string.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int32_t kMaxParticles = 1000;

struct AnchorName {
  std::string_view name;
  TextAnchor anchor;
};
// The spellings are matched exactly, case included. The error text in TextMesh::validate lists the
// same names by hand, so a new entry has to be added there too.
constexpr AnchorName kAnchors[] = {
    {"center", TextAnchor::Center},
    {"left", TextAnchor::Left},
    {"right", TextAnchor::Right},
    {"top", TextAnchor::Top},
    {"bottom", TextAnchor::Bottom},
    {"topLeft", TextAnchor::TopLeft},
    {"topRight", TextAnchor::TopRight},
    {"bottomLeft", TextAnchor::BottomLeft},
    {"bottomRight", TextAnchor::BottomRight},
};

// A number as a designer wrote it: 20, 0.5.
std::string shortText(float v) {
  // %g keeps six significant digits and drops trailing zeros, so 0.50 gives "0.5" and 1234567
  // gives "1.23457e+06".
  char out[32];
  std::snprintf(out, sizeof out, "%g", static_cast<double>(v));
  return out;
}

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace

// On an unknown name out is left untouched, so a caller that ignores the result must have set it
// beforehand.
bool parseTextAnchor(std::string_view name, TextAnchor& out) {
  for (auto& a : kAnchors)
    if (a.name == name) {
      out = a.anchor;
      return true;
    }
  return false;
}

// ---- SpriteRenderer --------------------------------------------------------------

void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& t) {
  t.field("sprite", &SpriteRenderer::sprite)
      .field("size", &SpriteRenderer::size)
      .field("color", &SpriteRenderer::color)
      .field("border", &SpriteRenderer::border);
}

std::string SpriteRenderer::validate() const {
  // An SVG's own size is known without decoding it; a PNG's border is cut to its pixels
  // where it is drawn.
  if (border.none() || !sprite || !sprite->svg) return {};
  const std::optional<SvgSize> own = declaredSvgSize(sprite->bytes);
  // A size that the SVG does not declare leaves nothing to compare with, so the border passes.
  if (!own) return {};
  // Widths that add up to exactly the side are accepted. On a 40 wide SVG, 20 + 20 passes while 20
  // + 30 is reported.
  const auto wider = [&](float a, float b, float side, const char* which, const char* along) {
    if (a + b <= side) return std::string();
    return "field 'border': its " + std::string(which) + " widths (" + shortText(a) + " + " +
           shortText(b) + ") are more than the " + along + " of '" + sprite->path + "' (" +
           shortText(side) + ")";
  };
  std::string error = wider(border.left, border.right, own->width, "left and right", "width");
  if (error.empty())
    error = wider(border.bottom, border.top, own->height, "bottom and top", "height");
  return error;
}

void SpriteRenderer::draw(const Camera& camera, std::vector<DrawItem>& out) const {
  if (!sprite) return;
  const GameObject::Pose pose = gameObject().pose();
  const Vec3 scale = pose.scale;
  float ppu = camera.pixelsPerUnit();
  // Made in place: a moved item was a fifth of this call.
  DrawItem& item = out.emplace_back();
  item.kind = DrawItem::Kind::Sprite;
  item.sprite = sprite;
  item.center = camera.worldToScreen(pose.position);
  // The scale keeps its sign here, unlike for texts and particles, so a negative scale gives a
  // negative size.
  item.size = {size.x * scale.x * ppu, size.y * scale.y * ppu};
  item.border = border;
  item.angle = pose.rotation.zDegrees();
  item.color = color;
}

// ---- TextMesh --------------------------------------------------------------------

void TextMesh::describe(TypeBuilder<TextMesh>& t) {
  t.field("text", &TextMesh::text)
      .field("textColor", &TextMesh::textColor)
      .field("color", &TextMesh::color)
      .field("fontSize", &TextMesh::fontSize)
      .field("characterSize", &TextMesh::characterSize)
      .field("anchor", &TextMesh::anchor)
      .field("bold", &TextMesh::bold);
}

std::string TextMesh::validate() const {
  TextAnchor a;
  if (!parseTextAnchor(anchor, a))
    return "field 'anchor': unknown anchor '" + anchor +
           "' (center, left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight)";
  if (fontSize < 0) return "field 'fontSize': may not be negative";
  if (characterSize < 0) return "field 'characterSize': may not be negative";
  return {};
}

void TextMesh::draw(const Camera& camera, std::vector<DrawItem>& out) const {
  if (text.empty()) return;
  const GameObject::Pose pose = gameObject().pose();
  DrawItem& item = out.emplace_back();
  item.kind = DrawItem::Kind::Text;
  item.text = engine().spareText();
  // Assigning replaces whatever the string from the engine held and can reuse its capacity.
  item.text.assign(text);
  // Only the vertical scale counts, without its sign. A fontSize of 10, characterSize of 0.1,
  // scale of 2 and 50 pixels per unit give 100 pixels.
  item.fontPx = fontSize * characterSize * std::fabs(pose.scale.y) * camera.pixelsPerUnit();
  if (!parseTextAnchor(anchor, item.anchor)) item.anchor = TextAnchor::Center;
  item.bold = bold;
  item.center = camera.worldToScreen(pose.position);
  item.angle = pose.rotation.zDegrees();
  item.color = textColor * color;
}

// ---- ParticleBurst ---------------------------------------------------------------

void ParticleBurst::describe(TypeBuilder<ParticleBurst>& t) {
  t.field("count", &ParticleBurst::count)
      .field("speed", &ParticleBurst::speed)
      .field("gravity", &ParticleBurst::gravity)
      .field("size", &ParticleBurst::size)
      .field("endSize", &ParticleBurst::endSize)
      .field("lifetime", &ParticleBurst::lifetime)
      .field("spin", &ParticleBurst::spin)
      .field("upright", &ParticleBurst::upright)
      .field("color", &ParticleBurst::color)
      .field("endColor", &ParticleBurst::endColor)
      .field("sprite", &ParticleBurst::sprite)
      .field("loop", &ParticleBurst::loop)
      .field("steps", &ParticleBurst::steps);
}

std::string ParticleBurst::validate() const {
  if (count < 0 || count > kMaxParticles)
    return "field 'count': must be from 0 to " + std::to_string(kMaxParticles);
  // Written as a negated comparison so that NaN is refused too; draw divides by lifetime.
  if (!(lifetime > 0)) return "field 'lifetime': must be above 0";
  if (size < 0) return "field 'size': may not be negative";
  if (endSize < 0) return "field 'endSize': may not be negative";
  if (!(steps >= 0)) return "field 'steps': may not be negative";
  return {};
}

void ParticleBurst::onStart() {
  emit();
}

void ParticleBurst::onUpdate() {
  // The next burst starts at the time of the update that notices the end, so lateness is not made
  // up: with a lifetime of 0.5 and updates every 0.2, a burst from 0 is followed by one at 0.6.
  if (loop && lifetime > 0 && engine().clock().time() - startedAt_ >= lifetime) emit();
}

double ParticleBurst::shownAt(double time) const {
  if (!(steps > 0)) return time - startedAt_;
  // Steps fall on one grid of game time for every burst of a rate, so that the sparkles
  // of a board step together and a window at rest wakes once for all of them: a burst
  // shows from the first step of the grid after it began, and is gone at the last one
  // within its lifetime.
  return beatAt(time, steps) / steps - startedAt_;
}

bool ParticleBurst::offScreen() const {
  // The farthest a particle gets: its start, its travel and its largest size, each end.
  const GameObject& g = gameObject();
  const Vec3 scale = g.lossyScale();
  // This must stay an upper bound on what emit and draw produce, or idleSeconds would report a
  // visible burst as idle. The 0.1 covers the head start of up to 0.08 seconds, and 1.25 is the
  // largest random particle scale. Speed 2, lifetime 0.5, gravity 4 and size 0.2 shrinking to 0
  // reach 1.2 + 0.5 + 0.25 = 1.95 units at scale 1.
  const float reach = (speed * (lifetime + 0.1f) + 0.5f * std::fabs(gravity) * lifetime * lifetime +
                       std::max(size, endSize) * 1.25f) *
                      std::max(std::fabs(scale.x), std::fabs(scale.y));
  const Camera& camera = engine().camera();
  const float ppu = camera.pixelsPerUnit();
  const Vec2 at = camera.worldToScreen(g.position());
  const float r = reach * ppu;
  return at.x + r < 0 || at.y + r < 0 || at.x - r > float(camera.screenWidth()) ||
         at.y - r > float(camera.screenHeight());
}

// Seconds until this burst next changes the picture; 0 asks for the very next frame, also while no
// burst has begun.
float ParticleBurst::idleSeconds() const {
  if (startedAt_ < 0 || !(lifetime > 0)) return 0;
  if (offScreen()) return kForever;  // its bursts show nothing where it is
  const double now = engine().clock().time();
  const float nextBurst =
      loop ? static_cast<float>(std::max(lifetime - (now - startedAt_), 0.0)) : kForever;
  // Once the particles are gone, only a looping burst has anything left to wait for.
  if (live_ == 0 || shownAt(now) > lifetime) return nextBurst;
  if (!(steps > 0)) return 0;  // they move every frame
  // At 1.12 with 10 steps a second the next step is at 1.2, so the wait is 0.08 seconds.
  const double nextStep = (beatAt(now, steps) + 1) / steps - now;
  return std::min(nextBurst, static_cast<float>(std::max(nextStep, 0.0)));
}

void ParticleBurst::emit() {
  Random& rng = engine().random();
  startedAt_ = engine().clock().time();
  const int32_t n = std::clamp(count, int32_t(0), kMaxParticles);
  // Small bursts use the inline array and need no allocation. The resize comes before data() is
  // taken because it may move the storage.
  if (size_t(n) > kInline) many_.resize(size_t(n));
  Particle* out = size_t(n) <= kInline ? few_.data() : many_.data();
  // Each particle gets its own slice of the circle: with n = 4, particle 1 heads somewhere from 90
  // to 180 degrees. With n = 0 the loop, and its division by n, is skipped.
  for (int32_t i = 0; i < n; ++i) {
    // Evenly spread directions with some jitter look fuller than purely random ones.
    float dir = (float(i) + rng.range(0.0f, 1.0f)) * 360.0f / float(n) * kDegToRad;
    float v = speed * rng.range(0.35f, 1.0f);
    Particle p;
    p.velocity = {std::cos(dir) * v, std::sin(dir) * v};
    p.offset = p.velocity * rng.range(0.0f, 0.08f);
    p.angle = rng.range(0.0f, 360.0f);
    // The random angle is drawn even when it is dropped, so upright does not shift the later draws
    // from the shared generator. Only the starting angle is fixed; spin still applies.
    if (upright) p.angle = 0;
    // The integer range excludes its upper end, so it yields 0 or 1 and particles turn either way
    // with equal chance.
    p.spin = spin * rng.range(0.5f, 1.5f) * (rng.range(0, 2) == 0 ? -1.0f : 1.0f);
    p.scale = rng.range(0.6f, 1.25f);
    out[i] = p;
  }
  live_ = size_t(n);
}

void ParticleBurst::draw(const Camera& camera, std::vector<DrawItem>& out) const {
  if (startedAt_ < 0 || live_ == 0 || !(lifetime > 0)) return;
  const double shown = shownAt(engine().clock().time());
  if (shown < 0 || shown > lifetime) return;
  const float t = static_cast<float>(shown);
  // Runs from 0 at the start to 1 at the end of the lifetime. The travel below slows to a stop
  // there: for a lifetime of 1 it is 0.375 at half time and 0.5 at the end.
  float k = t / lifetime;
  const GameObject::Pose pose = gameObject().pose();
  const Vec3 origin = pose.position, scale = pose.scale;
  float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
  float ppu = camera.pixelsPerUnit();
  // Ease out: particles burst fast and slow down, as if through air.
  float travel = t * (1 - 0.5f * k);
  float side = (size + (endSize - size) * k) * ppu;
  Color tint = mix(color, endColor, k);
  for (const Particle& p : particles()) {
    // Positions are computed afresh from the age, so the frame rate does not affect the path.
    // Gravity uses the real age rather than the eased travel, and positive values pull towards
    // lower y. The object's rotation is not applied.
    Vec3 at{origin.x + (p.offset.x + p.velocity.x * travel) * sx,
            origin.y + (p.offset.y + p.velocity.y * travel - 0.5f * gravity * t * t) * sy,
            origin.z};
    DrawItem& item = out.emplace_back();
    item.kind = sprite ? DrawItem::Kind::Sprite : DrawItem::Kind::Quad;
    item.sprite = sprite;
    item.center = camera.worldToScreen(at);
    item.size = {side * p.scale * sx, side * p.scale * sy};
    item.angle = p.angle + p.spin * t;
    item.color = tint;
  }
}

void registerRenderComponents(ComponentRegistry& r) {
  r.add<SpriteRenderer>("SpriteRenderer");
  r.add<TextMesh>("TextMesh");
  r.add<ParticleBurst>("ParticleBurst");
}

}  // namespace gt
