// Components, their field and operation tables, and the registry the scene loader uses.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace gt {

class Engine;
class ComponentType;

/// A click binding of a UI button: the operation `op` of the component `component` on the
/// object `object` (the button's own object when empty), with text arguments.
struct CallBinding {
  Obj object;
  std::string component;
  std::string op;
  std::vector<std::string> args;
};

/// The kinds of designer field. The C++ member type for each is given on the right.
enum class FieldType {
  Int,           ///< int32_t
  Real,          ///< float
  Bool,          ///< bool
  Text,          ///< std::string
  Vec2,          ///< gt::Vec2, JSON [x, y]
  Vector,        ///< gt::Vec3, JSON [x, y, z]
  Color,         ///< gt::Color, JSON [r, g, b, a] (a optional) or "#rrggbb[aa]"
  Rect,          ///< gt::Rect, JSON [x, y, w, h]
  Border,        ///< gt::Border, JSON [left, bottom, right, top]
  Object,        ///< gt::Obj, JSON the name of an object of the scene, or null
  Template,      ///< gt::Obj, JSON the name of a template of the scene, or null
  TemplateList,  ///< std::vector<gt::Obj>, JSON array of template names
  ObjectList,    ///< std::vector<gt::Obj>, JSON array of object names
  TextList,      ///< std::vector<std::string>
  Sound,         ///< gt::ClipRef, JSON an asset path such as "sounds/match.wav", or null
  Sprite,        ///< gt::SpriteRef, JSON an asset path such as "sprites/gem.svg", or null
  Calls,         ///< std::vector<gt::CallBinding>, JSON [{"object","component","op","args"}]
  Enum,          ///< an enumeration read and written as int32_t through get/set
};

const char* fieldTypeName(FieldType t);

/// One designer or run-time field of a component type.
struct FieldDesc {
  std::string name;
  FieldType type;
  /// The member's storage, of the C++ type that `type` names (not used for Enum).
  std::function<void*(Component&)> ref;
  std::function<int32_t(const Component&)> getEnum;
  std::function<void(Component&, int32_t)> setEnum;
};

/// An operation that UI buttons and the driver call by name.
struct OpDesc {
  std::string name;
  size_t argCount = 0;  ///< 0 or 1 text argument
  std::function<void(Component&, const std::vector<std::string>&)> call;
};

/// The platform kinds the engine's walks over a scene look for (drawing, physics), told by
/// a virtual call instead of a cast: a cast compares type names and cost most of a frame.
enum class ComponentRole : uint8_t {
  Other,
  Renderer,        ///< a Renderer
  UIElement,       ///< a UIElement
  Body,            ///< a RigidBody2D
  Collider,        ///< a Collider2D that is neither of the two below
  BoxCollider,     ///< a BoxCollider2D
  CircleCollider,  ///< a CircleCollider2D
};

/// The base of every component. The engine calls, in the frame order of engine.h:
/// onLoad() once when the component's object enters the scene (scene load or spawn),
/// onStart() once before its first frame step, onUpdate() once per frame while the
/// object is active in the hierarchy and the component enabled, and the UI hooks when a
/// UI event targets the component's object.
class Component {
 public:
  Component() = default;
  Component(const Component&) = default;  // used when a template is copied
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& gameObject() const { return *owner_; }
  Obj object() const;
  Engine& engine() const;
  const ComponentType* type() const { return type_; }
  bool enabled() const { return enabled_; }
  /// A change moves the object store's activity() on.
  void setEnabled(bool e);
  bool started() const { return started_; }
  /// Which of the platform's kinds this is; the bases of those kinds answer for their
  /// subclasses.
  virtual ComponentRole role() const { return ComponentRole::Other; }

