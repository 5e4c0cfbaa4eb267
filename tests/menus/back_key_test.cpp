// The back key of a page: Escape and the back arrow go to the page's `_scene`, and a
// page file whose back key names no scene does not load.
#include <filesystem>
#include <fstream>

#include "menus/back_key.h"

#include "menu_fixture.h"

namespace gt {
namespace {

using BackKeyTest = testing::MenuFixture;

// What reaches the page in one frame, and where the player is on the next.
TEST_F(BackKeyTest, EscapeOrTheArrowGoBackAndNothingElseDoes) {
  enum class Input { None, Tap, Escape, ArrowClick };
  struct Case {
    const char* name;
    Input input;
    const char* target;
    bool leaves;
  } cases[] = {
      {"an idle frame stays", Input::None, "MainMenu", false},
      {"a tap elsewhere stays", Input::Tap, "MainMenu", false},
      {"Escape to the main menu", Input::Escape, "MainMenu", true},
      {"Escape to a parent page", Input::Escape, "SceneChrTree", true},
      {"the arrow to a parent page", Input::ArrowClick, "HappiBirt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine.loadScene("Dog"));
    Obj page = engine.objects().create("BackButton");
    page->add<BackKey>()._scene = c.target;
    page->add<UIButton>().onClickCalls = {CallBinding{page, "BackKey", "GoBack", {}}};
    step();
    switch (c.input) {
      case Input::None: break;
      case Input::Tap: engine.input().injectTap({270, 480}); break;
      case Input::Escape: engine.input().injectKey(Key::Escape); break;
      case Input::ArrowClick: engine.sendUIEvent({UIEvent::Kind::Click, page}); break;
    }
    step(2);
    EXPECT_EQ(engine.sceneName(), c.leaves ? c.target : "Dog");
    EXPECT_FALSE(engine.quitRequested()) << "a page never quits the app";
  }
}

// The arrow's click binding calls the same operation the key uses.
TEST_F(BackKeyTest, GoBackIsTheArrowsOperation) {
  const ComponentType* type = engine.components().find("BackKey");
  ASSERT_NE(type, nullptr);
  const OpDesc* op = type->op("GoBack");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->argCount, 0u);
  ASSERT_TRUE(engine.loadScene("Piano"));
  Obj o = engine.objects().create("Back");
  Component& c = o->add(engine.components().create(*type));
  static_cast<BackKey&>(c)._scene = "Dog";
  step();
  op->call(c, {});
  step();
  EXPECT_EQ(engine.sceneName(), "Dog");
}

// A back key that leads nowhere would leave the player stuck: the page does not load,
// and the message names the file, the object and the field.
TEST(BackKeyScene, APageWhoseBackKeyLeadsNowhereDoesNotLoad) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(::testing::TempDir()) / ("gemtap-backkey-" + std::to_string(getpid()));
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
