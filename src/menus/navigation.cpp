// Button targets that open the app's scenes by name.
#include "menus/navigation.h"

namespace gt {

namespace {
// Turns a named operation into a request for one fixed scene. Each describe lists its operations
// under text names, and the method behind a name passes its scene name to open, which hands it to
// the engine of the calling component. The methods read no fields and need no order among
// themselves. Scene names are string literals, so the views passed along stay valid for the whole
// run.
void open(Component& c, std::string_view scene) {
  c.engine().requestScene(scene);
}
}  // namespace

void MenuGoChrTree::describe(TypeBuilder<MenuGoChrTree>& t) {
  t.op("ShowSceneChrTree", &MenuGoChrTree::ShowSceneChrTree);
}
void MenuGoChrTree::ShowSceneChrTree() {
  open(*this, "SceneChrTree");
}

void MenuGoHBirt::describe(TypeBuilder<MenuGoHBirt>& t) {
  t.op("ShowHappiBirt", &MenuGoHBirt::ShowHappiBirt);
}
void MenuGoHBirt::ShowHappiBirt() {
  open(*this, "HappiBirt");
}

// Same operation name and destination as MenuGoHBirt under a separate type, so a new destination
// has to be set in both.
void MenuGo2::describe(TypeBuilder<MenuGo2>& t) {
  t.op("ShowHappiBirt", &MenuGo2::ShowHappiBirt);
}
void MenuGo2::ShowHappiBirt() {
  open(*this, "HappiBirt");
}

void MenuGoHome::describe(TypeBuilder<MenuGoHome>& t) {
  t.op("ShowSceneHome", &MenuGoHome::ShowSceneHome);
}
void MenuGoHome::ShowSceneHome() {
  open(*this, "SceneHome");
}

void MenuGoLitlLamb::describe(TypeBuilder<MenuGoLitlLamb>& t) {
  t.op("ShowSceneLittleLamb", &MenuGoLitlLamb::ShowSceneLittleLamb);
}
void MenuGoLitlLamb::ShowSceneLittleLamb() {
  open(*this, "SceneLittleLamb");
}

void MenuGoMerryChr::describe(TypeBuilder<MenuGoMerryChr>& t) {
  t.op("ShowSceneMerryChr", &MenuGoMerryChr::ShowSceneMerryChr);
}
void MenuGoMerryChr::ShowSceneMerryChr() {
  open(*this, "SceneMerryChr");
}

// Operation names shared with the single-destination components lead elsewhere here:
// ShowSceneChrTree requests "ChrTree", while on MenuGoChrTree it requests "SceneChrTree".
void MenuGoScene::describe(TypeBuilder<MenuGoScene>& t) {
  t.op("ShowSceneChrTree", &MenuGoScene::ShowSceneChrTree)
      .op("ShowSceneHappyBirt", &MenuGoScene::ShowSceneHappyBirt)
      .op("ShowSceneHome", &MenuGoScene::ShowSceneHome)
      .op("ShowSceneLittleLamb", &MenuGoScene::ShowSceneLittleLamb)
      .op("ShowSceneMerryChr", &MenuGoScene::ShowSceneMerryChr)
      .op("ShowSceneDog", &MenuGoScene::ShowSceneDog)
      .op("ShowScenePiano", &MenuGoScene::ShowScenePiano);
}
void MenuGoScene::ShowSceneChrTree() {
  open(*this, "ChrTree");
}
// "HappyBirt" and the "HappiBirt" of MenuGoHBirt are different strings, so unifying the spelling
// would change the scene requested.
void MenuGoScene::ShowSceneHappyBirt() {
  open(*this, "HappyBirt");
}
void MenuGoScene::ShowSceneHome() {
  open(*this, "Home");
}
void MenuGoScene::ShowSceneLittleLamb() {
  open(*this, "LittleLamb");
}
void MenuGoScene::ShowSceneMerryChr() {
  open(*this, "MerryChr");
}
void MenuGoScene::ShowSceneDog() {
  open(*this, "Dog");
}
void MenuGoScene::ShowScenePiano() {
  open(*this, "Piano");
}

void MenuGoMain::describe(TypeBuilder<MenuGoMain>& t) {
  t.op("ShowMainMenu", &MenuGoMain::ShowMainMenu);
}
void MenuGoMain::ShowMainMenu() {
  open(*this, "MainMenu");
}

}  // namespace gt
