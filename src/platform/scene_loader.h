// Scene files: JSON designer data turned into objects through the component field tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace gt {

class Engine;
struct FieldOverride;

/// Camera and physics settings read from a scene file.
struct SceneSettings {
  Vec3 cameraPosition{0, 0, -10};
  float cameraSize = 5;
  Color background{0.05f, 0.05f, 0.1f, 1};
  Vec2 gravity{0, -9.81f};
};

/// Builds every template and object of the scene file `json` into the engine's object
/// store, fills the component fields from their field tables, applies `overrides`, and
/// runs each component's validate(). On any error nothing is left behind: the objects
/// made so far are destroyed at once, `error` holds one message naming the file, the
/// object, the component and the field (with line and column for bad JSON), and false
/// is returned. The objects of the current scene are never touched.
bool buildScene(Engine& engine, std::string_view fileName, std::string_view json,
                const std::vector<FieldOverride>& overrides, std::vector<Obj>& created,
                SceneSettings& settings, std::string* error);

/// Sets one field from JSON text, resolving names against the live scene (objects and
/// templates by name, assets by path). False with a message when the value does not fit.
bool setFieldFromJson(Engine& engine, Component& c, const FieldDesc& f, std::string_view json,
                      std::string* error);
/// The field's value as JSON text: objects and templates as their names (null for none),
/// clips and sprites as their paths, lists as arrays.
std::string fieldToJson(Component& c, const FieldDesc& f);

}  // namespace gt
