// Scene files: JSON designer data turned into objects through the component field tables.
#include "platform/scene_loader.h"

#include "platform/engine.h"

namespace gt {

bool buildScene(Engine&, std::string_view fileName, std::string_view, const std::vector<FieldOverride>&,
                std::vector<Obj>&, SceneSettings&, std::string* error) {
  if (error) *error = std::string(fileName) + ": scene files cannot be read yet";
  return false;
}
bool setFieldFromJson(Engine&, Component&, const FieldDesc& f, std::string_view, std::string* error) {
  if (error) *error = "field '" + f.name + "': cannot be set yet";
  return false;
}
std::string fieldToJson(Component&, const FieldDesc&) { return "null"; }

}  // namespace gt
