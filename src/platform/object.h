// Scene objects and their handles: name, tag, active flags, transform, hierarchy, components.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/math.h"
#include "platform/slots.h"

namespace gt {

class Component;
class ComponentType;
class Engine;
class GameObject;
class ObjectStore;

/// Slot index plus generation. Generation 0 is never handed out, so a
/// default-constructed id is none.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend bool operator==(ObjectId, ObjectId) = default;
};

/// A handle to a scene object. It tests as none once the object's destroy has taken
/// effect (at the end of the frame in which it was requested), for every copy of the
/// handle, because the slot's generation moves on. Until then the object can be read.
class Obj {
 public:
  Obj() = default;
  Obj(const ObjectStore* store, ObjectId id) : store_(store), id_(id) {}

  /// The live object, or nullptr for none. Inline (below the store): the board and the
  /// frame's walks ask it of every cell and object.
  GameObject* get() const;
  explicit operator bool() const { return get() != nullptr; }
  /// Precondition: the handle is live.
  GameObject* operator->() const;
  GameObject& operator*() const { return *operator->(); }
  ObjectId id() const { return id_; }
  /// Identity: the same slot and generation (two dead handles of one object stay equal).
  friend bool operator==(const Obj& a, const Obj& b) { return a.id_ == b.id_; }

 private:
  const ObjectStore* store_ = nullptr;
  ObjectId id_;
};

/// One node of a scene. Created only through the ObjectStore (scene load or spawn).
///
/// Transform: a local position, rotation and scale relative to the parent. The world
/// position of a child is parent.position + parent.rotation * (parent.scale * local) in
/// x and y; z adds up unscaled, because designers use z only for depth and bars set
/// their z scale to 0.
class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return name_; }
  /// Renaming moves the store's version on, as the board's match search reads names.
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  Obj handle() const;
  Engine& engine() const;
  /// Templates come from the scene file's "templates": they are only copied, never
  /// stepped, drawn or hit by a point query.
  bool isTemplate() const { return template_; }
  /// Increases with every object created in the run: later spawns have larger serials.
  uint64_t serial() const { return serial_; }
  /// A destroy was requested and takes effect at the end of this frame.
  bool destroyRequested() const { return destroyRequested_; }

  bool activeSelf() const { return active_; }
  /// Active itself and all its parents (and not a template). The answer is kept until
  /// the store's activity() moves on, so asking costs one comparison at rest.
  bool activeInHierarchy() const;
  /// A change moves the store's activity() on.
  void setActive(bool active);

  Obj parent() const { return parent_; }
  const std::vector<Obj>& children() const { return children_; }
  /// The direct child with this name, or none.
  Obj findChild(std::string_view name) const;

  // Transform.
  Vec3 position() const;
  void setPosition(Vec3 world);
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat rotation() const;
  void setRotation(Quat world);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) { localRotation_ = q; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  /// The product of the local scales from the root down to this object.
  Vec3 lossyScale() const;
  /// position().z without the rest of the position: the local depths added up.
  float worldZ() const;
  /// The world position, rotation and scale at once, as position(), rotation() and
  /// lossyScale() give them, for the cost of one walk up the hierarchy.
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  Pose pose() const;

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// The first component of type T (or derived from T), or nullptr.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// Components of type T on this object and its descendants, depth first, this one first.
  /// Inactive descendants are skipped unless `includeInactive`.
  template <class T>
  std::vector<T*> getInHierarchy(bool includeInactive = false) const {
    std::vector<T*> out;
    collect(out, includeInactive);
    return out;
  }
  /// Adds a component; its load and start steps run at the start of the next frame.
  Component& add(std::unique_ptr<Component> c);
  template <class T, class... Args>
  T& add(Args&&... args) {
    return static_cast<T&>(add(std::make_unique<T>(std::forward<Args>(args)...)));
  }

 private:
  friend class ObjectStore;
  GameObject() = default;
  template <class T>
  void collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !active_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (auto* g = ch.get()) g->collect(out, includeInactive);
  }

  /// Active itself and all its parents, templates or not: activeInHierarchy() less the
  /// template test, which looks at this object alone.
  bool chainActive() const;

  ObjectStore* store_ = nullptr;
  ObjectId id_;
  uint64_t serial_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool template_ = false;
  bool destroyRequested_ = false;
  // chainActive() as it was at the store's activity() `chainActiveAt_` (0: never asked).
  mutable bool chainActive_ = false;
  mutable uint64_t chainActiveAt_ = 0;
  Obj parent_;
  std::vector<Obj> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  std::vector<std::unique_ptr<Component>> components_;
};

