// The back key of a page: Escape goes to the page's `_scene`, and a page file whose back
// key names no scene does not load.
#include "menus/back_key.h"

#include <filesystem>
#include <fstream>

#include "menu_fixture.h"

namespace gt {
namespace {

using BackKeyTest = testing::MenuFixture;

// What reaches the page in one frame, and where the player is on the next.
TEST_F(BackKeyTest, EscapeGoesBackAndNothingElseDoes) {
  enum class Input { None, Tap, Click, Escape };
  struct Case {
    const char* name;
    Input input;
    const char* target;
    bool leaves;
  } cases[] = {
      {"an idle frame stays", Input::None, "MainMenu", false},
      {"a tap stays", Input::Tap, "MainMenu", false},
      {"a click on the key's object stays", Input::Click, "MainMenu", false},
      {"Escape to the main menu", Input::Escape, "MainMenu", true},
      {"Escape to a parent page", Input::Escape, "SceneChrTree", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine.loadScene("Dog"));
    Obj page = engine.objects().create("BackButton");
    page->add<BackKey>()._scene = c.target;
    page->add<UIButton>();
    step();
    switch (c.input) {
      case Input::None:
        break;
      case Input::Tap:
        engine.input().injectTap({52, 52});
        break;
      case Input::Click:
        engine.sendUIEvent({UIEvent::Kind::Click, page});
        break;
      case Input::Escape:
        engine.input().injectKey(Key::Escape);
        break;
    }
    step(2);
    EXPECT_EQ(engine.sceneName(), c.leaves ? c.target : "Dog");
    EXPECT_FALSE(engine.quitRequested()) << "a page never quits the app";
  }
}

// A back key that leads nowhere would leave the player stuck: the page does not load,
// and the message names the file, the object and the field.
TEST(BackKeyScene, APageWhoseBackKeyLeadsNowhereDoesNotLoad) {
  namespace fs = std::filesystem;
  const gt::testing::ScratchFolder scratch("gemtap-backkey");
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "MainMenu.json") << R"({"objects": []})";
  struct Case {
    const char* scene;
    const char* value;
    const char* says;
  } cases[] = {{"Empty", "\"\"", "names no page"}, {"Nowhere", "\"Attic\"", "\"Attic\""}};
  for (const Case& c : cases)
    std::ofstream(dir / "scenes" / (std::string(c.scene) + ".json"))
        << R"({"objects": [{"name": "Arrow", "components": [{"type": "BackKey", "_scene": )"
        << c.value << "}]}]}";

  Engine engine(EngineConfig{dir, 1});
  engine.log().setEcho(false);
  registerGameComponents(engine);
  ASSERT_TRUE(engine.loadScene("MainMenu"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    std::string error;
    EXPECT_FALSE(engine.loadScene(c.scene, {}, &error));
    for (const char* part : {c.scene, "Arrow", "BackKey", "_scene", c.says})
      EXPECT_NE(error.find(part), std::string::npos) << part << " missing from: " << error;
    EXPECT_EQ(engine.sceneName(), "MainMenu");
  }
}

}  // namespace
}  // namespace gt
