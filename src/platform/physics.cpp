// 2D physics: rigid bodies with gravity, box and circle colliders, the point query.
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace gt {

struct Physics::World {};

void RigidBody2D::describe(TypeBuilder<RigidBody2D>& t) { t.field("gravityScale", &RigidBody2D::gravityScale); }
Vec2 RigidBody2D::velocity() const { return pendingVelocity_; }
void RigidBody2D::setVelocity(Vec2 v) { pendingVelocity_ = v; hasPendingVelocity_ = true; }
RigidBody2D::~RigidBody2D() = default;
void BoxCollider2D::describe(TypeBuilder<BoxCollider2D>& t) { t.field("size", &BoxCollider2D::size); }
namespace {
// The point in the collider's own frame: without the object's position, rotation and offset.
Vec2 toLocal(const GameObject& g, Vec2 offset, Vec2 world) {
  Vec3 scale = g.lossyScale();
  Quat rot = g.rotation();
  Vec3 centre = g.position() + rot.rotate(Vec3{offset.x * scale.x, offset.y * scale.y, 0});
  Quat inverse{-rot.x, -rot.y, -rot.z, rot.w};
  Vec3 local = inverse.normalized().rotate(Vec3{world.x - centre.x, world.y - centre.y, 0});
  return {local.x, local.y};
}
}  // namespace

bool BoxCollider2D::containsPoint(Vec2 world) const {
  const GameObject& g = gameObject();
  Vec3 scale = g.lossyScale();
  Vec2 p = toLocal(g, offset, world);
  return std::fabs(p.x) <= 0.5f * size.x * std::fabs(scale.x) &&
         std::fabs(p.y) <= 0.5f * size.y * std::fabs(scale.y);
}
void CircleCollider2D::describe(TypeBuilder<CircleCollider2D>& t) { t.field("radius", &CircleCollider2D::radius); }
bool CircleCollider2D::containsPoint(Vec2 world) const {
  const GameObject& g = gameObject();
  Vec3 scale = g.lossyScale();
  float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  Vec2 p = toLocal(g, offset, world);
  return p.x * p.x + p.y * p.y <= r * r;
}

Physics::Physics(Engine& engine) : engine_(engine), world_(std::make_unique<World>()) {}
Physics::~Physics() = default;
Obj Physics::pointQuery(Vec2 world) const {
  Obj best;
  float bestZ = 0;
  uint64_t bestSerial = 0;
  for (const Obj& o : engine_.objects().all()) {
    if (o->isTemplate() || !o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      auto* col = dynamic_cast<Collider2D*>(c.get());
      if (!col || !col->enabled() || !col->containsPoint(world)) continue;
      float z = o->position().z;
      if (!best || z < bestZ || (z == bestZ && o->serial() > bestSerial)) {
        best = o;
        bestZ = z;
        bestSerial = o->serial();
      }
      break;
    }
  }
  return best;
}
void Physics::step(float) {}
void Physics::clear() {}
void Physics::forget(RigidBody2D&) {}

void registerPhysicsComponents(ComponentRegistry& r) {
  r.add<RigidBody2D>("RigidBody2D");
  r.add<BoxCollider2D>("BoxCollider2D");
  r.add<CircleCollider2D>("CircleCollider2D");
}

}  // namespace gt
