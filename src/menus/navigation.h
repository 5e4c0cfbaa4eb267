// Button targets that open the app's scenes by name.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace gt {

/// One navigation operation: its name in the component's operation table and the scene
/// it opens.
struct SceneLink {
  std::string_view op;
  std::string_view scene;
};

/// A navigation component, told by its table of links. Each operation asks for its scene
/// to replace the current one; whether the scene exists is the engine's matter (an
/// unknown name is logged and changes nothing). It has no fields, and start and frame
/// steps that do nothing, which is the base class's default.
template <const auto& Links>
class SceneLinks : public Component {
 public:
  static void describe(TypeBuilder<SceneLinks>& t) {
    for (const SceneLink& link : Links)
      t.op(std::string(link.op),
           [scene = link.scene](SceneLinks& c) { c.engine().requestScene(scene); });
  }
};

namespace navigation {
// The single-destination components: one operation each.
inline constexpr SceneLink kChrTree[]{{"ShowSceneChrTree", "SceneChrTree"}};
inline constexpr SceneLink kHBirt[]{{"ShowHappiBirt", "HappiBirt"}};
inline constexpr SceneLink kGo2[]{{"ShowHappiBirt", "HappiBirt"}};
inline constexpr SceneLink kHome[]{{"ShowSceneHome", "SceneHome"}};
inline constexpr SceneLink kLitlLamb[]{{"ShowSceneLittleLamb", "SceneLittleLamb"}};
inline constexpr SceneLink kMerryChr[]{{"ShowSceneMerryChr", "SceneMerryChr"}};
// One component for the short-named pages.
inline constexpr SceneLink kScene[]{
    {"ShowSceneChrTree", "ChrTree"},   {"ShowSceneHappyBirt", "HappyBirt"},
    {"ShowSceneHome", "Home"},         {"ShowSceneLittleLamb", "LittleLamb"},
    {"ShowSceneMerryChr", "MerryChr"}, {"ShowSceneDog", "Dog"},
    {"ShowScenePiano", "Piano"},
};
// The way back from every page to the main menu.
inline constexpr SceneLink kMain[]{{"ShowMainMenu", "MainMenu"}};
}  // namespace navigation

using MenuGoChrTree = SceneLinks<navigation::kChrTree>;
using MenuGoHBirt = SceneLinks<navigation::kHBirt>;
using MenuGo2 = SceneLinks<navigation::kGo2>;
using MenuGoHome = SceneLinks<navigation::kHome>;
using MenuGoLitlLamb = SceneLinks<navigation::kLitlLamb>;
using MenuGoMerryChr = SceneLinks<navigation::kMerryChr>;
using MenuGoScene = SceneLinks<navigation::kScene>;
using MenuGoMain = SceneLinks<navigation::kMain>;

}  // namespace gt
