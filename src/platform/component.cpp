// Components, their tables, and the registry of component classes.
#include "platform/component.h"

#include "platform/engine.h"

namespace gt {

// Ties components to the engine and keeps the registry of their classes. A component reaches the
// engine through its owning object, so routines, repeating calls, spawns and destroys are handed
// on to the engine and need that owner set. Its type pointer leads to the field and operation
// tables, which are searched by name from the front. The registry owns those tables and components
// hold them by raw pointer, so a table must outlive every component that uses it.
const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Int:
      return "integer";
    case FieldType::Real:
      return "real";
    case FieldType::Bool:
      return "boolean";
    case FieldType::Text:
      return "text";
    case FieldType::Vec2:
      return "2D vector";
    case FieldType::Vector:
      return "vector";
    case FieldType::Color:
      return "colour";
    case FieldType::Rect:
      return "rect";
    case FieldType::Border:
      return "border";
    case FieldType::Object:
      return "object";
    case FieldType::Template:
      return "template";
    case FieldType::TemplateList:
      return "list of templates";
    case FieldType::ObjectList:
      return "list of objects";
    case FieldType::TextList:
      return "list of texts";
    case FieldType::Sound:
      return "sound clip";
    case FieldType::Sprite:
      return "sprite";
    case FieldType::Calls:
      return "list of calls";
    case FieldType::Enum:
      return "enumeration";
  }
  // Reached only by a value outside the enumeration; with no default case above, compilers can
  // warn when a new kind has no name.
  return "?";
}

Component::~Component() = default;

// Without a type nothing is known about the frame step, so the answer is 0, which never delays a
// draw.
float Component::idleSeconds() const {
  return type_ && !type_->stepsEachFrame ? kForever : 0;
}

void Component::setEnabled(bool e) {
  // Setting the same value again must not count as activity.
  if (e == enabled_) return;
  enabled_ = e;
  if (owner_) ++owner_->engine().objects().activity_;
}

void Component::markStarted() {
  started_ = true;
  if (owner_) ++owner_->engine().objects().activity_;
}

Obj Component::object() const {
  return owner_ ? owner_->handle() : Obj{};
}
// Unlike object(), this has no fallback for a missing owner, so it cannot be used in a
// constructor.
Engine& Component::engine() const {
  return owner_->engine();
}

RoutineId Component::startRoutine(Routine routine) {
  return engine().scheduler().start(this, std::move(routine));
}

void Component::invokeRepeating(std::string_view op, float firstDelay, float period,
                                float shownOnBeat) {
  const OpDesc* d = type_ ? type_->op(op) : nullptr;
  if (!d) {
    engine().log().write("invokeRepeating: no operation '" + std::string(op) + "' on " +
                         (type_ ? type_->name : std::string("this component")));
    return;
  }
  // The operation is looked up once and its address kept for each later call. It runs with no
  // arguments, so one that takes a text gets an empty string.
  engine().scheduler().repeat(
      this, [this, d] { d->call(*this, {}); }, firstDelay, period, shownOnBeat);
}

void Component::invokeRepeating(std::function<void()> fn, float firstDelay, float period,
                                float shownOnBeat) {
  engine().scheduler().repeat(this, std::move(fn), firstDelay, period, shownOnBeat);
}

Obj Component::spawn(Obj templ, Vec3 position, Quat rotation) const {
  return engine().spawn(templ, position, rotation);
}

void Component::destroy(Obj o, float delaySeconds) const {
  engine().destroy(o, delaySeconds);
}

const FieldDesc* ComponentType::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpDesc* ComponentType::op(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

void ComponentRegistry::insert(std::unique_ptr<ComponentType> t) {
  for (auto& existing : types_)
    if (existing->name == t->name) {
      // A second registration under a name takes the first one's place in the order and frees the
      // old table, so it must come before components of that type exist.
      existing = std::move(t);
      return;
    }
  types_.push_back(std::move(t));
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const ComponentType* ComponentRegistry::find(std::type_index ti) const {
  for (auto& t : types_)
    if (t->cppType == ti) return t.get();
  return nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::all() const {
  std::vector<const ComponentType*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

std::unique_ptr<Component> ComponentRegistry::create(const ComponentType& t) const {
  auto c = t.create();
  // The factory alone leaves the type null, and then named operations would not be found.
  c->type_ = &t;
  return c;
}

}  // namespace gt
