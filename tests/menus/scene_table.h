// The navigation operations and the scene each one opens, as the app's buttons use them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace gt::testing {

// One row ties an operation to its scene: `component` is the type name looked up in the engine's
// component registry, `op` the operation looked up on that type, and `scene` the exact name the
// engine must report after the load.
struct SceneLink {
  std::string component, op, scene;
  // GoogleTest finds this by argument-dependent lookup, so a failing row prints as
  // MenuGo2.ShowHappiBirt -> "HappiBirt" instead of raw bytes.
  friend void PrintTo(const SceneLink& l, std::ostream* os) {
    *os << l.component << "." << l.op << " -> \"" << l.scene << "\"";
  }
};

// Built on the first call and shared by reference afterwards. A component and op pair must stay
// unique, because the parameterized test names are made from the two; a scene may appear twice, as
// HappiBirt does.
inline const std::vector<SceneLink>& sceneLinks() {
  static const std::vector<SceneLink> links{
      {"MenuGoChrTree", "ShowSceneChrTree", "SceneChrTree"},
      {"MenuGoHBirt", "ShowHappiBirt", "HappiBirt"},
      {"MenuGo2", "ShowHappiBirt", "HappiBirt"},
      {"MenuGoHome", "ShowSceneHome", "SceneHome"},
      {"MenuGoLitlLamb", "ShowSceneLittleLamb", "SceneLittleLamb"},
      {"MenuGoMerryChr", "ShowSceneMerryChr", "SceneMerryChr"},
      {"MenuGoScene", "ShowSceneChrTree", "ChrTree"},
      {"MenuGoScene", "ShowSceneHappyBirt", "HappyBirt"},
      {"MenuGoScene", "ShowSceneHome", "Home"},
      {"MenuGoScene", "ShowSceneLittleLamb", "LittleLamb"},
      {"MenuGoScene", "ShowSceneMerryChr", "MerryChr"},
      {"MenuGoScene", "ShowSceneDog", "Dog"},
      {"MenuGoScene", "ShowScenePiano", "Piano"},
      {"MenuGoMain", "ShowMainMenu", "MainMenu"},
  };
  return links;
}

}  // namespace gt::testing