/// Owns every scene object of the run. Slots are reused with a new generation, so stale
/// handles never reach a new object.
class ObjectStore {
 public:
  explicit ObjectStore(Engine& engine);
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  /// A new empty object, active, at the parent's origin.
  Obj create(std::string name, Obj parent = {}, bool isTemplate = false);
  /// A deep copy of `original` (components and children), named after it with
  /// "(Clone)" appended on the root only, placed at world `position` and `rotation`.
  /// The copy is never a template. Object references held by the copied components
  /// that point into the copied hierarchy are redirected to the copies.
  Obj clone(Obj original, Vec3 position, Quat rotation);

  /// Marks the object and its descendants; they go at the next flush().
  void requestDestroy(Obj o);
  /// Carries out the requested destroys: components are torn down (their routines and
  /// tweens end), slots get a new generation.
  void flush();
  /// Whether objects wait for flush() to go.
  bool destroysPending() const { return !pending_.empty(); }
  /// Destroys every object at once (scene change).
  void clear();

  GameObject* get(ObjectId id) const;
  /// Live objects in creation order (scene file order, then spawn order).
  std::vector<Obj> all() const;
  /// Calls f(GameObject&) for every live object in creation order without copying the
  /// list (frame steps use it: no allocation). Objects made meanwhile wait for the next call.
  template <class F>
  void each(F&& f) const {
    const size_t n = order_.size();
    for (size_t i = 0; i < n && i < order_.size(); ++i)
      if (GameObject* g = get(order_[i])) f(*g);
  }
  size_t liveCount() const { return slots_.liveCount(); }
  Engine& engine() const { return engine_; }
  /// Moves on whenever an object is made, renamed or destroyed or a component is added,
  /// so that a cache of the scene's colliders (the point query) knows when to rebuild.
  uint64_t version() const { return version_; }
  /// Moves on with version() and whenever an object's active flag or a component's
  /// enabled flag changes or a component starts: whatever decides which objects are
  /// active in the hierarchy and which components start and step. Never 0.
  uint64_t activity() const { return activity_; }
  /// Moves on whenever a body or a collider is added (ComponentRole Body and the three
  /// collider roles) or an object holding one is destroyed: what the physics' list of its
  /// parts is made of, without the comings and goings of the scene's other objects.
  uint64_t physicsVersion() const { return physicsVersion_; }
  /// The objects made, or given a component, since the last call, in the order that
  /// happened (an object may come more than once, and may be gone since), into `into`
  /// (its old content dropped, its storage lent to the next ones): what lets the engine
  /// know its components' newcomers without a walk of the whole scene.
  void takeAdded(std::vector<Obj>& into) {
    into.swap(added_);
    added_.clear();
  }

 private:
  friend class GameObject;  // add(), setName() and setActive() move the counters on
  friend class Component;   // so do setEnabled() and the start
  void changed() {
    ++version_;
    ++activity_;
  }
  void destroyNow(ObjectId id);
  Obj cloneRecursive(const GameObject& src, Obj parent);
  /// A copy of `c`, made in the room of a destroyed component of its type when one waits.
  std::unique_ptr<Component> copyOf(const Component& c);
  /// Destroys the component; its memory waits for the next copy of its type if there is room.
  void letGo(std::unique_ptr<Component>& c);
  static void renew(GameObject& g);

  Engine& engine_;
  Slots<std::unique_ptr<GameObject>> slots_;
  std::vector<ObjectId> order_;
  std::vector<ObjectId> pending_;
  std::vector<ObjectId> flushSpare_;  // the storage flush() lends itself, kept
  // What destroys let go, kept for the next spawns: a board at rest spawns three
  // sparkles every 0.21 s and destroys the last three, and each is then made in the
  // room of one gone (its object, its lists' and its name's room, its components'
  // memory), with no allocation. A kept object is a fresh one; a kept component is
  // memory only, destroyed as a delete would have.
  struct ComponentRoom {
    const ComponentType* type;
    void* memory;
  };
  static constexpr size_t kKeptObjects = 32;
  static constexpr size_t kKeptComponents = 32;
  std::vector<std::unique_ptr<GameObject>> keptObjects_;
  std::vector<ComponentRoom> keptComponents_;
  std::vector<std::pair<ObjectId, ObjectId>> cloneMap_;  // clone()'s, kept
  std::vector<Obj> added_;                               // see takeAdded()
  uint64_t nextSerial_ = 1;
  uint64_t version_ = 0;
  uint64_t activity_ = 1;
  uint64_t physicsVersion_ = 0;
};

inline GameObject* ObjectStore::get(ObjectId id) const {
  return slots_.live(id.index, id.generation) ? slots_[id.index].get() : nullptr;
}

inline GameObject* Obj::get() const {
  return store_ ? store_->get(id_) : nullptr;
}

inline GameObject* Obj::operator->() const {
  GameObject* g = get();
  assert(g && "dereferencing a handle to an object that is gone");
  return g;
}

inline bool GameObject::activeInHierarchy() const {
  return !template_ && (chainActiveAt_ == store_->activity() ? chainActive_ : chainActive());
}

}  // namespace gt
