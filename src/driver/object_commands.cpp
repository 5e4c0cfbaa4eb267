// Driver commands on objects, components and preferences: read, change and call by name.
#include <limits>
#include <typeindex>

#include "driver/session.h"
#include "platform/scene_loader.h"

namespace gt::driver {

// Reaches engine objects through the component registry, whose type descriptions list fields and
// operations by name. Most commands resolve the type with componentType() and then an instance
// with namedComponent(), which takes a named object or the first one that fits. Values cross as
// JSON text through the field descriptions, so a newly registered type needs no code here.
// Templates are left out of every search, because they are only sources for copies. Mistakes in
// names end the command through fail(), with a message that says what was looked for.
const ComponentType& Session::componentType(const Args& a) {
  const std::string name = a.text("component");
  const ComponentType* t = engine_->components().find(name);
  if (!t) a.fail("unknown component type \"" + name + "\"");
  return *t;
}

static Component* componentOf(const GameObject& o, const ComponentType& t) {
  for (const auto& c : o.components())
    if (c->type() == &t || std::type_index(typeid(*c)) == t.cppType) return c.get();
  return nullptr;
}

// With "object" given, that object must have the component, and no other is tried. Without it the
// first match in object order is taken, active or not, whereas namedObject() prefers an active
// object.
Component& Session::namedComponent(const Args& a) {
  const ComponentType& t = componentType(a);
  if (a.has("object")) {
    Obj o = namedObject(a, "object");
    Component* c = componentOf(*o, t);
    if (!c) a.fail("object \"" + o->name() + "\" has no " + t.name);
    return *c;
  }
  for (const Obj& o : engine_->objects().all())
    if (!o->isTemplate())
      if (Component* c = componentOf(*o, t)) return *c;
  a.fail("no object of scene \"" + engine_->sceneName() + "\" has a " + t.name);
}

static Json fieldValue(Component& c, const FieldDesc& f) {
  const std::string text = fieldToJson(c, f);
  // Parsed with exceptions off: text that is not valid JSON comes back as discarded and is sent as
  // a plain string. Text such as 12 or [1,2] goes out as a number or an array, not as a quoted
  // string.
  Json v = Json::parse(text, nullptr, false);
  return v.is_discarded() ? Json(text) : v;
}

Json Session::get(const Args& a) {
  a.allowOnly({"component", "object", "fields"});
  const ComponentType& t = componentType(a);
  Component& c = namedComponent(a);
  Json values = Json::object();
  if (!a.has("fields")) {
    // Without "fields" the reply holds every described field, in the order of the type's
    // description.
    for (const FieldDesc& f : t.fields) values[f.name] = fieldValue(c, f);
  } else {
    for (const std::string& name : a.texts("fields", true)) {
      const FieldDesc* f = t.field(name);
      if (!f) a.fail(t.name + " has no field \"" + name + "\" (\"describe\" lists them)");
      values[name] = fieldValue(c, *f);
    }
  }
  return {{"values", std::move(values)}};
}

Json Session::set(const Args& a) {
  a.allowOnly({"component", "object", "values"});
  const ComponentType& t = componentType(a);
  Component& c = namedComponent(a);
  const Json& values = a.object("values", true);
  // All names are checked before the first write, so a misspelt field changes nothing. It also
  // means t.field(name) cannot be null in the loop below.
  for (const auto& [name, value] : values.items())
    if (!t.field(name)) a.fail(t.name + " has no field \"" + name + "\" (\"describe\" lists them)");
  // Values are written in the order given, and the first one refused ends the command.
  for (const auto& [name, value] : values.items()) {
    std::string error;
    // The value is passed as JSON text, the same form that parseOverride() stores for the
    // overrides of a load.
    if (!setFieldFromJson(*engine_, c, *t.field(name), value.dump(), &error))
      a.fail(t.name + "." + name + ": " + (error.empty() ? "the value does not fit" : error));
  }
  return Json::object();
}

// Where an object shows a colour, a text and a font size: its world renderer and text,
// else its UI element and UI text.
static void describeLook(const GameObject& o, Json& out) {
  if (const auto* r = o.get<Renderer>()) {
    out["color"] = toJson(r->color);
  } else if (const auto* ui = o.get<UIElement>()) {
    out["color"] = toJson(ui->color);
  }
  if (const auto* t = o.get<TextMesh>()) {
    out["text"] = t->text;
    out["fontSize"] = t->fontSize;
  } else if (const auto* u = o.get<UIText>()) {
    out["text"] = u->text;
    out["fontSize"] = u->fontSize;
  }
}

Json Session::objects(const Args& a) {
  a.allowOnly({"name"});
  std::string name = a.text("name");
  // A trailing star asks for a prefix: "Gem*" is cut to "Gem" and matches "Gem" and "Gem_2". A
  // lone "*" leaves an empty prefix, which matches every name. A star elsewhere is an ordinary
  // character.
  const bool prefix = !name.empty() && name.back() == '*';
  if (prefix) name.pop_back();
  Json list = Json::array();
  for (const Obj& o : engine_->objects().all()) {
    if (o->isTemplate()) continue;
    const std::string& n = o->name();
    // compare() looks at no more than the prefix's length, and a name shorter than the prefix
    // compares unequal, so it is skipped.
    if (prefix ? n.compare(0, name.size(), name) != 0 : n != name) continue;
    Json e = {{"name", n},
              {"tag", o->tag()},
              {"active", o->activeInHierarchy()},
              {"activeSelf", o->activeSelf()},
              {"position", toJson(o->position())},
              {"localScale", toJson(o->localScale())}};
    describeLook(*o, e);
    list.push_back(std::move(e));
  }
  return {{"objects", std::move(list)}};
}

Json Session::find(const Args& a) {
  a.allowOnly({"component"});
  const ComponentType& t = componentType(a);
  Json names = Json::array();
  // An object is listed once however many such components it has, but objects that share a name
  // each add an entry.
  for (const Obj& o : engine_->objects().all())
    if (!o->isTemplate() && componentOf(*o, t)) names.push_back(o->name());
  return {{"objects", std::move(names)}};
}

Json Session::call(const Args& a) {
  a.allowOnly({"component", "object", "op", "args"});
  const ComponentType& t = componentType(a);
  const std::string name = a.text("op");
  const std::vector<std::string> args = a.texts("args", false);
  const OpDesc* op = t.op(name);
  if (!op) {
    std::string known;
    for (const OpDesc& o : t.ops) known += (known.empty() ? "" : ", ") + o.name;
    a.fail(t.name + " has no operation \"" + name + "\"" +
           (known.empty() ? std::string(" (it has none)") : " (it has " + known + ")"));
  }
  // The operation and its argument count are settled before an instance is looked up, so
  // op->call() gets exactly as many texts as it declares.
  if (args.size() != op->argCount)
    a.fail(t.name + "." + name + " takes " + std::to_string(op->argCount) +
           " text argument(s), got " + std::to_string(args.size()));
  Component& c = namedComponent(a);
  op->call(c, args);
  return Json::object();
}

Json Session::describe(const Args& a) {
  a.allowOnly({"component"});
  // Without a component the reply is the list of type names, any of which can be passed back as
  // "component" for details.
  if (!a.has("component")) {
    Json names = Json::array();
    for (const ComponentType* t : engine_->components().all()) names.push_back(t->name);
    return {{"components", std::move(names)}};
  }
  const ComponentType& t = componentType(a);
  Json fields = Json::array(), ops = Json::array();
  for (const FieldDesc& f : t.fields)
    fields.push_back({{"name", f.name}, {"type", fieldTypeName(f.type)}});
  for (const OpDesc& o : t.ops) ops.push_back({{"name", o.name}, {"args", o.argCount}});
  return {{"component", t.name}, {"fields", std::move(fields)}, {"ops", std::move(ops)}};
}

Json Session::prefs(const Args& a) {
  a.allowOnly({});
  // The store's keys are sorted and unique: appended as they come, where the ordered
  // object's own insert would look through every key before each one.
  Json values = Json::object();
  auto& entries = values.get_ref<Json::object_t&>();
  // Room for all entries is taken at once, so the appends do not move the ones already stored.
  entries.reserve(engine_->prefs().all().size());
  for (const auto& [key, value] : engine_->prefs().all()) entries.emplace_back(key, value);
  return {{"prefs", std::move(values)}};
}

Json Session::setpref(const Args& a) {
  a.allowOnly({"key", "value"});
  const std::string key = a.text("key");
  // The limits are those of int32_t, which makes the narrowing cast below lossless: 2147483647
  // passes and 2147483648 is refused.
  const auto value =
      a.integer("value", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  Prefs& prefs = engine_->prefs();
  prefs.setInt(key, int32_t(value));
  // Kept in memory but not on disk is not a success.
  if (!prefs.writeError().empty()) a.fail(prefs.writeError());
  return Json::object();
}

}  // namespace gt::driver
