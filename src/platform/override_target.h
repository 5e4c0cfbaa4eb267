// Where a field override goes, read from "Object/Path/Component.field": one reading for every
// caller.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace gt {

enum class OverrideTargetError {
  None,
  Shape,        ///< not "Component.field" nor "Object/Component.field", or no field name
  MissingName,  ///< nothing before a '/', or no component name before the '.'
};

/// Splits `target` into out.object, out.component and out.field. The component is what
/// stands between the last '/' and the '.' after it; the object is everything before that
/// '/', so "TimeBar/TimeFill/SpriteRenderer.size" names the object path "TimeBar/TimeFill"
/// and object names holding '.' still work ("Gem.1/SpriteRenderer.color"). Component type
/// and field names hold neither '/' nor '.'. Callers word the message for their users.
OverrideTargetError splitOverrideTarget(std::string_view target, FieldOverride& out);

}  // namespace gt
