// 2D physics: rigid bodies with gravity, box and circle colliders, the point query.
#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/engine.h"

namespace gt {

namespace {

// Keeps a Box2D world in step with the scene and answers which object lies under a point. Each
// step first brings bodies and static shapes in line with the transforms and collider fields, then
// advances the world in sub-steps, then writes the body positions back to the objects. Point
// queries bypass the Box2D world: they test the colliders against the current transforms, through
// a list rebuilt when the object store's version changes. A RigidBody2D holds a pointer to its
// body and to the Physics that made it; both must be nulled before that world goes away, which
// clear() and forget() do.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kStep = 1.0f / 60.0f;  // longest sub-step
constexpr int kMaxSubSteps = 16;
constexpr float kSmallest = 1e-3f;  // shapes thinner than this are left out
constexpr float kFarthest = 1e7f;   // values past this never reach the physics world

// The physics library stops the program on values that are not numbers, so none get there.
bool sane(float v) {
  return std::isfinite(v) && std::fabs(v) < kFarthest;
}
bool sane(Vec2 v) {
  return sane(v.x) && sane(v.y);
}
float saneOr(float v, float fallback) {
  return sane(v) ? v : fallback;
}

// The point in the collider's own frame: without the object's position, rotation and offset.
Vec2 toLocal(const GameObject& g, Vec2 offset, Vec2 world) {
  Vec3 scale = g.lossyScale();
  Quat rot = g.rotation();
  Vec3 centre = g.position() + rot.rotate(Vec3{offset.x * scale.x, offset.y * scale.y, 0});
  // For a unit quaternion the conjugate is the inverse, so negating x, y and z undoes the
  // rotation.
  Quat inverse{-rot.x, -rot.y, -rot.z, rot.w};
  Vec3 local = inverse.normalized().rotate(Vec3{world.x - centre.x, world.y - centre.y, 0});
  return {local.x, local.y};
}

/// A collider's shape in its object's frame, as the transform's scale makes it now.
struct ShapeKey {
  bool circle = false;
  float a = 0, b = 0;    // half width and height, or radius
  float ox = 0, oy = 0;  // centre
  bool sensor = false;
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
  bool unusable() const {
    if (!sane(a) || !sane(ox) || !sane(oy) || !(a >= kSmallest)) return true;
    return !circle && !(sane(b) && b >= kSmallest);
  }
};

/// The shape of a collider that is the given circle or box (or neither).
ShapeKey shapeOf(const Collider2D& c, const CircleCollider2D* circle, const BoxCollider2D* box) {
  Vec3 s = c.gameObject().lossyScale();
  ShapeKey k;
  k.ox = c.offset.x * s.x;
  k.oy = c.offset.y * s.y;
  k.sensor = c.isTrigger;
  if (circle) {
    k.circle = true;
    k.a = circle->radius * std::max(std::fabs(s.x), std::fabs(s.y));
  } else if (box) {
    k.a = 0.5f * box->size.x * std::fabs(s.x);
    k.b = 0.5f * box->size.y * std::fabs(s.y);
  }
  return k;
}

void addFixture(b2Body* body, const ShapeKey& k) {
  // The body stays in the world without this shape, and a later change of size or scale can bring
  // the shape back.
  if (k.unusable()) return;
  b2FixtureDef def;
  b2CircleShape circle;
  b2PolygonShape box;
  if (k.circle) {
    circle.m_radius = k.a;
    circle.m_p.Set(k.ox, k.oy);
    def.shape = &circle;
  } else {
    box.SetAsBox(k.a, k.b, b2Vec2(k.ox, k.oy), 0);
    def.shape = &box;
  }
  // On a dynamic body the density just sets proportions: step() rescales the total to the
  // component's mass.
  def.density = 1;
  def.friction = 0.4f;
  def.isSensor = k.sensor;
  // Box2D copies the shape here, so the local circle and box may go out of scope.
  body->CreateFixture(&def);
}

void clearFixtures(b2Body* body) {
  while (b2Fixture* f = body->GetFixtureList()) body->DestroyFixture(f);
}

bool sameTransform(const b2Body* body, Vec2 p, float radians) {
  // Exact comparison is meant: any difference, however small, counts as a move.
  return body->GetPosition().x == p.x && body->GetPosition().y == p.y &&
         body->GetAngle() == radians;
}

bool hasBodyAbove(const GameObject& g) {
  for (const GameObject* at = &g; at; at = at->parent().get())
    for (auto& c : at->components())
      if (c->role() == ComponentRole::Body) return true;
  return false;
}

}  // namespace

struct Physics::World {
  b2World world{b2Vec2(0, -9.81f)};
  struct Dynamic {
    b2Body* body;
    std::vector<ShapeKey> shapes;
    Vec3 written;  // the transform as the last step left it
    Quat writtenRotation;
  };
  std::unordered_map<RigidBody2D*, Dynamic> bodies;
  struct Static {
    ObjectId object;
    b2Body* body;
    ShapeKey shape;
    bool seen;
  };
  std::unordered_map<const Collider2D*, Static> statics;
  std::vector<ShapeKey> shapes;               // a body's shapes this step, storage kept
  World() { world.SetAllowSleeping(false); }  // floors that move must wake what rests on them
};

// ---- Components ---------------------------------------------------------------

void RigidBody2D::describe(TypeBuilder<RigidBody2D>& t) {
  t.field("gravityScale", &RigidBody2D::gravityScale)
      .field("mass", &RigidBody2D::mass)
      .field("linearDamping", &RigidBody2D::linearDamping)
      .field("fixedRotation", &RigidBody2D::fixedRotation);
}

// The copy's body_ and physics_ stay null, otherwise destroying the copy would take the original's
// body with it. The velocity is read from the original's live body if it has one, and waits for
// the copy's first active step.
RigidBody2D::RigidBody2D(const RigidBody2D& o)
    : Component(o),
      gravityScale(o.gravityScale),
      mass(o.mass),
      linearDamping(o.linearDamping),
      fixedRotation(o.fixedRotation),
      pendingVelocity_(o.velocity()),
      hasPendingVelocity_(o.body_ != nullptr || o.hasPendingVelocity_) {}

std::string RigidBody2D::validate() const {
  // Written as a negation so that NaN is refused too.
  if (!(mass > 0)) return "field 'mass': must be above 0";
  if (linearDamping < 0) return "field 'linearDamping': may not be negative";
  return {};
}

Vec2 RigidBody2D::velocity() const {
  // Once the body exists gravity and contacts change its velocity, so the pending value is no
  // longer current.
  if (!body_) return pendingVelocity_;
  b2Vec2 v = static_cast<b2Body*>(body_)->GetLinearVelocity();
  return {v.x, v.y};
}

void RigidBody2D::setVelocity(Vec2 v) {
  if (!sane(v)) return;  // not a velocity
  pendingVelocity_ = v;
  hasPendingVelocity_ = true;
  if (body_) static_cast<b2Body*>(body_)->SetLinearVelocity(b2Vec2(v.x, v.y));
}

RigidBody2D::~RigidBody2D() {
  // physics_ is set only while a body exists, so a component that was never stepped, or was
  // released by clear(), makes no call.
  if (physics_) physics_->forget(*this);
}

void BoxCollider2D::describe(TypeBuilder<BoxCollider2D>& t) {
  t.field("size", &BoxCollider2D::size)
      .field("offset", &BoxCollider2D::offset)
      .field("isTrigger", &BoxCollider2D::isTrigger);
}

std::string BoxCollider2D::validate() const {
  if (size.x < 0 || size.y < 0) return "field 'size': may not be negative";
  return {};
}

bool BoxCollider2D::containsPoint(Vec2 world) const {
  const GameObject& g = gameObject();
  Vec3 scale = g.lossyScale();
  Vec2 p = toLocal(g, offset, world);
  // Points on the edge count as inside. The absolute scale keeps a mirrored object hittable.
  return std::fabs(p.x) <= 0.5f * size.x * std::fabs(scale.x) &&
         std::fabs(p.y) <= 0.5f * size.y * std::fabs(scale.y);
}

void CircleCollider2D::describe(TypeBuilder<CircleCollider2D>& t) {
  t.field("radius", &CircleCollider2D::radius)
      .field("offset", &CircleCollider2D::offset)
      .field("isTrigger", &CircleCollider2D::isTrigger);
}

std::string CircleCollider2D::validate() const {
  if (radius < 0) return "field 'radius': may not be negative";
  return {};
}

bool CircleCollider2D::containsPoint(Vec2 world) const {
  const GameObject& g = gameObject();
  Vec3 scale = g.lossyScale();
  // A circle stays a circle under uneven scale by taking the larger axis, as shapeOf() does:
  // radius 0.5 at scale (2, 3) reaches 1.5.
  float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  Vec2 p = toLocal(g, offset, world);
  return p.x * p.x + p.y * p.y <= r * r;
}

// ---- The world ----------------------------------------------------------------

Physics::Physics(Engine& engine) : engine_(engine), world_(std::make_unique<World>()) {}

Physics::~Physics() {
  clear();
}

void Physics::refreshParts() const {
  const ObjectStore& store = engine_.objects();
  if (partsVersion_ == store.physicsVersion()) return;
  parts_.clear();
  store.each([&](GameObject& g) {
    if (g.isTemplate()) return;
    const bool bodyAbove = hasBodyAbove(g);
    for (auto& c : g.components()) {
      Part p{};
      p.object = g.handle();
      p.g = &g;
      p.bodyAbove = bodyAbove;
      switch (c->role()) {
        case ComponentRole::Body:
          p.body = static_cast<RigidBody2D*>(c.get());
          break;
        case ComponentRole::BoxCollider:
          p.box = static_cast<const BoxCollider2D*>(c.get());
          p.collider = p.box;
          break;
        case ComponentRole::CircleCollider:
          p.circle = static_cast<const CircleCollider2D*>(c.get());
          p.collider = p.circle;
          break;
        case ComponentRole::Collider:
          p.collider = static_cast<const Collider2D*>(c.get());
          break;
        default:
          continue;
      }
      parts_.push_back(p);
    }
  });
  partsVersion_ = store.physicsVersion();
}

Obj Physics::pointQuery(Vec2 world) const {
  refreshParts();
  Obj best;
  float bestZ = 0;
  uint64_t bestSerial = 0;
  for (const Part& p : parts_) {
    const Collider2D* col = p.collider;
    const GameObject& g = *p.g;
    if (!col || !col->enabled() || !g.activeInHierarchy() || !col->containsPoint(world)) continue;
    float z = g.position().z;
    if (!best || z < bestZ || (z == bestZ && g.serial() > bestSerial)) {
      best = p.object;
      bestZ = z;
      bestSerial = g.serial();
    }
  }
  return best;
}

void Physics::step(float seconds) {
  World& w = *world_;
  w.world.SetGravity(b2Vec2(gravity.x, gravity.y));
  for (auto& [c, s] : w.statics) s.seen = false;

  // Bring the world in line with the scene: new bodies, moved transforms, static shapes.
  refreshParts();
  for (size_t first = 0, next = 0; first < parts_.size(); first = next) {
    GameObject& g = *parts_[first].g;
    // The parts of one object lie side by side; the transform is read only for an object
    // with a body or a collider that is a static shape (a trigger, or a collider under a
    // body, is none).
    bool needed = false;
    for (next = first; next < parts_.size() && parts_[next].g == &g; ++next) {
      const Part& p = parts_[next];
      needed =
          needed || p.body || (p.collider->enabled() && !p.collider->isTrigger && !p.bodyAbove);
    }
    if (!needed) continue;
    bool active = g.activeInHierarchy();
    Vec3 pos = g.position();
    Quat rot = g.rotation();
    float radians = rot.zDegrees() * kDegToRad;
    // An object placed at no number is out of the physics until it is placed again.
    if (!sane(pos.xy()) || !sane(radians)) active = false;
    for (size_t i = first; i < next; ++i) {
      const Part& part = parts_[i];
      if (RigidBody2D* rb = part.body) {
        bool on = active && rb->enabled();
        auto it = w.bodies.find(rb);
        if (it == w.bodies.end()) {
          if (!on) continue;
          b2BodyDef def;
          def.type = b2_dynamicBody;
          def.position.Set(pos.x, pos.y);
          def.angle = radians;
          Vec2 v = rb->hasPendingVelocity_ ? rb->pendingVelocity_ : Vec2{};
          def.linearVelocity.Set(v.x, v.y);
          b2Body* body = w.world.CreateBody(&def);
          rb->body_ = body;
          rb->physics_ = this;
          it = w.bodies.emplace(rb, World::Dynamic{body, {}, pos, rot}).first;
        }
        World::Dynamic& d = it->second;
        d.body->SetEnabled(on);
        if (!on) continue;
        d.body->SetGravityScale(saneOr(rb->gravityScale, 1));
        d.body->SetLinearDamping(std::max(saneOr(rb->linearDamping, 0), 0.0f));
        d.body->SetFixedRotation(rb->fixedRotation);
        if (!(pos == d.written) || !(rot == d.writtenRotation))
          d.body->SetTransform(b2Vec2(pos.x, pos.y), radians);  // moved by someone else
        std::vector<ShapeKey>& shapes = w.shapes;
        shapes.clear();
        for (size_t j = first; j < next; ++j)
          if (const Part& other = parts_[j]; other.collider && other.collider->enabled())
            shapes.push_back(shapeOf(*other.collider, other.circle, other.box));
        bool rebuilt = shapes != d.shapes;
        if (rebuilt) {
          clearFixtures(d.body);
          for (auto& k : shapes) addFixture(d.body, k);
          d.shapes = shapes;
        }
        float mass = sane(rb->mass) && rb->mass > 0 ? rb->mass : 1;
        if (rebuilt || d.body->GetMass() != mass) {
          // The shapes give the centre and the spread of the mass; the designer, its amount.
          d.body->ResetMassData();
          b2MassData md;
          d.body->GetMassData(&md);
          md.I = d.body->GetFixtureList() && md.mass > 0 ? md.I * mass / md.mass : 0;
          md.mass = mass;
          d.body->SetMassData(&md);
        }
      } else {
        const Collider2D* col = part.collider;
        if (!active || !col->enabled() || col->isTrigger || part.bodyAbove) continue;
        ShapeKey shape = shapeOf(*col, part.circle, part.box);
        auto it = w.statics.find(col);
        if (it != w.statics.end() && !(it->second.object == g.handle().id())) {
          w.world.DestroyBody(it->second.body);  // a new collider where an old one was
          w.statics.erase(it);
          it = w.statics.end();
        }
        if (it == w.statics.end()) {
          b2BodyDef def;
          def.type = b2_staticBody;
          def.position.Set(pos.x, pos.y);
          def.angle = radians;
          b2Body* body = w.world.CreateBody(&def);
          addFixture(body, shape);
          w.statics.emplace(col, World::Static{g.handle().id(), body, shape, true});
          continue;
        }
        World::Static& s = it->second;
        s.seen = true;
        if (!sameTransform(s.body, pos.xy(), radians))
          s.body->SetTransform(b2Vec2(pos.x, pos.y), radians);
        if (!(shape == s.shape)) {
          clearFixtures(s.body);
          addFixture(s.body, shape);
          s.shape = shape;
        }
      }
    }
  }
  for (auto it = w.statics.begin(); it != w.statics.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    w.world.DestroyBody(it->second.body);
    it = w.statics.erase(it);
  }

  if (!(seconds > 0)) return;
  // A world without bodies has nothing to move or touch (a game at rest), and stepping it
  // leaves nothing that a later step reads: the time of the last step only scales the
  // impulses that contacts carry over, and the first body's contacts start from none.
  if (w.world.GetBodyCount() == 0) return;
  int steps = std::clamp(int(std::ceil(seconds / kStep - 1e-3f)), 1, kMaxSubSteps);
  for (int i = 0; i < steps; ++i) w.world.Step(seconds / float(steps), 8, 3);

  // Bodies move their objects.
  for (auto& [rb, d] : w.bodies) {
    if (!d.body->IsEnabled()) continue;
    GameObject& g = rb->gameObject();
    b2Vec2 p = d.body->GetPosition();
    g.setPosition({p.x, p.y, g.position().z});
    if (!rb->fixedRotation) g.setRotation(Quat::fromZDegrees(d.body->GetAngle() / kDegToRad));
    d.written = g.position();
    d.writtenRotation = g.rotation();
  }
}

void Physics::clear() {
  World& w = *world_;
  // Components may outlive this world, so their pointers are cut before it is replaced; their
  // destructors then do not call forget().
  for (auto& [rb, d] : w.bodies) {
    rb->body_ = nullptr;
    rb->physics_ = nullptr;
  }
  world_ = std::make_unique<World>();
}

void Physics::forget(RigidBody2D& rb) {
  World& w = *world_;
  // The entry must go before the component's address can be reused, or a new component there would
  // inherit this body.
  if (auto it = w.bodies.find(&rb); it != w.bodies.end()) {
    w.world.DestroyBody(it->second.body);
    w.bodies.erase(it);
  }
  rb.body_ = nullptr;
  rb.physics_ = nullptr;
}

size_t Physics::bodyCount() const {
  // Disabled bodies are counted too.
  return world_->bodies.size();
}
size_t Physics::staticCount() const {
  return world_->statics.size();
}

void registerPhysicsComponents(ComponentRegistry& r) {
  r.add<RigidBody2D>("RigidBody2D");
  r.add<BoxCollider2D>("BoxCollider2D");
  r.add<CircleCollider2D>("CircleCollider2D");
}

}  // namespace gt
