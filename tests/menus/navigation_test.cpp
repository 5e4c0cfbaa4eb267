#include "menus/navigation.h"

#include <map>
#include <set>

#include "menu_fixture.h"
#include "scene_table.h"

namespace gt {
namespace {

using testing::SceneLink;
using NavigationTables = testing::MenuFixture;

class Navigation : public testing::MenuFixture, public ::testing::WithParamInterface<SceneLink> {};

// Each operation opens exactly its scene: called the way a UI button calls it, from a
// page that is not that scene, the named scene replaces the page before the next frame.
TEST_P(Navigation, OpensExactlyItsScene) {
  const SceneLink& link = GetParam();
  const ComponentType* type = engine.components().find(link.component);
  ASSERT_NE(type, nullptr);
  const OpDesc* op = type->op(link.op);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->argCount, 0u);

  const std::string from = link.scene == "Dog" ? "Piano" : "Dog";
  ASSERT_TRUE(engine.loadScene(from));
  Obj button = engine.objects().create("Button");
  Component& c = button->add(engine.components().create(*type));
  step();
  op->call(c, {});
  EXPECT_EQ(engine.sceneName(), from) << "the load waits for the next frame";
  EXPECT_TRUE(button);
  step();
  EXPECT_EQ(engine.sceneName(), link.scene);
  EXPECT_FALSE(button) << "the new scene replaces the page";
}

INSTANTIATE_TEST_SUITE_P(AppScenes, Navigation, ::testing::ValuesIn(testing::sceneLinks()),
                         [](const auto& info) {
                           return info.param.component + "_" + info.param.op;
                         });

// No navigation component offers more than the table: a button bound to an op outside
// it would open a scene nobody asked for.
TEST_F(NavigationTables, NavigationComponentsHaveOnlyTheirOwnOperations) {
  std::map<std::string, std::set<std::string>> expected;
  for (const auto& l : testing::sceneLinks()) expected[l.component].insert(l.op);
  for (const auto& [component, ops] : expected) {
    const ComponentType* type = engine.components().find(component);
    ASSERT_NE(type, nullptr) << component;
    std::set<std::string> actual;
    for (const auto& o : type->ops) actual.insert(o.name);
    EXPECT_EQ(actual, ops) << component;
    EXPECT_TRUE(type->fields.empty()) << component;
  }
}

TEST_F(NavigationTables, AnUnknownSceneLeavesThePageAsItIs) {
  // An app without the page: the request is logged and the current page stays.
  std::filesystem::path empty = std::filesystem::path(::testing::TempDir()) / "gemtap-no-scenes";
  std::filesystem::create_directories(empty);
  Engine bare(EngineConfig{empty, 1});
  bare.log().setEcho(false);
  registerGameComponents(bare);
  Obj button = bare.objects().create("Button");
  auto& go = button->add<MenuGoScene>();
  bare.frame(kFrame);
  bare.components().find("MenuGoScene")->op("ShowScenePiano")->call(go, {});
  bare.frame(kFrame);
  bare.frame(kFrame);
  EXPECT_TRUE(button);
  EXPECT_TRUE(bare.log().contains("Piano"));
}

}  // namespace
}  // namespace gt
