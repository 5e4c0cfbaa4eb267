// Component field values to and from JSON, shared by scene files and the driver.
#include "platform/scene_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/json_guard.h"

namespace gt {

using nlohmann::json;

namespace {

// The only place here that throws FieldValueError. list() catches exactly that type to put the
// item's index in front, so an error thrown as another type would reach the caller without it.
[[noreturn]] void fail(const std::string& msg) {
  throw FieldValueError(msg);
}

[[noreturn]] void expected(const char* what, const json& got) {
  fail(std::string("expected ") + what + ", got " + describeJson(got));
}

// Narrows to float first and checks afterwards: 1e39 is finite as a double but has no finite
// float, so testing `d` instead would let an infinity into the field.
float number(const json& j, const char* what = "a number") {
  if (!j.is_number()) expected(what, j);
  double d = j.get<double>();
  float f = float(d);
  if (!std::isfinite(f)) fail("the number " + describeJson(j) + " is out of range");
  return f;
}

int32_t integer(const json& j) {
  constexpr auto lo = double(std::numeric_limits<int32_t>::min());
  constexpr auto hi = double(std::numeric_limits<int32_t>::max());
  // Unsigned goes first because is_number_integer() is true for unsigned values too. Read as
  // int64_t, 18446744073709551615 would become -1 and pass the range test below.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > uint64_t(hi))
      fail("the integer " + describeJson(j) + " is out of range");
    return int32_t(j.get<uint64_t>());
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v < int64_t(lo) || v > int64_t(hi))
      fail("the integer " + describeJson(j) + " is out of range");
    return int32_t(v);
  }
  // 7.0 is an integer written as a real; 7.5 is not.
  if (j.is_number_float()) {
    double d = j.get<double>();
    // The range is tested before the cast, since casting a double that int32_t cannot hold is
    // undefined. A whole real beyond the range, such as 3e9, falls through to the "expected an
    // integer" message.
    if (d == std::floor(d) && d >= lo && d <= hi) return int32_t(d);
  }
  expected("an integer", j);
}

// The result refers to the string inside `j`, so it is valid only while that JSON value lives and
// stays unchanged.
const std::string& text(const json& j, const char* what = "a text") {
  if (!j.is_string()) expected(what, j);
  return j.get_ref<const std::string&>();
}

/// An array of `least` to `most` numbers; anything else is named as a whole.
std::vector<float> numbers(const json& j, size_t least, size_t most, const char* what) {
  if (!j.is_array() || j.size() < least || j.size() > most) expected(what, j);
  // Types are checked for the whole array before any value is converted, so [1, "a"] is reported
  // as one wrong value against `what`. After this pass number() can fail only on range.
  for (auto& e : j)
    if (!e.is_number()) expected(what, j);
  std::vector<float> out;
  for (auto& e : j) out.push_back(number(e));
  return out;
}

Vec2 vec2(const json& j) {
  auto v = numbers(j, 2, 2, "[x, y]");
  return {v[0], v[1]};
}

Rect rect(const json& j) {
  auto v = numbers(j, 4, 4, "[x, y, w, h]");
  Rect r{v[0], v[1], v[2], v[3]};
  // Only the size is restricted; x and y may be negative. A width or height of zero passes.
  if (r.w < 0 || r.h < 0) fail("width and height may not be negative, got " + describeJson(j));
  return r;
}

Border border(const json& j) {
  auto v = numbers(j, 4, 4, "[left, bottom, right, top]");
  for (float e : v)
    if (e < 0) fail("the widths of a border may not be negative, got " + describeJson(j));
  return {v[0], v[1], v[2], v[3]};
}

Obj objectRef(const NameResolver& names, const json& j) {
  // Null clears the reference and is not an error; a name that resolves to nothing is one.
  if (j.is_null()) return {};
  Obj o = names.object(text(j, "the name of an object or null"));
  // `j` is known to be a string here, because text() has already thrown for anything else.
  if (!o) fail("no object named '" + j.get<std::string>() + "' in the scene");
  return o;
}

Obj templateRef(const NameResolver& names, const json& j) {
  if (j.is_null()) return {};
  Obj o = names.templ(text(j, "the name of a template or null"));
  if (!o) fail("no template named '" + j.get<std::string>() + "' in the scene");
  return o;
}

