// Scene files: JSON designer data turned into objects through the component field tables.
#include "platform/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/json_guard.h"
#include "platform/json_message.h"
#include "platform/scene_fields.h"

namespace gt {

using nlohmann::json;

namespace {

// Top-level objects have depth 0 and the test is `depth > kMaxDepth`, so 65 levels pass and the
// next one fails. The limit bounds the recursion of makeObject().
constexpr int kMaxDepth = 64;

/// One complete message, file name included.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool isKnownKey(std::string_view key, std::initializer_list<std::string_view> keys) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

/// Edit distance, for "did you mean" hints on misspelt field names.
size_t distance(std::string_view a, std::string_view b) {
  // A single row of the usual table is kept: after round i, row[j] is the distance between the
  // first i characters of `a` and the first j of `b`.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // `diag` holds the previous round's value at j - 1, which row[j - 1] no longer has once it is
    // overwritten. Without it a match or a replacement could not be priced.
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// The result is empty when nothing is close, so callers append it to their message without a test.
// On a tie the earlier name in `known` wins, because the comparison is strict.
std::string suggestion(std::string_view name, const std::vector<std::string>& known) {
  const std::string* best = nullptr;
  // Starting at 3 lets distances up to 2 through: "sped" is 1 away from "speed" and gets a hint.
  size_t bestD = 3;  // only close misses are worth a hint
  for (auto& k : known) {
    size_t d = distance(name, k);
    if (d < bestD) bestD = d, best = &k;
  }
  return best ? " (did you mean '" + *best + "'?)" : "";
}

/// A component waiting for its fields, with the words that name it in messages.
struct Pending {
  Component* component;
  // Points into the parsed scene instead of copying it, so that document must stay alive and
  // unchanged until build() returns.
  const json* data;
  std::string where;  // "object 'Board', component 'Main'"
  Obj templateRoot;   // the template it belongs to, if any
};

// Creates the objects first and fills their fields later, and serves as the name resolver for
// those fields. Errors leave as SceneError; cleaning up is left to buildScene(), which finds the
// new objects in `created_`.
class Builder : public NameResolver {
 public:
  Builder(Engine& engine, std::string_view file, std::vector<Obj>& created)
      : engine_(engine), file_(file), created_(created) {}

  void build(const json& scene, const std::vector<FieldOverride>& overrides, SceneSettings& s) {
    if (!scene.is_object()) fail("", "a scene is a JSON object, got " + describeJson(scene));
    for (auto& [key, v] : scene.items())
      if (!isKnownKey(key, {"camera", "physics", "templates", "objects"}))
        fail("", "unknown key '" + key + "' (a scene has camera, physics, templates, objects)");
    if (scene.contains("camera")) readCamera(scene["camera"], s);
    if (scene.contains("physics")) readPhysics(scene["physics"], s);
    // Pass 1: every object, so that any field may name any of them.
    makeList(scene, "templates", true);
    // Templates come first, so their components also stand first in `pending_` and are filled and
    // validated before those of scene objects.
    makeList(scene, "objects", false);
    // Pass 2: the fields, then what was given from outside, then each component's checks.
    for (const Pending& p : pending_) fill(p);
    // Overrides run after the file's own values so that they win, and before validate() so that
    // the final values are what gets checked.
    for (const FieldOverride& o : overrides) applyOverride(o);
    for (const Pending& p : pending_) {
      std::string problem = p.component->validate();
      if (!problem.empty()) fail(p.where, problem);
    }
  }

  // Names match whole before they are tried as paths. Among scene objects with the same name, the
  // first in file order is taken.
  Obj object(std::string_view name) const override {
    // Inside a template, its own objects come first: copies then point at their own parts.
    if (scope_) {
      // The whole-name search covers the template at any depth. The path search after it expects
      // the template root's name as the first part, as in "Root/Part".
      if (Obj o = findInHierarchy(scope_, name)) return o;
      if (Obj o = findByPath({scope_}, name)) return o;
    }
    // `objects_` includes children, so a bare name finds a deeply nested object without its path.
    for (const Obj& o : objects_)
      if (o->name() == name) return o;
    return findByPath(objectRoots_, name);
  }
  // Looks at template roots alone: a child inside a template cannot be named this way.
  Obj templ(std::string_view name) const override {
    for (const Obj& o : templateRoots_)
      if (o->name() == name) return o;
    return {};
  }

 private:
  // Puts file, place and problem into one text, such as "a.json: camera, field 'size': expected
  // ...". SceneError is not a FieldValueError, so calling this inside a try block that catches the
  // latter does not wrap the message twice.
  [[noreturn]] void fail(const std::string& where, const std::string& msg) const {
    throw SceneError(file_ + ": " + (where.empty() ? "" : where + ": ") + msg);
  }

  // Depth first, parent before children, and the root itself can match.
  static Obj findInHierarchy(const Obj& root, std::string_view name) {
    if (root->name() == name) return root;
    for (const Obj& c : root->children())
      if (Obj o = findInHierarchy(c, name)) return o;
    return {};
  }

  void readCamera(const json& j, SceneSettings& s) {
    if (!j.is_object()) fail("camera", "expected an object, got " + describeJson(j));
    for (auto& [key, v] : j.items()) {
      std::string where = "camera, field '" + key + "'";
      try {
        if (key == "position") {
          s.cameraPosition = vec3FromJson(v, -10);
        } else if (key == "size") {
          // The negated comparisons also reject NaN, which would slip through tests written as `<=
          // 0` and `>= 1e9`.
          if (!v.is_number() || !(v.get<double>() > 0) || !(v.get<double>() < 1e9))
            fail(where, "expected a number above 0, got " + describeJson(v));
          s.cameraSize = v.get<float>();
        } else if (key == "background") {
          s.background = colorFromJson(v);
        } else {
          fail(where, "unknown field (a camera has position, size, background)");
        }
      } catch (const FieldValueError& e) {
        fail(where, e.what());
      }
    }
  }

  void readPhysics(const json& j, SceneSettings& s) {
    if (!j.is_object()) fail("physics", "expected an object, got " + describeJson(j));
    for (auto& [key, v] : j.items()) {
      std::string where = "physics, field '" + key + "'";
      if (key != "gravity") fail(where, "unknown field (physics has gravity)");
      try {
        // The length is checked here because vec3FromJson() would also accept three numbers, and
        // the third would be dropped without a word.
        if (!v.is_array() || v.size() != 2)
          throw FieldValueError("expected [x, y], got " + describeJson(v));
        Vec3 g = vec3FromJson(v, 0);
        s.gravity = {g.x, g.y};
      } catch (const FieldValueError& e) {
        fail(where, e.what());
      }
    }
  }

  void makeList(const json& scene, const char* key, bool isTemplate) {
    // A missing list counts as an empty one, so a scene may have no templates or no objects.
    if (!scene.contains(key)) return;
    const json& list = scene[key];
    if (!list.is_array()) fail(key, "expected an array of objects, got " + describeJson(list));
    for (size_t i = 0; i < list.size(); ++i) makeObject(list[i], {}, isTemplate, "", key, i, 0, {});
  }

  void makeObject(const json& j, Obj parent, bool isTemplate, const std::string& parentPath,
                  const char* listName, size_t index, int depth, Obj templateRoot) {
    // The name is not known to be valid yet, so the item is named by its position, counted from 0:
    // "objects item 2" or "object 'Board', children item 0".
    std::string item =
        (parentPath.empty() ? std::string(listName) : "object '" + parentPath + "', children") +
        " item " + std::to_string(index);
    if (depth > kMaxDepth) fail(item, "children nested deeper than " + std::to_string(kMaxDepth));
    if (!j.is_object()) fail(item, "expected an object, got " + describeJson(j));
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
      fail(item, "an object needs a \"name\" (a non-empty text)");
    // A reference into the document, valid because the lines above made sure that the name exists
    // and is a text.
    const std::string& name = j["name"].get_ref<const std::string&>();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    std::string where = std::string(isTemplate ? "template '" : "object '") + path + "'";
    for (auto& [key, v] : j.items())
      if (!isKnownKey(key, {"name", "tag", "active", "position", "rotation", "scale", "components",
                            "children"}))
        fail(where, "unknown key '" + key +
                        "' (an object has name, tag, active, position, rotation, scale, "
                        "components, children)");

    Obj o = engine_.objects().create(name, parent, isTemplate);
    // Recorded right after creation, before anything below can throw, so that a failed load can
    // still destroy this object.
    created_.push_back(o);
    // A top-level template object becomes its own root and hands that root down to its children.
    // For scene objects it stays none, which later leaves `scope_` empty.
    if (!templateRoot && isTemplate) templateRoot = o;
    if (!parent) (isTemplate ? templateRoots_ : objectRoots_).push_back(o);
    // Templates are left out, so a scene object's field cannot reach one through object(); templ()
    // is the way to name it.
    if (!isTemplate) objects_.push_back(o);
    readTransform(j, *o, where);

    if (j.contains("components")) {
      const json& comps = j["components"];
      if (!comps.is_array())
        fail(where, "\"components\" must be an array, got " + describeJson(comps));
      for (size_t i = 0; i < comps.size(); ++i) {
        const json& c = comps[i];
        std::string citem = where + ", components item " + std::to_string(i);
        if (!c.is_object()) fail(citem, "expected an object, got " + describeJson(c));
        if (!c.contains("type") || !c["type"].is_string())
          fail(citem, "a component needs a \"type\" (a text)");
        const std::string& typeName = c["type"].get_ref<const std::string&>();
        const ComponentType* type = engine_.components().find(typeName);
        if (!type) {
          std::vector<std::string> names;
          for (auto* t : engine_.components().all()) names.push_back(t->name);
          fail(where + ", component '" + typeName + "'",
               "unknown component type" + suggestion(typeName, names));
        }
        Component& added = o->add(engine_.components().create(*type));
        // The component's address is used after more components and objects have been made, so a
        // component must not move once it is added.
        pending_.push_back({&added, &c, where + ", component '" + typeName + "'", templateRoot});
      }
    }
    if (j.contains("children")) {
      const json& kids = j["children"];
      if (!kids.is_array()) fail(where, "\"children\" must be an array, got " + describeJson(kids));
      // Children follow their parent's components, which puts a parent's components before its
      // children's in `pending_` and so in filling and validating.
      for (size_t i = 0; i < kids.size(); ++i)
        makeObject(kids[i], o, isTemplate, path, listName, i, depth + 1, templateRoot);
    }
  }

  void readTransform(const json& j, GameObject& g, const std::string& where) {
    // Runs `read` when the key is present and leaves the object's initial value when it is not. A
    // FieldValueError from `read` gains the object and field names here.
    auto field = [&](const char* key, auto read) {
      if (!j.contains(key)) return;
      try {
        read(j[key]);
      } catch (const FieldValueError& e) {
        fail(where + ", field '" + key + "'", e.what());
      }
    };
    // Throws FieldValueError, so it has to be called from within a `read` callback, where `field`
    // catches it.
    auto bad = [](const char* what, const json& v) {
      throw FieldValueError(std::string("expected ") + what + ", got " + describeJson(v));
    };
    field("tag", [&](const json& v) {
      if (!v.is_string()) bad("a text", v);
      g.setTag(v.get<std::string>());
    });
    field("active", [&](const json& v) {
      if (!v.is_boolean()) bad("true or false", v);
      g.setActive(v.get<bool>());
    });
    field("position", [&](const json& v) { g.setLocalPosition(vec3FromJson(v, 0)); });
    // Tests the value after conversion to float: 1e300 is a proper JSON number but infinite as a
    // float, and is refused. The message shows `whole`, so a bad element is reported with its full
    // array.
    auto finite = [&](const json& e, const char* what, const json& whole) {
      if (!e.is_number() || !std::isfinite(e.get<float>())) bad(what, whole);
      return e.get<float>();
    };
    field("rotation", [&](const json& v) {
      const char* what = "degrees about z or a quaternion [x, y, z, w]";
      if (v.is_number()) {
        g.setLocalRotation(Quat::fromZDegrees(finite(v, what, v)));
        return;
      }
      if (!v.is_array() || v.size() != 4) bad(what, v);
      g.setLocalRotation({finite(v[0], what, v), finite(v[1], what, v), finite(v[2], what, v),
                          finite(v[3], what, v)});
    });
    field("scale", [&](const json& v) {
      // A single number scales evenly: 2 gives (2, 2, 2). In the array form a missing z becomes 1,
      // so [2, 3] gives (2, 3, 1) and does not flatten the object.
      if (v.is_number()) {
        float s = finite(v, "[x, y, z] or a number", v);
        g.setLocalScale({s, s, s});
        return;
      }
      g.setLocalScale(vec3FromJson(v, 1));
    });
  }

  void fill(const Pending& p) {
    const ComponentType& type = *p.component->type();
    // object() reads `scope_` while readFieldValue() resolves names, so it must be set before the
    // loop and cleared after it. A throw skips the clearing, which does no harm because the build
    // ends there.
    scope_ = p.templateRoot;
    for (auto& [key, value] : p.data->items()) {
      if (key == "type") continue;
      const FieldDesc* f = type.field(key);
      if (!f) {
        std::vector<std::string> names;
        for (auto& d : type.fields) names.push_back(d.name);
        fail(p.where + ", field '" + key + "'", "unknown field" + suggestion(key, names));
      }
      try {
        // Passing `*this` makes names resolve to the objects being built, not to those of the live
        // scene.
        readFieldValue(engine_, *this, *p.component, *f, value);
      } catch (const FieldValueError& e) {
        fail(p.where + ", field '" + key + "'", e.what());
      }
    }
    scope_ = {};
  }

  void applyOverride(const FieldOverride& ov) {
    // Gives "Board/Main.speed" with an object and "Main.speed" without one.
    std::string label = (ov.object.empty() ? "" : ov.object + "/") + ov.component + "." + ov.field;
    std::string where = "override '" + label + "'";
    const ComponentType* type = engine_.components().find(ov.component);
    // A type the engine does not know is an error, while a known type that this scene does not use
    // is skipped further down.
    if (!type) fail(where, "no component type '" + ov.component + "'");
    const Pending* target = nullptr;
    // Scene objects first, then templates (a template's values reach all its copies).
    for (int pass = 0; pass < 2 && !target; ++pass) {
      Obj named;
      if (!ov.object.empty()) {
        // `scope_` is empty at this point, so object() searches scene objects alone. The second
        // pass looks among templates by path from their roots.
        named = pass == 0 ? object(ov.object) : findByPath(templateRoots_, ov.object);
        if (!named) continue;
      }
      for (const Pending& p : pending_) {
        GameObject& g = p.component->gameObject();
        // The first match in `pending_` order is taken and the search stops, so one override
        // changes one component even when several would fit.
        if (p.component->type() != type || g.isTemplate() != (pass == 1)) continue;
        if (named && g.handle() != named) continue;
        target = &p;
        break;
      }
    }
    if (!target) {
      // Overrides given for every scene name components that only some scenes have.
      engine_.log().debug(file_ + ": " + where + " skipped: no such component in this scene");
      return;
    }
    const FieldDesc* f = type->field(ov.field);
    std::string at = where + ": " + target->where + ", field '" + ov.field + "'";
    if (!f) {
      std::vector<std::string> names;
      for (auto& d : type->fields) names.push_back(d.name);
      fail(at, "unknown field" + suggestion(ov.field, names));
    }
    // Depth is measured on the raw text, before json::parse() builds a nested value from it.
    if (tooDeepAt(ov.json) != std::string::npos)
      fail(at, "the value is nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
    // With exceptions turned off, bad text gives a discarded value. The text must be JSON itself,
    // so a word needs its own quotes: "red" with them, 3 without.
    json value = json::parse(ov.json, nullptr, false);
    if (value.is_discarded()) fail(at, "the value is not JSON: " + clipped(ov.json, 60));
    scope_ = target->templateRoot;
    try {
      readFieldValue(engine_, *this, *target->component, *f, value);
    } catch (const FieldValueError& e) {
      fail(at, e.what());
    }
    scope_ = {};
  }

  Engine& engine_;
  std::string file_;
  std::vector<Obj>& created_;
  std::vector<Obj> objects_;  // scene objects in file order, depth first
  std::vector<Obj> objectRoots_, templateRoots_;
  std::vector<Pending> pending_;
  // The template whose fields are being read; none for scene objects and between reads.
  Obj scope_;
};

/// "line L, column C" of a byte offset, both counted from 1.
std::string lineAndColumn(std::string_view text, size_t byte) {
  // Turns the offset counted from 1 into an index. Offset 0 is treated as the start, and an offset
  // past the end is held at the end of the text.
  size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
  size_t line = 1 + size_t(std::count(text.begin(), text.begin() + at, '\n'));
  // Searching from `at - 1` keeps a newline at `at` itself on the line it ends. Index 0 is handled
  // apart because `at - 1` would wrap around.
  size_t lineStart = text.rfind('\n', at == 0 ? std::string_view::npos : at - 1);
  size_t column = lineStart == std::string_view::npos || at == 0 ? at + 1 : at - lineStart;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

/// The library's wording without its prefix and, for a syntax error, without its own
/// "parse error at ...: syntax error while parsing ... - " (the caller says where).
std::string parseDetail(const std::string& what) {
  std::string s = withoutJsonPrefix(what);
  // 12 is the length of "syntax error". From "syntax error while parsing value - unexpected end of
  // input" the two cuts leave "unexpected end of input"; a text without these marks passes
  // unchanged.
  if (size_t p = s.find("syntax error"); p != std::string::npos) s = s.substr(p + 12);
  if (size_t p = s.find(" - "); p != std::string::npos) s = s.substr(p + 3);
  return s;
}

}  // namespace

bool buildScene(Engine& engine, std::string_view fileName, std::string_view text,
                const std::vector<FieldOverride>& overrides, std::vector<Obj>& created,
                SceneSettings& settings, std::string* error) {
  std::string file(fileName);
  std::string message;
  // Settings are read into a local and copied out on success, so a failed load leaves the caller's
  // settings as they were.
  SceneSettings read;
  // `created` may already hold objects. This mark separates them from the new ones, so the
  // rollback leaves the earlier ones alone.
  size_t firstNew = created.size();
  try {
    json scene;
    // tooDeepAt() gives an index from 0 and lineAndColumn() counts from 1, hence the + 1.
    if (size_t deep = tooDeepAt(text, kMaxJsonNesting, true); deep != std::string_view::npos)
      throw SceneError(file + ": " + lineAndColumn(text, deep + 1) + ": nested deeper than " +
                       std::to_string(kMaxJsonNesting) + " levels");
    try {
      // Exceptions stay on here because parse_error carries the byte offset needed for line and
      // column.
      scene = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments*/ true);
    } catch (const json::parse_error& e) {
      throw SceneError(file + ": " + lineAndColumn(text, e.byte) +
                       ": syntax error: " + parseDetail(e.what()));
    } catch (const json::exception& e) {
      // Other library errors, such as a number out of range, have no offset. parse_error derives
      // from this type, so its handler has to come first.
      throw SceneError(file + ": " + parseDetail(e.what()));
    }
    Builder(engine, file, created).build(scene, overrides, read);
    settings = read;
    return true;
  } catch (const SceneError& e) {
    message = e.what();
  } catch (const std::exception& e) {
    // Unlike a SceneError, these messages do not name the file yet, so it is added here.
    message = file + ": " + e.what();
  } catch (...) {
    message = file + ": the scene could not be built";
  }
  // Nothing of a failed load stays behind.
  for (size_t i = firstNew; i < created.size(); ++i) engine.objects().requestDestroy(created[i]);
  // Carries out the requested destroys now, so the new objects are gone before the function
  // returns.
  engine.objects().flush();
  created.resize(firstNew);
  if (error) *error = message;
  return false;
}

bool setFieldFromJson(Engine& engine, Component& c, const FieldDesc& f, std::string_view text,
                      std::string* error) {
  std::string where = "field '" + f.name + "': ";
  if (tooDeepAt(text) != std::string_view::npos) {
    if (error)
      *error =
          where + "the value is nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
    return false;
  }
  // Comments are not accepted here, unlike in scene files.
  json value = json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) {
    if (error) *error = where + "the value is not JSON: " + clipped(text, 60);
    return false;
  }
  try {
    // The temporary resolver lives until the call returns, which is as long as it is needed.
    readFieldValue(engine, LiveResolver(engine), c, f, value);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = where + e.what();
    return false;
  }
}

std::string fieldToJson(Component& c, const FieldDesc& f) {
  // Writes one line without indentation. Invalid UTF-8 in a text is replaced, where the default
  // handler would throw.
  return writeFieldValue(c, f).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace gt
