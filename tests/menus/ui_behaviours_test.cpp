/*
 * Exercises three small UI behaviours: a button that flips a panel's active flag, a component that
 * logs while it is held down, and one that writes a child's label. Each test builds its own little
 * object tree, attaches the component and steps the engine before using it. The behaviour is then
 * driven by a direct call, through the operation table that button bindings use, or by pointer and
 * UI events. Results are read back from the objects' own flags and texts, or by counting log
 * lines. That count runs on through a whole test, so expected numbers are totals and not
 * increases.
 */
#include "menus/ui_behaviours.h"

#include "menu_fixture.h"

namespace gt {
namespace {

using UIBehaviours = testing::MenuFixture;

TEST_F(UIBehaviours, PanelMenuFlipsThePanelsOwnFlag) {
  // The rows separate a panel's own flag from whether it can be seen. In the third row the parent
  // is inactive but the panel's flag is true, so the first call must give false; a switch that
  // went by visibility would set it to true and fail.
  struct Case {
    const char* what;
    bool parentActive, panelActive;
  } cases[] = {
      {"shown panel", true, true},
      {"hidden panel", true, false},
      // Its own flag is on though nothing shows: the first call switches it off.
      {"panel under an inactive parent", false, true},
      {"hidden panel under an inactive parent", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every pass adds a fresh tree under the same names and leaves the earlier ones in the engine,
    // so the test works through handles and never looks objects up by name.
    Obj parent = engine.objects().create("Canvas");
    Obj panel = engine.objects().create("SettingsPanel", parent);
    parent->setActive(c.parentActive);
    panel->setActive(c.panelActive);
    Obj button = engine.objects().create("SettingsButton");
    auto& sw = button->add<OnOffPanelMenu>();
    sw.settings = panel;
    step();
    sw.PanelMenu();
    EXPECT_EQ(panel->activeSelf(), !c.panelActive);
    EXPECT_EQ(parent->activeSelf(), c.parentActive) << "the parent is left alone";
    sw.PanelMenu();
    EXPECT_EQ(panel->activeSelf(), c.panelActive) << "two calls restore the first state";
  }
}

TEST_F(UIBehaviours, PanelMenuWithoutAPanelDoesNothing) {
  Obj button = engine.objects().create("SettingsButton");
  // `settings` is left unset here. The call has to return without using it and without falling
  // back to the component's own object.
  auto& sw = button->add<OnOffPanelMenu>();
  step();
  sw.PanelMenu();
  EXPECT_TRUE(button->activeSelf()) << "the switch never flips its own object";
}

TEST_F(UIBehaviours, PanelMenuIsWhatAButtonClickCalls) {
  Obj panel = engine.objects().create("SettingsPanel");
  Obj button = engine.objects().create("SettingsButton");
  button->add<OnOffPanelMenu>().settings = panel;
  const ComponentType* type = engine.components().find("OnOffPanelMenu");
  ASSERT_NE(type, nullptr);
  ASSERT_NE(type->op("PanelMenu"), nullptr);
  step();
  // Goes through the registered operation with an empty argument list, the form a button binding
  // uses, so a renamed or unregistered PanelMenu fails here even if direct calls still work. The
  // panel starts active, hence one call hides it.
  type->op("PanelMenu")->call(*button->get<OnOffPanelMenu>(), {});
  EXPECT_FALSE(panel->activeSelf());
}

// "Pressed" goes to the log once in every frame from the pointer-down to the pointer-up,
// the frame of the pointer-down included (UI events come before frame steps).
TEST_F(UIBehaviours, TestLogsPressedOncePerHeldFrame) {
  Obj holder = engine.objects().create("HoldButton");
  holder->add<UIImage>().rect = {100, 100, 200, 80};
  auto& t = holder->add<test>();
  Obj other = engine.objects().create("OtherButton");
  other->add<UIImage>().rect = {100, 400, 200, 80};

  // Only fills in the pending input; nothing is delivered until the next step(). The pending frame
  // is fetched anew on each call, and only the down or the up flag is set.
  auto pointer = [&](bool down, Vec2 at) {
    InputFrame& in = engine.input().pending();
    (down ? in.pointerDown : in.pointerUp) = true;
    in.hasPointer = true;
    in.pointer = at;
  };
  step(3);
  EXPECT_EQ(count("Pressed"), 0u) << "nothing while no pointer is down";

  pointer(true, {150, 130});
  step();
  EXPECT_TRUE(t.pressed());
  EXPECT_EQ(count("Pressed"), 1u);
  // One line from the frame of the press plus four held frames makes 5.
  step(4);
  EXPECT_EQ(count("Pressed"), 5u);
  pointer(false, {160, 500});  // released over another button: the up still comes here
  step();
  EXPECT_FALSE(t.pressed());
  EXPECT_EQ(count("Pressed"), 5u);
  step(5);
  EXPECT_EQ(count("Pressed"), 5u) << "none once the pointer-up has been handled";

  // A press elsewhere does not count.
  pointer(true, {150, 430});
  // The press lands on the other button, so three more frames with the pointer down leave the
  // total at 5.
  step(3);
  EXPECT_EQ(count("Pressed"), 5u);
}

TEST_F(UIBehaviours, TestFollowsEventsSentToItsElement) {
  Obj holder = engine.objects().create("HoldButton");
  holder->add<UIImage>();
  holder->add<test>();
  step();
  using K = UIEvent::Kind;
  // `pressedLines` is the running total after the step. Down for 3 frames gives 3, the release
  // adds none, and the next press makes 4. A second down without an up between them adds one line
  // for its frame, giving 5, not two; a single up then ends the hold.
  struct Step {
    K kind;
    int framesAfter;
    size_t pressedLines;
  } script[] = {{K::PointerDown, 3, 3},
                {K::PointerUp, 2, 3},
                {K::PointerDown, 1, 4},
                {K::PointerDown, 1, 5},
                {K::PointerUp, 1, 5}};
  for (const Step& s : script) {
    // The event is sent straight to the object, with no pointer position to match against a
    // rectangle, and before the frames are stepped. That is why a down followed by 3 frames logs 3
    // lines.
    engine.sendUIEvent({s.kind, holder});
    step(s.framesAfter);
    EXPECT_EQ(count("Pressed"), s.pressedLines);
  }
}

TEST_F(UIBehaviours, ZadatTekstSetsTheLabelOfTheChildText) {
  Obj owner = engine.objects().create("Label");
  Obj child = engine.objects().create("Text", owner);
  auto& label = child->add<UIText>();
  label.text = "old";
  owner->add<test1>();
  const OpDesc* op = engine.components().find("test1")->op("ZadatTekst");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->argCount, 1u);
  step();
  // The empty string is a real value: it must clear the label left by "Hello" and not be skipped
  // as if no text had been given.
  for (const char* tekst : {"Hello", "", "Zdravo svete 123"}) {
    op->call(*owner->get<test1>(), {tekst});
    EXPECT_EQ(label.text, tekst);
  }
}

TEST_F(UIBehaviours, ZadatTekstWithoutALabelChangesNothing) {
  // Each row breaks one condition of the lookup: the child's name, the UIText on it, or its being
  // a direct child of the owner.
  struct Case {
    const char* what;
    const char* childName;
    bool childHasText;
    bool grandchild;
  } cases[] = {
      {"no child called Text", "Caption", true, false},
      {"a Text child without a UI text", "Text", false, false},
      {"Text is a grandchild", "Text", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Obj owner = engine.objects().create("Label");
    // With `grandchild` set, a Frame object goes between owner and Text, so a search through all
    // descendants would find the label and wrongly change it.
    Obj mid = c.grandchild ? engine.objects().create("Frame", owner) : owner;
    Obj child = engine.objects().create(c.childName, mid);
    // Stays null in the row without a UIText. There the test can only show that the call returns
    // and the child is still alive.
    UIText* text = nullptr;
    if (c.childHasText) {
      text = &child->add<UIText>();
      text->text = "old";
    } else {
      child->add<UIImage>();
    }
    auto& setter = owner->add<test1>();
    step();
    setter.ZadatTekst("new");
    if (text) {
      EXPECT_EQ(text->text, "old");
    }
    EXPECT_TRUE(child);
  }
}

}  // namespace
}  // namespace gt
