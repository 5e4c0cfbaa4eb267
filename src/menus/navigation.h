// Button targets that open the app's scenes by name.
#pragma once

#include "platform/engine.h"

namespace gt {

// Each operation asks for its scene to replace the current one; whether the scene
// exists is the engine's matter (an unknown name is logged and changes nothing).
// The single-destination components have start and frame steps that do nothing,
// which is the base class's default.

class MenuGoChrTree : public Component {
 public:
  static void describe(TypeBuilder<MenuGoChrTree>& t);
  void ShowSceneChrTree();  // "SceneChrTree"
};

class MenuGoHBirt : public Component {
 public:
  static void describe(TypeBuilder<MenuGoHBirt>& t);
  void ShowHappiBirt();  // "HappiBirt"
};

class MenuGo2 : public Component {
 public:
  static void describe(TypeBuilder<MenuGo2>& t);
  void ShowHappiBirt();  // "HappiBirt"
};

class MenuGoHome : public Component {
 public:
  static void describe(TypeBuilder<MenuGoHome>& t);
  void ShowSceneHome();  // "SceneHome"
};

class MenuGoLitlLamb : public Component {
 public:
  static void describe(TypeBuilder<MenuGoLitlLamb>& t);
  void ShowSceneLittleLamb();  // "SceneLittleLamb"
};

class MenuGoMerryChr : public Component {
 public:
  static void describe(TypeBuilder<MenuGoMerryChr>& t);
  void ShowSceneMerryChr();  // "SceneMerryChr"
};

/// One component for the short-named pages.
class MenuGoScene : public Component {
 public:
  static void describe(TypeBuilder<MenuGoScene>& t);
  void ShowSceneChrTree();     // "ChrTree"
  void ShowSceneHappyBirt();   // "HappyBirt"
  void ShowSceneHome();        // "Home"
  void ShowSceneLittleLamb();  // "LittleLamb"
  void ShowSceneMerryChr();    // "MerryChr"
  void ShowSceneDog();         // "Dog"
  void ShowScenePiano();       // "Piano"
};

/// The way back from every page to the main menu.
class MenuGoMain : public Component {
 public:
  static void describe(TypeBuilder<MenuGoMain>& t);
  void ShowMainMenu();  // "MainMenu"
};

}  // namespace gt
