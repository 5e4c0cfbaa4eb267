// An engine for the menu tests: the game's components, and an assets folder whose scenes
// are empty pages named like the app's, so that scene requests can be followed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/registry.h"
#include "common/scratch_folder.h"
#include "platform/engine.h"

namespace gt::testing {

/// Every scene a menu button can open, and the game scene.
inline const std::vector<std::string>& appSceneNames() {
  static const std::vector<std::string> names{
      "MainMenu",        "Game",          "SceneChrTree", "HappiBirt", "SceneHome",
      "SceneLittleLamb", "SceneMerryChr", "ChrTree",      "HappyBirt", "Home",
      "LittleLamb",      "MerryChr",      "Dog",          "Piano"};
  return names;
}

/// A folder with one empty scene file per app scene and a (silent) menu sound.
inline std::filesystem::path stubAssets() {
  static const gt::testing::ScratchFolder folder("gemtap-menus");
  static const std::filesystem::path root = [] {
    namespace fs = std::filesystem;
    const fs::path dir = folder.path();
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "sounds");
    for (const auto& name : appSceneNames())
      std::ofstream(dir / "scenes" / (name + ".json")) << R"({"objects": []})";
    std::ofstream(dir / "sounds" / "menu.wav") << "RIFF";
    return dir;
  }();
  return root;
}

class MenuFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  std::unique_ptr<Engine> owned = std::make_unique<Engine>(EngineConfig{stubAssets(), 1});
  Engine& engine = *owned;

  MenuFixture() {
    engine.log().setEcho(false);
    registerGameComponents(engine);
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }

  /// A live object with a 1 by 1 box collider at a world point.
  Obj solid(const std::string& name, Vec3 at) {
    Obj o = engine.objects().create(name);
    o->setPosition(at);
    o->add<SpriteRenderer>();
    o->add<BoxCollider2D>();
    return o;
  }
  Obj text(const std::string& name, const std::string& shown = "?") {
    Obj o = engine.objects().create(name);
    o->add<TextMesh>().text = shown;
    return o;
  }
  /// "Fire1" and the pointer go down over a world point in the next frame.
  void tapWorld(Vec3 at) { engine.input().injectTap(engine.camera().worldToScreen(at)); }

  /// The lines of the log equal to `line`.
  size_t count(const std::string& line) const {
    size_t n = 0;
    for (const auto& l : owned->log().lines()) n += l == line;
    return n;
  }
};

}  // namespace gt::testing
