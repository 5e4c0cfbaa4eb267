// Scene objects, handles and the store that owns them.
#include "platform/object.h"

#include <algorithm>
#include <new>
#include <typeindex>

#include "platform/component.h"
#include "platform/engine.h"

namespace gt {

namespace {
// The roles the physics keeps a list of (physicsVersion()).
bool physical(const Component& c) {
  switch (c.role()) {
    case ComponentRole::Body:
    case ComponentRole::Collider:
    case ComponentRole::BoxCollider:
    case ComponentRole::CircleCollider:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Defined where component.h is included, since destroying the owned components needs the complete
// Component type.
GameObject::~GameObject() = default;

Obj GameObject::handle() const {
  return Obj(store_, id_);
}
Engine& GameObject::engine() const {
  return store_->engine();
}

void GameObject::setName(std::string name) {
  name_ = std::move(name);
  store_->changed();
}

void GameObject::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  ++store_->activity_;
}

bool GameObject::chainActive() const {
  // Every frame step, drawing and point query asks this of every object; the hierarchy
  // changes only through setActive (parents are set once, at creation, and a parent goes
  // no sooner than its children), so the last answer holds until activity() moves.
  const uint64_t now = store_->activity_;
  if (chainActiveAt_ != now) {
    const GameObject* p = parent_.get();
    chainActive_ = active_ && (!p || p->chainActive());
    chainActiveAt_ = now;
  }
  return chainActive_;
}

// Searches direct children only and returns the first match, or an empty handle.
Obj GameObject::findChild(std::string_view name) const {
  for (auto& c : children_)
    if (c && c->name() == name) return c;
  return {};
}

// Scales, turns, then shifts by the parent, recursively up to the root. With a parent at (10, 0,
// 5), scale 2 and a 90 degree turn, local (3, 0, 1) becomes (6, 0), then (0, 6), then world (10,
// 6, 6). The local z is added unscaled.
Vec3 GameObject::position() const {
  const GameObject* p = parent_.get();
  if (!p) return localPosition_;
  Vec3 ps = p->lossyScale();
  Vec3 scaled{localPosition_.x * ps.x, localPosition_.y * ps.y, 0};
  Vec3 turned = p->rotation().rotate(scaled);
  Vec3 base = p->position();
  return {base.x + turned.x, base.y + turned.y, base.z + localPosition_.z};
}

void GameObject::setPosition(Vec3 world) {
  const GameObject* p = parent_.get();
  if (!p) {
    localPosition_ = world;
    return;
  }
  // Undoes the steps of position() in reverse order: shift, turn, scale.
  Vec3 base = p->position();
  Quat r = p->rotation();
  // Negating the vector part inverts the turn only at unit length, and a root's rotation comes
  // back as stored, hence the normalising before use.
  Quat inverse{-r.x, -r.y, -r.z, r.w};
  Vec3 local = inverse.normalized().rotate(Vec3{world.x - base.x, world.y - base.y, 0});
  Vec3 ps = p->lossyScale();
  // A parent axis scaled to 0 cannot be divided out, so the local coordinate there becomes 0.
  localPosition_ = {ps.x != 0 ? local.x / ps.x : 0, ps.y != 0 ? local.y / ps.y : 0,
                    world.z - base.z};
}

Quat GameObject::rotation() const {
  const GameObject* p = parent_.get();
  return p ? (p->rotation() * localRotation_).normalized() : localRotation_;
}

void GameObject::setRotation(Quat world) {
  const GameObject* p = parent_.get();
  if (!p) {
    localRotation_ = world;
    return;
  }
  Quat r = p->rotation().normalized();
  Quat inverse{-r.x, -r.y, -r.z, r.w};
  // Solves world = parent * local for local, so the inverse must stand on the left.
  localRotation_ = (inverse * world).normalized();
}

float GameObject::worldZ() const {
  const GameObject* p = parent_.get();
  return p ? p->worldZ() + localPosition_.z : localPosition_.z;
}

GameObject::Pose GameObject::pose() const {
  const GameObject* p = parent_.get();
  if (!p) return {localPosition_, localRotation_, localScale_};
  // The same steps as position(), rotation() and lossyScale(), each level once.
  const Pose up = p->pose();
  Vec3 scaled{localPosition_.x * up.scale.x, localPosition_.y * up.scale.y, 0};
  Vec3 turned = up.rotation.rotate(scaled);
  return {{up.position.x + turned.x, up.position.y + turned.y, up.position.z + localPosition_.z},
          (up.rotation * localRotation_).normalized(),
          {up.scale.x * localScale_.x, up.scale.y * localScale_.y, up.scale.z * localScale_.z}};
}

Vec3 GameObject::lossyScale() const {
  const GameObject* p = parent_.get();
  if (!p) return localScale_;
  Vec3 ps = p->lossyScale();
  return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

Component& GameObject::add(std::unique_ptr<Component> c) {
  c->owner_ = this;
  const Component& added = *c;
  if (!c->type_) c->type_ = engine().components().find(std::type_index(typeid(added)));
  if (physical(*c)) ++store_->physicsVersion_;
  components_.push_back(std::move(c));
  // (A copy's components come one after another: its object is noted once.)
  if (store_->added_.empty() || !(store_->added_.back() == handle()))
    store_->added_.push_back(handle());
  store_->changed();
  return *components_.back();
}

// ---------------------------------------------------------------------------

ObjectStore::ObjectStore(Engine& engine) : engine_(engine) {
  keptObjects_.reserve(kKeptObjects);
  keptComponents_.reserve(kKeptComponents);
}

ObjectStore::~ObjectStore() {
  clear();
  for (const ComponentRoom& r : keptComponents_) ::operator delete(r.memory);
}

// A destroyed object's storage made a fresh object again, with the room of its name and
// of its lists kept. (The new object takes the old one's place: handles go by slot and
// generation, never by address.)
void ObjectStore::renew(GameObject& g) {
  std::string name = std::move(g.name_);
  std::vector<Obj> children = std::move(g.children_);
  std::vector<std::unique_ptr<Component>> components = std::move(g.components_);
  name.clear();
  children.clear();
  components.clear();
  g.~GameObject();
  new (&g) GameObject();
  g.name_ = std::move(name);
  g.children_ = std::move(children);
  g.components_ = std::move(components);
}

std::unique_ptr<Component> ObjectStore::copyOf(const Component& c) {
  const ComponentType* type = c.type_;
  if (!type) return nullptr;
  if (type->copyInto)
    for (size_t i = keptComponents_.size(); i-- > 0;) {
      if (keptComponents_[i].type != type) continue;
      void* room = keptComponents_[i].memory;
      keptComponents_[i] = keptComponents_.back();
      keptComponents_.pop_back();
      try {
        return std::unique_ptr<Component>(type->copyInto(room, c));
      } catch (...) {
        ::operator delete(room);
        throw;
      }
    }
  return type->copy ? type->copy(c) : nullptr;
}

void ObjectStore::letGo(std::unique_ptr<Component>& c) {
  if (!c) return;
  const ComponentType* type = c->type_;
  const Component& seen = *c;
  // Only memory made for exactly this type may take its next copy.
  if (!type || !type->copyInto || std::type_index(typeid(seen)) != type->cppType ||
      keptComponents_.size() >= kKeptComponents) {
    c.reset();
    return;
  }
  Component* p = c.get();
  p->~Component();  // in place, while the list still holds it, as a delete would
  (void)c.release();
  keptComponents_.push_back({type, p});
}

Obj ObjectStore::create(std::string name, Obj parent, bool isTemplate) {
  const uint32_t index = slots_.acquire();
  std::unique_ptr<GameObject>& slot = slots_[index];
  if (keptObjects_.empty()) {
    slot.reset(new GameObject());
  } else {
    slot = std::move(keptObjects_.back());
    keptObjects_.pop_back();
  }
  GameObject& g = *slot;
  g.store_ = this;
  g.id_ = {index, slots_.generation(index)};
  g.serial_ = nextSerial_++;
  g.name_.assign(name);  // into the room a kept object holds
  g.template_ = isTemplate;
  if (GameObject* p = parent.get()) {
    g.parent_ = parent;
    p->children_.push_back(g.handle());
  }
  order_.push_back(g.id_);
  added_.push_back(g.handle());
  changed();
  return g.handle();
}

Obj ObjectStore::cloneRecursive(const GameObject& src, Obj parent) {
  Obj copy = create(src.name_, parent, false);
  GameObject& g = *copy;
  cloneMap_.emplace_back(src.id_, g.id_);
  g.tag_ = src.tag_;
  g.setActive(src.active_);
  g.localPosition_ = src.localPosition_;
  g.localRotation_ = src.localRotation_;
  g.localScale_ = src.localScale_;
  for (auto& c : src.components_) {
    std::unique_ptr<Component> cc = copyOf(*c);
    if (!cc) continue;  // an unregistered component cannot be copied
    cc->owner_ = nullptr;
    cc->loaded_ = false;
    cc->started_ = false;
    cc->type_ = c->type_;
    g.add(std::move(cc));
  }
  for (auto& ch : src.children_)
    if (const GameObject* child = ch.get()) cloneRecursive(*child, copy);
  return copy;
}

Obj ObjectStore::clone(Obj original, Vec3 position, Quat rotation) {
  const GameObject* src = original.get();
  if (!src) return {};
  cloneMap_.clear();
  Obj copy = cloneRecursive(*src, {});
  const auto& map = cloneMap_;
  copy->name_ = src->name_ + "(Clone)";
  copy->localPosition_ = position;
  copy->localRotation_ = rotation;
  // References into the copied hierarchy now point at the copies.
  auto remap = [&](Obj& o) {
    for (auto& [from, to] : map)
      if (o.id() == from) {
        o = Obj(this, to);
        return;
      }
  };
  for (auto& [from, to] : map) {
    GameObject* g = get(to);
    for (auto& c : g->components_) {
      if (!c->type_) continue;
      for (auto& f : c->type_->fields) {
        if (f.type == FieldType::Object) {
          remap(*static_cast<Obj*>(f.ref(*c)));
        } else if (f.type == FieldType::ObjectList) {
          for (Obj& o : *static_cast<std::vector<Obj>*>(f.ref(*c))) remap(o);
        } else if (f.type == FieldType::Calls) {
          for (CallBinding& b : *static_cast<std::vector<CallBinding>*>(f.ref(*c))) remap(b.object);
        }
      }
    }
  }
  return copy;
}

// Only marks and queues the object and its descendants; they stay live until flush(). The flag
// keeps an object from being queued twice.
void ObjectStore::requestDestroy(Obj o) {
  GameObject* g = o.get();
  if (!g || g->destroyRequested_) return;
  g->destroyRequested_ = true;
  pending_.push_back(g->id_);
  for (auto& c : g->children_) requestDestroy(c);
}

void ObjectStore::destroyNow(ObjectId id) {
  GameObject* g = get(id);
  if (!g) return;
  // Children first, so that each component sees its parent while it goes. Each child
  // takes itself out of the list as it goes.
  for (size_t i = 0; i < g->children_.size();) {
    const ObjectId child = g->children_[i].id();
    destroyNow(child);
    if (i < g->children_.size() && g->children_[i].id() == child) ++i;  // it was gone before
  }
  if (GameObject* p = g->parent_.get()) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), g->handle()), siblings.end());
  }
  engine_.tweens().killAll(g->handle());
  for (auto& c : g->components_) {
    engine_.scheduler().forget(c.get());
    if (physical(*c)) ++physicsVersion_;
  }
  // Components may look at the object while they are destroyed; the slot stays valid
  // until they are gone.
  for (auto& c : g->components_) letGo(c);
  g->components_.clear();
  std::unique_ptr<GameObject> gone = std::move(slots_[id.index]);
  slots_.release(id.index);
  changed();
  if (keptObjects_.size() < kKeptObjects) {
    renew(*gone);
    keptObjects_.push_back(std::move(gone));
  }
}

void ObjectStore::flush() {
  if (pending_.empty()) return;
  // The batch takes the requests; the requests made while it goes get kept storage.
  std::vector<ObjectId> pending;
  pending.swap(flushSpare_);
  pending.swap(pending_);
  for (ObjectId id : pending) destroyNow(id);
  pending.clear();
  if (pending.capacity() > flushSpare_.capacity()) pending.swap(flushSpare_);
  order_.erase(
      std::remove_if(order_.begin(), order_.end(), [&](ObjectId id) { return get(id) == nullptr; }),
      order_.end());
}

void ObjectStore::clear() {
  auto order = order_;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* g = get(*it);
    if (g && !g->parent_) destroyNow(*it);
  }
  for (auto id : order) destroyNow(id);
  order_.clear();
  pending_.clear();
  added_.clear();
}

std::vector<Obj> ObjectStore::all() const {
  std::vector<Obj> out;
  out.reserve(order_.size());
  // order_ can hold ids of destroyed objects until flush() prunes it, so each is checked.
  for (ObjectId id : order_)
    if (get(id)) out.emplace_back(this, id);
  return out;
}

}  // namespace gt