/// Reads a list item by item; a failing item is named by its index.
template <class T, class F>
std::vector<T> list(const json& j, const char* what, F item) {
  if (!j.is_array()) expected(what, j);
  std::vector<T> out;
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      out.push_back(item(j[i]));
    } catch (const FieldValueError& e) {
      // Nested lists add up their prefixes: a number as the first argument of the third call in a
      // list reads "item 2: item 0: expected a text, ...".
      fail("item " + std::to_string(i) + ": " + e.what());
    }
  }
  return out;
}

// Checks a call completely while it is read: known keys, registered component type, existing
// operation, argument count, and a target that carries the component. The target's components must
// therefore be attached before a field of calls is read.
CallBinding call(Engine& engine, const NameResolver& names, Component& owner, const json& j) {
  if (!j.is_object()) expected("{\"object\", \"component\", \"op\", \"args\"}", j);
  for (auto& [key, v] : j.items())
    if (key != "object" && key != "component" && key != "op" && key != "args")
      fail("unknown key '" + key + "' (a call has \"object\", \"component\", \"op\", \"args\")");
  CallBinding b;
  // An object that is left out, null or an empty text leaves `b.object` empty, which stands for
  // the owner's own object in the check below.
  if (j.contains("object") && !(j["object"].is_string() && j["object"].get<std::string>().empty()))
    b.object = objectRef(names, j["object"]);
  // Both keys must be confirmed before they are indexed: operator[] on a const json does not
  // insert a missing key, and using it on one is undefined.
  if (!j.contains("component")) fail("a call needs \"component\"");
  if (!j.contains("op")) fail("a call needs \"op\"");
  b.component = text(j["component"]);
  b.op = text(j["op"]);
  if (j.contains("args")) {
    b.args =
        list<std::string>(j["args"], "an array of texts", [](const json& a) { return text(a); });
  }
  const ComponentType* type = engine.components().find(b.component);
  if (!type) fail("no component type '" + b.component + "'");
  const OpDesc* op = type->op(b.op);
  if (!op) fail("component '" + b.component + "' has no operation '" + b.op + "'");
  // Only a surplus of arguments is refused here; a call with fewer than argCount passes.
  if (b.args.size() > op->argCount)
    fail("operation '" + b.op + "' takes " + (op->argCount ? "one argument" : "no argument") +
         ", got " + std::to_string(b.args.size()));
  const GameObject* target = b.object ? b.object.get() : &owner.gameObject();
  bool carried = false;
  // Types are compared by address, so the component must have the very descriptor the registry
  // returned; a merely related type does not count.
  for (auto& c : target->components()) carried = carried || (c->type() == type);
  if (!carried) fail("object '" + target->name() + "' has no component '" + b.component + "'");
  return b;
}

template <class T>
T& member(Component& c, const FieldDesc& f) {
  // The cast is unchecked. T has to be the C++ type that belongs to f.type, which the switches in
  // readFieldValue() and writeFieldValue() ensure by pairing them case by case.
  return *static_cast<T*>(f.ref(c));
}

json vec(std::initializer_list<float> values) {
  json a = json::array();
  // Without shortestDouble() a 0.1f would be written as 0.10000000149011612.
  for (float v : values) a.push_back(shortestDouble(v));
  return a;
}

json nameOf(const Obj& o) {
  return o ? json(o->name()) : json(nullptr);
}

}  // namespace

double shortestDouble(float f) {
  // NaN never compares equal, so the search below could not succeed for it; NaN and infinities go
  // back unchanged.
  if (!std::isfinite(f)) return f;
  const double d = f;
  // The fewest significant digits that read back to the same float: "%.*e" rounds
  // correctly, so the first precision that reads back gives the shortest form's digits.
  char shortest[32];
  // Eight decimals make nine significant digits, enough to tell any two floats apart, so the loop
  // finds a match by its last pass. 0.1f already matches at the first, as "1e-01".
  for (int decimals = 0; decimals <= 8; ++decimals) {
    std::snprintf(shortest, sizeof shortest, "%.*e", decimals, d);
    if (std::strtof(shortest, nullptr) == f) break;
  }
  // A whole number is written out in full when that is no longer than the exponent form
  // (33584488 rather than 3.358449e+07), as the standard's shortest form does.
  if (d == std::trunc(d)) {
    // The largest float has 39 digits before the point, so 64 characters hold it with sign and
    // terminator.
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", d);
    // 33584488 takes 8 characters against 12 for "3.358449e+07", so the exact value is returned.
    // 1e20f is 100000002004087734272 in full, longer than "1e+20", so 1e20 is returned instead.
    if (std::strlen(whole) <= std::strlen(shortest)) return d;
  }
  return std::strtod(shortest, nullptr);
}

