// Where a field override goes: the one split of "Object/Path/Component.field".
#include "platform/override_target.h"

namespace gt {

// Cuts at the last '/' and then at the first '.' after it, and writes to `out` once both checks
// pass, so a failed call leaves it untouched. "Bar.size" passes with an empty object; "/Bar.size"
// is refused as MissingName, "Bar." as Shape.
OverrideTargetError splitOverrideTarget(std::string_view target, FieldOverride& out) {
  const size_t slash = target.rfind('/');
  const std::string_view object = slash == std::string_view::npos ? "" : target.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? target : target.substr(slash + 1);
  const size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot + 1 == rest.size()) return OverrideTargetError::Shape;
  if (dot == 0 || (slash != std::string_view::npos && object.empty()))
    return OverrideTargetError::MissingName;
  out.object = std::string(object);
  out.component = std::string(rest.substr(0, dot));
  out.field = std::string(rest.substr(dot + 1));
  return OverrideTargetError::None;
}

}  // namespace gt
