// Component field values to and from JSON, shared by scene files and the driver.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace gt {

class Engine;

/// A value that does not fit its field, or a name that resolves to nothing. The message
/// is the part after the field's name ("expected an integer, got \"seven\"").
class FieldValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How names in field values find their objects: the scene being built, or the live one.
class NameResolver {
 public:
  virtual ~NameResolver() = default;
  /// An object by name or "A/B" path, or none.
  virtual Obj object(std::string_view name) const = 0;
  /// A template root by name, or none.
  virtual Obj templ(std::string_view name) const = 0;
};

/// Resolves against the engine's live, non-template objects and template roots.
class LiveResolver : public NameResolver {
 public:
  explicit LiveResolver(Engine& engine) : engine_(engine) {}
  Obj object(std::string_view name) const override;
  Obj templ(std::string_view name) const override;

 private:
  Engine& engine_;
};

/// Finds `path` ("A" or "A/B/C") among `roots`: the first root of the first name, then
/// direct children by name. A name holding '/' that matches a root as a whole wins.
Obj findByPath(const std::vector<Obj>& roots, std::string_view path);

/// Stores `value` in the field `f` of `c`. Throws FieldValueError when it does not fit;
/// on a throw the field keeps its old value.
void readFieldValue(Engine& engine, const NameResolver& names, Component& c, const FieldDesc& f,
                    const nlohmann::json& value);
/// The field's value as JSON (objects by name, assets by path, null for none).
nlohmann::json writeFieldValue(Component& c, const FieldDesc& f);

/// The double whose decimal form is the float's shortest one that reads back to the same
/// float: 0.1f gives 0.1, so written fields read as the designer typed them.
double shortestDouble(float f);

/// Short text of a JSON value for messages: at most about 40 characters.
std::string describeJson(const nlohmann::json& value);

/// Colour from JSON: [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
Color colorFromJson(const nlohmann::json& value);
/// Vector from [x, y] or [x, y, z] (`zDefault` when z is left out).
Vec3 vec3FromJson(const nlohmann::json& value, float zDefault);

}  // namespace gt