std::string describeJson(const json& value) {
  return brief(value, 40);
}

Color colorFromJson(const json& j) {
  const char* what = "a colour [r, g, b, a] or \"#rrggbb\"";
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') expected(what, j);
    float c[4] = {1, 1, 1, 1};
    // Takes two hex digits per part: "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0.
    // With only three pairs, alpha keeps its initial 1.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
      unsigned v = 0;
      auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
      // from_chars stops quietly at the first character that is not a hex digit: "1g" yields 1
      // without an error code. Comparing the end pointer is what rejects it.
      if (r.ec != std::errc() || r.ptr != s.data() + i + 2) expected(what, j);
      c[k] = float(v) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
  }
  auto c = numbers(j, 3, 4, what);
  for (float v : c)
    if (v < 0 || v > 1) fail("colour parts go from 0 to 1, got " + describeJson(j));
  return {c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
}

Vec3 vec3FromJson(const json& j, float zDefault) {
  auto v = numbers(j, 2, 3, "[x, y, z]");
  return {v[0], v[1], v.size() == 3 ? v[2] : zDefault};
}

Obj findByPath(const std::vector<Obj>& roots, std::string_view path) {
  // The whole path is tried before it is split, so a root actually named "A/B" is found ahead of a
  // child B of A.
  for (const Obj& r : roots)
    if (r && r->name() == path) return r;
  size_t cut = path.find('/');
  if (cut == std::string_view::npos) return {};
  std::string_view head = path.substr(0, cut);
  for (const Obj& r : roots) {
    if (!r || r->name() != head) continue;
    Obj at = r;
    std::string_view rest = path.substr(cut + 1);
    // For "A/B/C" this looks up B under A, then C under B. A missing child empties `at` and ends
    // the walk with no result. "A/" leaves nothing to look up and gives A itself.
    while (at && !rest.empty()) {
      size_t next = rest.find('/');
      at = at->findChild(rest.substr(0, next));
      rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return at;  // the first root of that name decides, as it does for plain names
  }
  return {};
}

Obj LiveResolver::object(std::string_view name) const {
  if (Obj o = engine_.find(name)) return o;
  // Collecting the roots means a pass over all objects, so it is done only for a name that the
  // direct lookup missed and that holds a '/'.
  if (name.find('/') == std::string_view::npos) return {};
  std::vector<Obj> roots;
  for (const Obj& o : engine_.objects().all())
    if (!o->isTemplate() && !o->parent()) roots.push_back(o);
  return findByPath(roots, name);
}

Obj LiveResolver::templ(std::string_view name) const {
  return engine_.findTemplate(name);
}

void readFieldValue(Engine& engine, const NameResolver& names, Component& c, const FieldDesc& f,
                    const json& j) {
  // In each case the value is parsed and resolved before the assignment stores it, so a throw
  // leaves the old value in place. Keep that order when adding a type.
  switch (f.type) {
    case FieldType::Int:
      member<int32_t>(c, f) = integer(j);
      return;
    case FieldType::Real:
      member<float>(c, f) = number(j, "a number");
      return;
    case FieldType::Bool:
      if (!j.is_boolean()) expected("true or false", j);
      member<bool>(c, f) = j.get<bool>();
      return;
    case FieldType::Text:
      member<std::string>(c, f) = text(j);
      return;
    case FieldType::Vec2:
      member<Vec2>(c, f) = vec2(j);
      return;
    case FieldType::Vector:
      member<Vec3>(c, f) = vec3FromJson(j, 0);
      return;
    case FieldType::Color:
      member<Color>(c, f) = colorFromJson(j);
      return;
    case FieldType::Rect:
      member<Rect>(c, f) = rect(j);
      return;
    case FieldType::Border:
      member<Border>(c, f) = border(j);
      return;
    case FieldType::Object:
      member<Obj>(c, f) = objectRef(names, j);
      return;
    case FieldType::Template:
      member<Obj>(c, f) = templateRef(names, j);
      return;
    case FieldType::TemplateList:
      member<std::vector<Obj>>(c, f) = list<Obj>(
          j, "an array of template names", [&](const json& e) { return templateRef(names, e); });
      return;
    case FieldType::ObjectList:
      member<std::vector<Obj>>(c, f) = list<Obj>(
          j, "an array of object names", [&](const json& e) { return objectRef(names, e); });
      return;
    case FieldType::TextList:
      member<std::vector<std::string>>(c, f) =
          list<std::string>(j, "an array of texts", [](const json& e) { return text(e); });
      return;
    case FieldType::Sound: {
      if (j.is_null()) {
        member<ClipRef>(c, f) = nullptr;
        return;
      }
      std::string err;
      ClipRef clip = engine.assets().clip(text(j, "a sound path or null"), &err);
      // An asset that cannot be loaded is an error carrying the asset store's own message; only
      // null empties the field.
      if (!clip) fail(err);
      member<ClipRef>(c, f) = clip;
      return;
    }
    case FieldType::Sprite: {
      if (j.is_null()) {
        member<SpriteRef>(c, f) = nullptr;
        return;
      }
      std::string err;
      SpriteRef sprite = engine.assets().sprite(text(j, "a sprite path or null"), &err);
      if (!sprite) fail(err);
      member<SpriteRef>(c, f) = sprite;
      return;
    }
    case FieldType::Calls:
      // `c` is passed as the owner, so a call without an object is checked against the object this
      // component sits on.
      member<std::vector<CallBinding>>(c, f) = list<CallBinding>(
          j, "an array of calls", [&](const json& e) { return call(engine, names, c, e); });
      return;
    case FieldType::Enum:
      // Enum fields go through accessor functions as integers, because their C++ type is not known
      // here and member() could not name it.
      if (!f.setEnum) fail("cannot be set");
      f.setEnum(c, integer(j));
      return;
  }
  // The switch has no default, so this is reached only by a type without a case.
  fail("has a type the scene files cannot hold");
}

json writeFieldValue(Component& c, const FieldDesc& f) {
  switch (f.type) {
    case FieldType::Int:
      return member<int32_t>(c, f);
    case FieldType::Real:
      return shortestDouble(member<float>(c, f));
    case FieldType::Bool:
      return member<bool>(c, f);
    case FieldType::Text:
      return member<std::string>(c, f);
    case FieldType::Vec2: {
      Vec2 v = member<Vec2>(c, f);
      return vec({v.x, v.y});
    }
    case FieldType::Vector: {
      Vec3 v = member<Vec3>(c, f);
      return vec({v.x, v.y, v.z});
    }
    case FieldType::Color: {
      Color v = member<Color>(c, f);
      return vec({v.r, v.g, v.b, v.a});
    }
    case FieldType::Rect: {
      Rect v = member<Rect>(c, f);
      return vec({v.x, v.y, v.w, v.h});
    }
    case FieldType::Border: {
      Border v = member<Border>(c, f);
      return vec({v.left, v.bottom, v.right, v.top});
    }
    case FieldType::Object:
    case FieldType::Template:
      return nameOf(member<Obj>(c, f));
    case FieldType::TemplateList:
    case FieldType::ObjectList: {
      json a = json::array();
      // An empty reference is written as null and not skipped, so the other items keep their
      // positions and the list reads back at the same length.
      for (const Obj& o : member<std::vector<Obj>>(c, f)) a.push_back(nameOf(o));
      return a;
    }
    case FieldType::TextList:
      return member<std::vector<std::string>>(c, f);
    case FieldType::Sound: {
      ClipRef clip = member<ClipRef>(c, f);
      return clip ? json(clip->path) : json(nullptr);
    }
    case FieldType::Sprite: {
      SpriteRef s = member<SpriteRef>(c, f);
      return s ? json(s->path) : json(nullptr);
    }
    case FieldType::Calls: {
      // These are exactly the four keys call() accepts; it throws on any other, so a key added
      // here must be added there too.
      json a = json::array();
      for (const CallBinding& b : member<std::vector<CallBinding>>(c, f))
        a.push_back({{"object", b.object ? json(b.object->name()) : json("")},
                     {"component", b.component},
                     {"op", b.op},
                     {"args", b.args}});
      return a;
    }
    case FieldType::Enum:
      // An enum field without a getter is written as null, whereas reading one without a setter
      // throws.
      return f.getEnum ? json(f.getEnum(c)) : json(nullptr);
  }
  return nullptr;
}

}  // namespace gt
