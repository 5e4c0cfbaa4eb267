// The UI layer: texts, images and buttons on the canvas, and the calls a click makes.
#include "platform/ui.h"

#include <gtest/gtest.h>

#include "platform/engine.h"

namespace gt {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// What buttons call in these tests.
class Counter : public Component {
 public:
  int adds = 0;
  // Keeps the arguments in call order, so a test can check which button was clicked first; adds
  // only counts.
  std::vector<std::string> said;
  // The strings given here are the names that bindings use, both in scene JSON and in
  // onClickCalls.
  static void describe(TypeBuilder<Counter>& t) {
    t.op("Add", &Counter::add).op("Say", &Counter::say).op("Leave", &Counter::leave);
  }
  void add() { ++adds; }
  void say(const std::string& s) { said.push_back(s); }
  // Replaces the scene, and so this component and the button that called it.
  void leave() { engine().loadSceneText("Elsewhere.json", R"({"objects": [{"name": "There"}]})"); }
};

class UITest : public ::testing::Test {
 protected:
  Engine engine;
  Sprite panel{"sprites/panel.svg", {}, {}, true};

  void SetUp() override {
    engine.log().setEcho(false);
    // The scenes below name "Counter" as a component type, so it is registered before a test loads
    // one.
    engine.components().add<Counter>("Counter");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  // Reports the loader's error text on failure and returns the result, so that callers can stop
  // with ASSERT_TRUE. The tests run one frame after it before they look up the scene's objects.
  bool load(const std::string& json) {
    std::string error;
    bool ok = engine.loadSceneText("Menu.json", json, {}, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  // Dereferences both lookups unchecked: the named object must exist in the current scene and have
  // a Counter. Look it up again after a scene change, since the old component is gone.
  Counter& counter(const char* name) { return *engine.find(name)->get<Counter>(); }
};

TEST_F(UITest, TextsSitInTheirRectByAlignment) {
  struct {
    const char* align;
    TextAnchor anchor;
    // For a text item, center holds the anchor point. The rect starts at x 10 and is 200 wide,
    // giving 10, 210 and 110; y is the middle, 20 + 40 / 2 = 40.
    Vec2 at;
  } cases[] = {{"left", TextAnchor::Left, {10, 40}},
               {"right", TextAnchor::Right, {210, 40}},
               {"center", TextAnchor::Center, {110, 40}}};
  for (auto& c : cases) {
    UIText& t = engine.objects().create("Label")->add<UIText>();
    t.rect = {10, 20, 200, 40};
    t.text = "Best score";
    t.fontSize = 32;
    t.bold = true;
    t.color = {1, 0.8f, 0.2f, 1};
    t.align = c.align;
    EXPECT_EQ(t.validate(), "");
    std::vector<DrawItem> out;
    t.draw(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, DrawItem::Kind::Text);
    EXPECT_EQ(out[0].anchor, c.anchor) << c.align;
    EXPECT_EQ(out[0].center, c.at) << c.align;
    EXPECT_EQ(out[0].fontPx, 32);
    EXPECT_TRUE(out[0].bold);
    EXPECT_TRUE(out[0].ui);
    EXPECT_EQ(out[0].color, t.color);
    // An empty text adds no draw item at all.
    t.text.clear();
    out.clear();
    t.draw(out);
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(UITest, ImagesAndButtonsFillTheirRectAndButtonsDarkenWhileHeld) {
  UIImage& plain = engine.objects().create("Back")->add<UIImage>();
  plain.rect = {0, 100, 540, 200};
  plain.color = {0.2f, 0.1f, 0.4f, 1};
  UIButton& button = engine.objects().create("Play")->add<UIButton>();
  button.rect = {170, 400, 200, 80};
  button.sprite = &panel;
  button.color = {1, 1, 1, 1};
  button.pressedColor = {0.5f, 0.5f, 0.5f, 1};

  std::vector<DrawItem> out;
  plain.draw(out);
  button.draw(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, DrawItem::Kind::Quad);
  // The rect's corner plus half its size: 0 + 540 / 2 = 270 and 100 + 200 / 2 = 200.
  EXPECT_EQ(out[0].center, (Vec2{270, 200}));
  EXPECT_EQ(out[0].size, (Vec2{540, 200}));
  EXPECT_EQ(out[0].color, plain.color);
  EXPECT_EQ(out[1].kind, DrawItem::Kind::Sprite);
  EXPECT_EQ(out[1].sprite, &panel);
  EXPECT_EQ(out[1].center, (Vec2{270, 440}));
  EXPECT_TRUE(out[0].ui && out[1].ui);

  button.onPointerDown();
  // draw appends to the vector, so it is cleared first to make out[0] the button's new item.
  out.clear();
  button.draw(out);
  EXPECT_EQ(out[0].color, (Color{0.5f, 0.5f, 0.5f, 1}));
  button.onPointerUp();
  out.clear();
  button.draw(out);
  EXPECT_EQ(out[0].color, (Color{1, 1, 1, 1}));
}

TEST_F(UITest, AClickCallsEveryBindingAndLogsThoseThatFindNothing) {
  ASSERT_TRUE(load(R"({"objects": [
    {"name": "Target", "components": [{"type": "Counter"}]},
    {"name": "Play", "components": [{"type": "Counter"}, {"type": "UIButton", "rect": [0, 0, 100, 100],
      "onClick": [{"component": "Counter", "op": "Add"},
                  {"object": "Target", "component": "Counter", "op": "Say", "args": ["Dog"]},
                  {"object": "Target", "component": "Counter", "op": "Add"}]}]}
  ]})"));
  frames(1);
  UIButton& button = *engine.find("Play")->get<UIButton>();
  button.onClick();
  // A binding without "object" goes to the button's own object, so Play and Target each count one
  // Add.
  EXPECT_EQ(counter("Play").adds, 1);
  EXPECT_EQ(counter("Target").adds, 1);
  EXPECT_EQ(counter("Target").said, (std::vector<std::string>{"Dog"}));

  // Bindings made by code may name what is not there: one line each, the rest still run.
  Obj bare = engine.objects().create("Bare");
  // Three cases: an object without the component, an operation that Counter lacks, and a valid
  // call. An empty object stands for the button's own.
  button.onClickCalls = {
      {bare, "Counter", "Add", {}}, {{}, "Counter", "Fly", {}}, {{}, "Counter", "Add", {}}};
  // Taken before the click, so the two new lines are found whatever was logged earlier.
  size_t lines = engine.log().lines().size();
  button.onClick();
  EXPECT_EQ(counter("Play").adds, 2);
  ASSERT_EQ(engine.log().lines().size(), lines + 2);
  EXPECT_EQ(engine.log().lines()[lines],
            "button 'Play': Counter.Add not called: 'Bare' has no component 'Counter'");
  EXPECT_EQ(engine.log().lines()[lines + 1],
            "button 'Play': Counter.Fly not called: 'Play' has no such operation");
}

TEST_F(UITest, ATapOnTheCanvasClicksTheTopmostTarget) {
  ASSERT_TRUE(load(R"({"objects": [
    {"name": "Target", "components": [{"type": "Counter"}]},
    {"name": "Under", "components": [{"type": "UIButton", "rect": [0, 0, 300, 300],
      "onClick": [{"object": "Target", "component": "Counter", "op": "Say", "args": ["under"]}]}]},
    {"name": "Over", "components": [{"type": "UIButton", "rect": [100, 100, 100, 100],
      "onClick": [{"object": "Target", "component": "Counter", "op": "Say", "args": ["over"]}]}]},
    {"name": "Caption", "components": [{"type": "UIText", "text": "Play", "rect": [0, 0, 540, 960]}]}
  ]})"));
  frames(1);
  engine.input().injectTap({150, 150});  // on both buttons; the caption takes no pointer
  frames(1);
  // Inside Under, which spans 0 to 300, but outside Over, which starts at 100. Each tap gets a
  // frame of its own, so the calls arrive in tap order.
  engine.input().injectTap({50, 50});
  frames(1);
  engine.input().injectTap({400, 400});  // on nothing
  frames(1);
  EXPECT_EQ(counter("Target").said, (std::vector<std::string>{"over", "under"}));
}

// A load asked for by a click waits for the next frame: the click's later calls still run
// in the scene they belong to, and then the button and its component are gone.
TEST_F(UITest, AClickThatReplacesTheSceneEndsSafely) {
  ASSERT_TRUE(load(R"({"objects": [
    {"name": "Go", "components": [{"type": "Counter"}, {"type": "UIButton",
      "onClick": [{"component": "Counter", "op": "Leave"}, {"component": "Counter", "op": "Add"}]}]}
  ]})"));
  frames(1);
  // Sent straight to the object, so the button needs no rect to be hit.
  engine.sendUIEvent({UIEvent::Kind::Click, engine.find("Go")});
  frames(1);
  // The click has run, but the scene asked for by Leave has not replaced this one yet. The name is
  // the file name without ".json".
  EXPECT_EQ(engine.sceneName(), "Menu");
  // Add is bound after Leave, so a count of 1 shows that the click went on past the load request.
  EXPECT_EQ(counter("Go").adds, 1);
  // This second frame swaps the scenes, after which Go can no longer be found.
  frames(1);
  EXPECT_EQ(engine.sceneName(), "Elsewhere");
  EXPECT_TRUE(engine.find("There"));
  EXPECT_FALSE(engine.find("Go"));
}

}  // namespace
}  // namespace gt
