// The menu scenes as shipped: they load, every button reaches an operation, every
// navigation button opens its page, and the main menu and pages behave in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/registry.h"
#include "board/records.h"
#include "menus/main_menu.h"
#include "platform/engine.h"
#include "scene_table.h"

namespace gt {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

const std::vector<std::string> kMenuScenes{
    "MainMenu",      "SceneChrTree", "HappiBirt", "SceneHome", "SceneLittleLamb",
    "SceneMerryChr", "ChrTree",      "HappyBirt", "Home",      "LittleLamb",
    "MerryChr",      "Dog",          "Piano"};

class MenuScenes : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets", 1}};
  MenuScenes() {
    engine.log().setEcho(false);
    registerGameComponents(engine);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  [[nodiscard]] bool load(const std::string& scene) {
    std::string error;
    if (!engine.loadScene(scene, {}, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    step();
    return true;
  }
  std::vector<Obj> buttons() const {
    std::vector<Obj> out;
    for (UIButton* b : engine.findAll<UIButton>()) out.push_back(b->object());
    return out;
  }
  static std::string sceneOf(const CallBinding& b) {
    for (const auto& l : testing::sceneLinks())
      if (l.component == b.component && l.op == b.op) return l.scene;
    return {};
  }
};

TEST_F(MenuScenes, EveryButtonReachesAnOperationOfItsTarget) {
  for (const std::string& scene : kMenuScenes) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(load(scene));
    bool wayBack = scene == "MainMenu";
    for (Obj button : buttons()) {
      for (const CallBinding& b : button->get<UIButton>()->onClickCalls) {
        SCOPED_TRACE(button->name() + " -> " + b.component + "." + b.op);
        GameObject* target = b.object ? b.object.get() : button.get();
        ASSERT_NE(target, nullptr);
        const Component* comp = nullptr;
        for (auto& c : target->components())
          if (c->type() && c->type()->name == b.component) comp = c.get();
        ASSERT_NE(comp, nullptr) << "the bound object lacks the component";
        const OpDesc* op = comp->type()->op(b.op);
        ASSERT_NE(op, nullptr);
        EXPECT_LE(b.args.size(), op->argCount);
        std::string to = sceneOf(b);
        if (!to.empty()) {
          EXPECT_TRUE(engine.hasScene(to)) << "opens a page the app lacks: " << to;
        }
        wayBack = wayBack || to == "MainMenu";
      }
    }
    EXPECT_TRUE(wayBack) << "no button leads back to the main menu";
  }
}

// Where the back key of each page leads: the page it opens from, or the main menu for
// the pages that open from it (and for the piano and the dog, which open from many
// pages). The main menu has no entry: there the key quits.
const std::map<std::string, std::string> kParent{{"SceneChrTree", "MainMenu"},
                                                 {"HappiBirt", "MainMenu"},
                                                 {"SceneHome", "MainMenu"},
                                                 {"SceneLittleLamb", "MainMenu"},
                                                 {"SceneMerryChr", "MainMenu"},
                                                 {"ChrTree", "SceneChrTree"},
                                                 {"HappyBirt", "HappiBirt"},
                                                 {"Home", "SceneHome"},
                                                 {"LittleLamb", "SceneLittleLamb"},
                                                 {"MerryChr", "SceneMerryChr"},
                                                 {"Dog", "MainMenu"},
                                                 {"Piano", "MainMenu"}};

TEST_F(MenuScenes, TheBackKeyOfEveryPageGoesToItsParent) {
  for (const std::string& scene : kMenuScenes) {
    if (scene == "MainMenu") continue;
    SCOPED_TRACE(scene);
    auto parent = kParent.find(scene);
    ASSERT_NE(parent, kParent.end()) << "a page without a known way back";
    // The parent opens the page, so the way back retraces a real step (the piano and
    // the dog open from the song pages instead).
    ASSERT_TRUE(load(parent->second));
    bool opens = false;
    for (Obj button : buttons())
      for (const CallBinding& b : button->get<UIButton>()->onClickCalls)
        opens = opens || sceneOf(b) == scene;
    EXPECT_TRUE(opens || scene == "Dog" || scene == "Piano")
        << parent->second << " has no button to it";

    ASSERT_TRUE(load(scene));
    engine.input().injectKey(Key::Escape);
    step(2);
    EXPECT_EQ(engine.sceneName(), parent->second) << "Escape";
    EXPECT_FALSE(engine.quitRequested()) << "only the main menu quits";
  }
}

// Pressing the back key again and again leads every page home, and then out of the app.
TEST(MenuScenesBack, TheBackKeyNeverStrandsThePlayer) {
  for (const std::string& scene : kMenuScenes) {
    SCOPED_TRACE(scene);
    Engine engine{EngineConfig{std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets", 1}};
    engine.log().setEcho(false);
    registerGameComponents(engine);
    ASSERT_TRUE(engine.loadScene(scene));
    engine.frame(kFrame);
    int presses = 0;
    while (!engine.quitRequested() && presses < 10) {
      engine.input().injectKey(Key::Escape);
      engine.frame(kFrame);
      engine.frame(kFrame);
      ++presses;
    }
    EXPECT_TRUE(engine.quitRequested()) << "still on " << engine.sceneName();
    EXPECT_EQ(engine.sceneName(), "MainMenu");
    EXPECT_LE(presses, 3) << "at most two pages from home";
  }
}

// Clicking each navigation button of each page, as the UI delivers a click, opens
// exactly the page of its operation.
TEST_F(MenuScenes, EveryNavigationButtonOpensItsPage) {
  size_t clicked = 0;
  for (const std::string& scene : kMenuScenes) {
    ASSERT_TRUE(load(scene));
    std::vector<std::pair<std::string, std::string>> links;  // button name, page
    for (Obj button : buttons())
      for (const CallBinding& b : button->get<UIButton>()->onClickCalls)
        if (std::string to = sceneOf(b); !to.empty()) links.emplace_back(button->name(), to);
    for (const auto& [name, to] : links) {
      SCOPED_TRACE(scene + ": " + name);
      ASSERT_TRUE(load(scene));
      Obj button = engine.find(name);
      ASSERT_TRUE(button);
      engine.sendUIEvent({UIEvent::Kind::Click, button});
      step(2);
      EXPECT_EQ(engine.sceneName(), to);
      ++clicked;
    }
  }
  // Every row of the table is used by some page.
  EXPECT_GE(clicked, testing::sceneLinks().size());
}

TEST_F(MenuScenes, TheMainMenuShowsTheRecordsAndPlaysFromItsButton) {
  engine.prefs().setInt(records::kHighScore, 2710);
  engine.prefs().setInt(records::kHighLevel, 4);
  engine.clock().setTimeScale(0);
  ASSERT_TRUE(load("MainMenu"));
  EXPECT_EQ(engine.clock().timeScale(), 1);
  EXPECT_EQ(engine.find("BestScoreValue")->get<TextMesh>()->text, "2710");
  EXPECT_EQ(engine.find("BestLevelValue")->get<TextMesh>()->text, "4");
  auto* menu = engine.findAll<MainMenu>().at(0);
  EXPECT_EQ(menu->_NextScene, "Game");
  ASSERT_NE(menu->MenuSound, nullptr);

  // A tap on the logo and one on the records do nothing; a tap on the play button plays.
  for (const char* other : {"Logo", "Records"}) {
    engine.input().injectTap(engine.camera().worldToScreen(engine.find(other)->position()));
    step(2);
    EXPECT_EQ(engine.sceneName(), "MainMenu") << other;
  }
  engine.audio().takePlayed();
  Obj play = engine.find("PlayButton");
  engine.input().injectTap(engine.camera().worldToScreen(play->position()));
  step();
  EXPECT_EQ(play->localScale(), (Vec3{0.7f, 0.7f, 0}));
  EXPECT_EQ(engine.audio().takePlayed(), std::vector<std::string>{"menu"});
  ASSERT_TRUE(engine.hasScene("Game"));
  step();
  EXPECT_EQ(engine.sceneName(), "Game");
}

TEST_F(MenuScenes, TheSettingsButtonShowsAndHidesTheSettingsPanel) {
  ASSERT_TRUE(load("MainMenu"));
  Obj panel = engine.find("SettingsPanel");
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->activeSelf()) << "the panel starts hidden";
  struct Click {
    const char* button;
    bool shownAfter;
  } clicks[] = {{"SettingsButton", true},
                {"CloseSettings", false},
                {"SettingsButton", true},
                {"SettingsButton", false}};
  Obj play = engine.find("PlayButton");
  const Vec2 playAt = engine.camera().worldToScreen(play->position());
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.button);
    engine.sendUIEvent({UIEvent::Kind::Click, engine.find(c.button)});
    step();
    EXPECT_EQ(panel->activeSelf(), c.shownAfter);
    // The play button is out of play while the panel covers it.
    EXPECT_EQ(play->activeSelf(), !c.shownAfter);
  }
  // With the panel open, a tap where the play button shows through starts nothing.
  engine.sendUIEvent({UIEvent::Kind::Click, engine.find("SettingsButton")});
  step();
  ASSERT_TRUE(panel->activeSelf());
  engine.input().injectTap(playAt);
  step(2);
  EXPECT_EQ(engine.sceneName(), "MainMenu");
}

TEST_F(MenuScenes, PagesSetTheirLabelsAndNoteHeldButtons) {
  struct Page {
    const char* scene;
    const char* labelOwner;
    const char* setter;
    const char* holder;
  } pages[] = {{"ChrTree", "Lyrics", "Verse2", "HoldNote"},
               {"Dog", "Bark", "WoofButton", "PetButton"},
               {"Piano", "Note", "KeyG", "KeyG"}};
  for (const Page& p : pages) {
    SCOPED_TRACE(p.scene);
    ASSERT_TRUE(load(p.scene));
    auto* label = engine.find(p.labelOwner)->findChild("Text")->get<UIText>();
    ASSERT_NE(label, nullptr);
    std::string before = label->text;
    engine.sendUIEvent({UIEvent::Kind::Click, engine.find(p.setter)});
    step();
    EXPECT_NE(label->text, before);
    EXPECT_FALSE(label->text.empty());

    engine.log().take();
    engine.sendUIEvent({UIEvent::Kind::PointerDown, engine.find(p.holder)});
    step(3);
    engine.sendUIEvent({UIEvent::Kind::PointerUp, engine.find(p.holder)});
    step(2);
    auto lines = engine.log().take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Pressed"), 3);
  }
}

}  // namespace
}  // namespace gt
