// 2D physics: rigid bodies with gravity, box and circle colliders, the point query.
#pragma once

#include <memory>
#include <vector>

#include "platform/component.h"

namespace gt {

class Physics;

/// A dynamic body moved by gravity and its velocity. Scene fields: "gravityScale",
/// "mass" (kg), "fixedRotation", "linearDamping".
///
/// The body is made in the first physics step after the object is active; a velocity set
/// before that is the body's starting velocity. Colliders on the same object are its
/// shapes (triggers among them never collide); colliders on its descendants are only hit
/// by point queries. After every step the body's position (and, unless `fixedRotation`,
/// its rotation) is written to the transform; a transform moved by other code since the
/// last step moves the body there.
class RigidBody2D : public Component {
 public:
  float gravityScale = 1;
  float mass = 1;
  float linearDamping = 0;
  bool fixedRotation = true;
  RigidBody2D() = default;
  /// A copy (a spawned clone) gets a body of its own, with the original's velocity.
  RigidBody2D(const RigidBody2D& other);
  static void describe(TypeBuilder<RigidBody2D>& t);
  std::string validate() const override;
  /// World units per second.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  ComponentRole role() const final { return ComponentRole::Body; }
  ~RigidBody2D() override;

 private:
  friend class Physics;
  void* body_ = nullptr;        // the physics world's body, created on first step
  Physics* physics_ = nullptr;  // the world that holds body_
  Vec2 pendingVelocity_;
  bool hasPendingVelocity_ = false;
};

/// The shape an object can be hit by. A trigger takes part in point queries but does not
/// collide. Scene fields: "offset" [x, y], "isTrigger", and "size" or "radius".
class Collider2D : public Component {
 public:
  Vec2 offset;
  bool isTrigger = false;
  ComponentRole role() const override { return ComponentRole::Collider; }
  /// Whether the world point lies inside the shape as the transform places it now.
  virtual bool containsPoint(Vec2 world) const = 0;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  ComponentRole role() const final { return ComponentRole::BoxCollider; }
  static void describe(TypeBuilder<BoxCollider2D>& t);
  std::string validate() const override;
  bool containsPoint(Vec2 world) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  ComponentRole role() const final { return ComponentRole::CircleCollider; }
  static void describe(TypeBuilder<CircleCollider2D>& t);
  std::string validate() const override;
  bool containsPoint(Vec2 world) const override;
};

/// The physics world of the loaded scene (Box2D underneath).
class Physics {
 public:
  explicit Physics(Engine& engine);
  ~Physics();
  Vec2 gravity{0, -9.81f};

  /// The object whose active collider contains the point: the one nearest the camera
  /// (lowest world z), on a tie the one spawned last; none when nothing is there.
  Obj pointQuery(Vec2 world) const;
  /// Moves dynamic bodies by `seconds` of game time (step 6 of the frame); colliders of
  /// objects without a body follow their transforms. Non-trigger colliders of active
  /// objects without a body (on themselves or above) are static shapes bodies land on.
  void step(float seconds);
  /// Drops every body (scene change).
  void clear();
  void forget(RigidBody2D& body);
  /// Bodies and static shapes in the world now (diagnostics and tests).
  size_t bodyCount() const;
  size_t staticCount() const;

 private:
  struct World;
  /// A physics component of a live object that is no template: a body or a collider.
  struct Part {
    Obj object;
    GameObject* g;
    RigidBody2D* body;               ///< a body, or else
    const Collider2D* collider;      ///< a collider, one of:
    const BoxCollider2D* box;        ///<   a box,
    const CircleCollider2D* circle;  ///<   a circle (neither: a shape of no size)
    bool bodyAbove;                  ///< a body on the object or one of its parents
  };
  /// Brings parts_ up to date with the scene.
  void refreshParts() const;

  Engine& engine_;
  // Every body and collider of the live scene, in object order and on each object in
  // component order, rebuilt when the object store's physicsVersion() moves on (a body or
  // a collider added, an object holding one destroyed: a game's sparkles come and go
  // without it). The point query and the step walk this list instead of every object:
  // most objects have no physics, and telling which ones took most of a frame at rest.
  mutable std::vector<Part> parts_;
  mutable uint64_t partsVersion_ = ~uint64_t(0);
  std::unique_ptr<World> world_;
};

void registerPhysicsComponents(ComponentRegistry& r);

}  // namespace gt