  virtual void onLoad() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onPointerDown() {}
  virtual void onPointerUp() {}
  virtual void onClick() {}
  /// The app left the screen (a hidden browser tab, a phone sent to the home screen);
  /// called between frames, since a hidden app may get no frame until it comes back.
  virtual void onAppHidden() {}
  /// Seconds of game time over which this component's frame steps, with no input, change
  /// nothing that is drawn: 0 when the next one may. A window at rest draws no sooner
  /// (the game still steps 60 times a second). By default 0 for a type with a frame step
  /// (or of no registered type), kForever for one without; the engine asks only those
  /// with a frame step.
  virtual float idleSeconds() const;

  /// The designer data is checked after a scene file filled the fields: a non-empty
  /// result ("field '_gridWidth': must be at least 1") stops the load with that message.
  virtual std::string validate() const { return {}; }

  /// Takes a routine of this component and runs its first step at once. It ends when
  /// its body returns or when this component ends.
  RoutineId startRoutine(Routine routine);
  /// Runs the operation `op` of this component's operation table (or `fn`) first after
  /// `firstDelay` seconds of game time, then every `period` seconds, while the component lives.
  /// `shownOnBeat` (steps a second, 0: none) marks a call that only decorates: it still runs
  /// at its time, but what it changes may be shown up to one beat late, so a window at rest
  /// wakes for it on the next beat of game time (k / shownOnBeat s), with the stepped
  /// decoration of that rate, instead of once more in between.
  void invokeRepeating(std::string_view op, float firstDelay, float period, float shownOnBeat = 0);
  void invokeRepeating(std::function<void()> fn, float firstDelay, float period,
                       float shownOnBeat = 0);

  /// Spawns a copy of `templ` (see ObjectStore::clone) at world `position` and `rotation`.
  Obj spawn(Obj templ, Vec3 position, Quat rotation) const;
  /// Destroys `o` at the end of this frame, or after `delaySeconds` of game time.
  void destroy(Obj o, float delaySeconds = 0) const;

 private:
  friend class GameObject;
  friend class ObjectStore;
  friend class Engine;
  friend class ComponentRegistry;
  /// Marks the start step as run; the store's activity() moves on.
  void markStarted();
  GameObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool loaded_ = false;
  bool started_ = false;
};

