// Registers the menu components with the scene loader.
#include "menus/back_key.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/navigation.h"
#include "menus/sound_panel.h"
#include "menus/ui_behaviours.h"

namespace gt {

// Gives the registry each menu component type together with its text name. Types that behave
// alike, such as MenuGoHBirt and MenuGo2, keep separate entries, and renaming a C++ class leaves
// its string here unchanged.
void registerMenuComponents(ComponentRegistry& r) {
  r.add<MainMenu>("MainMenu");
  r.add<MenuGoChrTree>("MenuGoChrTree");
  r.add<MenuGoHBirt>("MenuGoHBirt");
  r.add<MenuGo2>("MenuGo2");
  r.add<MenuGoHome>("MenuGoHome");
  r.add<MenuGoLitlLamb>("MenuGoLitlLamb");
  r.add<MenuGoMerryChr>("MenuGoMerryChr");
  r.add<MenuGoScene>("MenuGoScene");
  r.add<MenuGoMain>("MenuGoMain");
  r.add<BackKey>("BackKey");
  r.add<OnOffPanelMenu>("OnOffPanelMenu");
  r.add<SoundPanel>("SoundPanel");
  r.add<test>("test");
  r.add<test1>("test1");
}

}  // namespace gt