/// Field and operation table of one component class, written once in the class's
/// `static void describe(TypeBuilder<C>& t)`.
template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::vector<FieldDesc>& f, std::vector<OpDesc>& o) : fields_(f), ops_(o) {}

  TypeBuilder& field(std::string name, int32_t C::*m) { return add(name, FieldType::Int, m); }
  TypeBuilder& field(std::string name, float C::*m) { return add(name, FieldType::Real, m); }
  TypeBuilder& field(std::string name, bool C::*m) { return add(name, FieldType::Bool, m); }
  TypeBuilder& field(std::string name, std::string C::*m) { return add(name, FieldType::Text, m); }
  TypeBuilder& field(std::string name, Vec2 C::*m) { return add(name, FieldType::Vec2, m); }
  TypeBuilder& field(std::string name, Vec3 C::*m) { return add(name, FieldType::Vector, m); }
  TypeBuilder& field(std::string name, Color C::*m) { return add(name, FieldType::Color, m); }
  TypeBuilder& field(std::string name, Rect C::*m) { return add(name, FieldType::Rect, m); }
  TypeBuilder& field(std::string name, Border C::*m) { return add(name, FieldType::Border, m); }
  TypeBuilder& field(std::string name, ClipRef C::*m) { return add(name, FieldType::Sound, m); }
  TypeBuilder& field(std::string name, SpriteRef C::*m) { return add(name, FieldType::Sprite, m); }
  TypeBuilder& field(std::string name, std::vector<std::string> C::*m) {
    return add(name, FieldType::TextList, m);
  }
  TypeBuilder& field(std::string name, std::vector<CallBinding> C::*m) {
    return add(name, FieldType::Calls, m);
  }
  TypeBuilder& object(std::string name, Obj C::*m) { return add(name, FieldType::Object, m); }
  TypeBuilder& templ(std::string name, Obj C::*m) { return add(name, FieldType::Template, m); }
  TypeBuilder& templates(std::string name, std::vector<Obj> C::*m) {
    return add(name, FieldType::TemplateList, m);
  }
  TypeBuilder& objects(std::string name, std::vector<Obj> C::*m) {
    return add(name, FieldType::ObjectList, m);
  }
  template <class E>
  TypeBuilder& enumeration(std::string name, E C::*m) {
    FieldDesc d{std::move(name), FieldType::Enum, {}, {}, {}};
    d.getEnum = [m](const Component& c) {
      return static_cast<int32_t>(static_cast<const C&>(c).*m);
    };
    d.setEnum = [m](Component& c, int32_t v) { static_cast<C&>(c).*m = static_cast<E>(v); };
    fields_.push_back(std::move(d));
    return *this;
  }

  /// An operation without arguments: a member function, or any `fn(C&)`.
  template <std::invocable<C&> F>
  TypeBuilder& op(std::string name, F fn) {
    ops_.push_back({std::move(name), 0, [fn](Component& c, const std::vector<std::string>&) {
                      std::invoke(fn, static_cast<C&>(c));
                    }});
    return *this;
  }
  TypeBuilder& op(std::string name, void (C::*fn)(const std::string&)) {
    ops_.push_back({std::move(name), 1, [fn](Component& c, const std::vector<std::string>& a) {
                      (static_cast<C&>(c).*fn)(a.empty() ? std::string() : a[0]);
                    }});
    return *this;
  }

 private:
  template <class M>
  TypeBuilder& add(std::string& name, FieldType t, M C::*m) {
    fields_.push_back({std::move(name),
                       t,
                       [m](Component& c) -> void* { return &(static_cast<C&>(c).*m); },
                       {},
                       {}});
    return *this;
  }
  std::vector<FieldDesc>& fields_;
  std::vector<OpDesc>& ops_;
};

/// A registered component class: its scene-file name, tables and factories.
class ComponentType {
 public:
  std::string name;
  std::type_index cppType = typeid(void);
  std::vector<FieldDesc> fields;
  std::vector<OpDesc> ops;
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> copy;
  /// `copy` made in `room`: memory of a component of this very type that was destroyed
  /// (the object store keeps some for the next spawns). Empty for a type whose memory
  /// cannot be taken so (an over-aligned one).
  Component* (*copyInto)(void* room, const Component&) = nullptr;
  /// The class overrides Component::onUpdate.
  bool stepsEachFrame = true;

  const FieldDesc* field(std::string_view n) const;
  const OpDesc* op(std::string_view n) const;
};

/// Component classes by their scene-file name. The platform registers its own
/// (SpriteRenderer, TextMesh, ...); the app registers the game's.
class ComponentRegistry {
 public:
  template <class C>
  void add(std::string name) {
    auto t = std::make_unique<ComponentType>();
    t->name = std::move(name);
    t->cppType = typeid(C);
    TypeBuilder<C> b(t->fields, t->ops);
    C::describe(b);
    t->create = [] { return std::make_unique<C>(); };
    t->copy = [](const Component& c) { return std::make_unique<C>(static_cast<const C&>(c)); };
    if constexpr (alignof(C) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      t->copyInto = [](void* room, const Component& c) -> Component* {
        return new (room) C(static_cast<const C&>(c));
      };
    // &C::onUpdate names Component's own member unless C or a base between overrides it.
    t->stepsEachFrame = !std::is_same_v<decltype(&C::onUpdate), void (Component::*)()>;
    insert(std::move(t));
  }
  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(std::type_index t) const;
  std::vector<const ComponentType*> all() const;
  /// Creates a component of a registered type, with its type set.
  std::unique_ptr<Component> create(const ComponentType& t) const;

 private:
  void insert(std::unique_ptr<ComponentType> t);
  std::vector<std::unique_ptr<ComponentType>> types_;
};

}  // namespace gt
