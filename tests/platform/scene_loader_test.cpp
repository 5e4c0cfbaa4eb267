// Scene files: objects, templates and field values read from JSON, and the messages of bad files.
#include "platform/scene_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "platform/engine.h"

namespace gt {
namespace {

namespace fs = std::filesystem;

// Scene files give this enumeration as a number, so the order here is part of the format: "mood":
// 2 is Wild.
enum class Mood { Calm, Busy, Wild };

/// A component with one field of every kind the scene files can hold.
class Probe : public Component {
 public:
  int32_t number = 0;
  float real = 0;
  bool flag = false;
  std::string words;
  Vec2 flat;
  Vec3 point;
  Color tint;
  Rect box;
  Border edges;
  // The two share a C++ type; describe() tells them apart, target being looked up among scene
  // objects and shape among templates.
  Obj target, shape;
  std::vector<Obj> shapes, targets;
  std::vector<std::string> lines;
  ClipRef clip = nullptr;
  SpriteRef picture = nullptr;
  std::vector<CallBinding> calls;
  Mood mood = Mood::Calm;
  int poked = 0;

  static void describe(TypeBuilder<Probe>& t) {
    t.field("number", &Probe::number)
        .field("real", &Probe::real)
        .field("flag", &Probe::flag)
        .field("words", &Probe::words)
        .field("flat", &Probe::flat)
        .field("point", &Probe::point)
        .field("tint", &Probe::tint)
        .field("box", &Probe::box)
        .field("edges", &Probe::edges)
        .object("target", &Probe::target)
        .templ("shape", &Probe::shape)
        .templates("shapes", &Probe::shapes)
        .objects("targets", &Probe::targets)
        .field("lines", &Probe::lines)
        .field("clip", &Probe::clip)
        .field("picture", &Probe::picture)
        .field("calls", &Probe::calls)
        .enumeration("mood", &Probe::mood)
        .op("Poke", &Probe::poke);
  }
  std::string validate() const override {
    return number == -1 ? "field 'number': must not be -1" : std::string();
  }
  void poke() { ++poked; }
};

/// An engine on a scratch assets folder holding one sprite and one sound.
class SceneTest : public ::testing::Test {
 protected:
  // The process id and the test name keep test processes that run side by side out of each other's
  // folders. Declared before engine, which is built from it: members are initialised in this
  // order.
  fs::path root =
      fs::temp_directory_path() / ("gemtap_scene_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Engine engine{EngineConfig{root, 7}};

  void SetUp() override {
    fs::create_directories(root / "sprites");
    fs::create_directories(root / "sounds");
    fs::create_directories(root / "scenes");
    std::ofstream(root / "sprites/gem.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    std::ofstream(root / "sprites/bar.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='68' height='4'/>";
    std::ofstream(root / "sounds/match.wav") << "RIFF";
    engine.log().setEcho(false);
    engine.components().add<Probe>("Probe");
  }
  void TearDown() override { fs::remove_all(root); }

  // The name given here starts the error messages and, without its extension, becomes the scene
  // name "test". Called outside a frame, the load happens at once and the result is the real
  // outcome; inside a frame it would merely be queued.
  bool load(const std::string& json, std::string* error = nullptr,
            const std::vector<FieldOverride>& overrides = {}) {
    return engine.loadSceneText("test.json", json, overrides, error);
  }
  // Null both when no scene object has the name and when the object has no Probe. Templates are
  // not searched.
  Probe* probeOn(const std::string& name) {
    Obj o = engine.find(name);
    return o ? o->get<Probe>() : nullptr;
  }
};

constexpr const char* kFullProbe = R"({
  "camera": {"position": [3, 4.5], "size": 8, "background": "#102030"},
  "physics": {"gravity": [0, -20]},
  "templates": [
    {"name": "GemA", "tag": "Gem", "children": [{"name": "Shine"}]},
    {"name": "GemB"}
  ],
  "objects": [
    {"name": "Board", "position": [1, 2, -1], "rotation": 90, "scale": 2,
     "components": [{"type": "Probe",
       "number": 7, "real": 0.25, "flag": true, "words": "hi", "flat": [1, 2], "point": [1, 2, 3],
       "tint": "#ff000080", "box": [10, 20, 30, 40], "edges": [1, 2, 3.5, 4], "target": "Menu/Button", "shape": "GemA",
       "shapes": ["GemA", "GemB", null], "targets": ["Menu", "Board"], "lines": ["a", "b"],
       "clip": "sounds/match.wav", "picture": "sprites/gem.svg",
       "calls": [{"object": "Menu", "component": "Probe", "op": "Poke"}], "mood": 2}],
     "children": [{"name": "Score", "position": [1, 0, 0]}]},
    {"name": "Menu", "active": false, "components": [{"type": "Probe"}],
     "children": [{"name": "Button", "rotation": [0, 0, 1, 0]}]}
  ]
})";

TEST_F(SceneTest, FillsEveryKindOfFieldAndTheTransforms) {
  std::string error;
  ASSERT_TRUE(load(kFullProbe, &error)) << error;
  Probe* p = probeOn("Board");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->number, 7);
  EXPECT_FLOAT_EQ(p->real, 0.25f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->words, "hi");
  EXPECT_EQ(p->flat, (Vec2{1, 2}));
  EXPECT_EQ(p->point, (Vec3{1, 2, 3}));
  EXPECT_EQ(p->tint, (Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(p->box, (Rect{10, 20, 30, 40}));
  EXPECT_EQ(p->edges, (Border{1, 2, 3.5f, 4}));
  ASSERT_TRUE(p->target);
  EXPECT_EQ(p->target->name(), "Button");
  EXPECT_EQ(p->target->parent(), engine.find("Menu"));
  EXPECT_EQ(p->shape, engine.findTemplate("GemA"));
  ASSERT_EQ(p->shapes.size(), 3u);
  EXPECT_EQ(p->shapes[1], engine.findTemplate("GemB"));
  EXPECT_FALSE(p->shapes[2]);
  ASSERT_EQ(p->targets.size(), 2u);
  EXPECT_EQ(p->targets[0], engine.find("Menu"));
  EXPECT_EQ(p->lines, (std::vector<std::string>{"a", "b"}));
  ASSERT_NE(p->clip, nullptr);
  EXPECT_EQ(p->clip->name, "match");
  ASSERT_NE(p->picture, nullptr);
  EXPECT_EQ(p->picture->path, "sprites/gem.svg");
  ASSERT_EQ(p->calls.size(), 1u);
  EXPECT_EQ(p->calls[0].object, engine.find("Menu"));
  EXPECT_EQ(p->calls[0].op, "Poke");
  EXPECT_EQ(p->mood, Mood::Wild);

  // Transforms are local; a child turns and scales with its parent.
  Obj board = engine.find("Board");
  EXPECT_NEAR(board->rotation().zDegrees(), 90, 1e-4);
  EXPECT_EQ(board->localScale(), (Vec3{2, 2, 2}));
  Vec3 score = engine.find("Score")->position();
  EXPECT_NEAR(score.x, 1, 1e-5);
  EXPECT_NEAR(score.y, 4, 1e-5);
  EXPECT_NEAR(score.z, -1, 1e-5);
  EXPECT_NEAR(engine.find("Button")->rotation().zDegrees(), 180, 1e-4);
  EXPECT_FALSE(engine.find("Menu")->activeSelf());

  // Templates, children included, are only copied.
  Obj shine = engine.findTemplate("GemA")->findChild("Shine");
  ASSERT_TRUE(shine);
  EXPECT_TRUE(shine->isTemplate());
  EXPECT_FALSE(engine.find("Shine"));
  EXPECT_EQ(engine.findTemplate("GemA")->tag(), "Gem");

  // Camera and physics settings.
  EXPECT_EQ(engine.camera().position, (Vec3{3, 4.5f, -10}));
  EXPECT_FLOAT_EQ(engine.camera().size, 8);
  EXPECT_NEAR(engine.camera().background.g, 0x20 / 255.0f, 1e-6);
  EXPECT_EQ(engine.physics().gravity, (Vec2{0, -20}));
  EXPECT_EQ(engine.sceneName(), "test");
}

TEST_F(SceneTest, EveryFieldSurvivesARoundTripThroughItsJson) {
  ASSERT_TRUE(load(kFullProbe));
  Probe* from = probeOn("Board");
  Probe* to = probeOn("Menu");
  ASSERT_TRUE(from && to);
  const ComponentType& type = *from->type();
  // Writes a field of Board's Probe as text, reads that text into Menu's and writes it again. The
  // two texts must match, so the writer may not put out anything the reader refuses.
  for (const FieldDesc& f : type.fields) {
    std::string text = fieldToJson(*from, f);
    std::string error;
    ASSERT_TRUE(setFieldFromJson(engine, *to, f, text, &error)) << f.name << ": " << error;
    EXPECT_EQ(fieldToJson(*to, f), text) << f.name;
  }
  // Equal text is not enough for references, since the text holds a bare name: the second Probe
  // has to point at the very same objects and assets.
  EXPECT_EQ(to->tint, from->tint);
  EXPECT_EQ(to->target, from->target);
  EXPECT_EQ(to->shapes, from->shapes);
  EXPECT_EQ(to->clip, from->clip);
  EXPECT_EQ(to->mood, from->mood);
  // Reals come back in their short form, objects by name.
  EXPECT_EQ(fieldToJson(*from, *type.field("real")), "0.25");
  EXPECT_EQ(fieldToJson(*from, *type.field("target")), "\"Button\"");
  EXPECT_EQ(fieldToJson(*to, *type.field("calls")),
            R"([{"args":[],"component":"Probe","object":"Menu","op":"Poke"}])");
}

TEST_F(SceneTest, SettingAFieldThatDoesNotFitKeepsItsValue) {
  ASSERT_TRUE(load(kFullProbe));
  Probe* p = probeOn("Board");
  const ComponentType& type = *p->type();
  struct Case {
    const char* field;
    const char* json;
    const char* message;
  } cases[] = {
      {"number", "\"seven\"", "field 'number': expected an integer, got \"seven\""},
      {"number", "{", "field 'number': the value is not JSON: {"},
      {"target", "\"Nobody\"", "field 'target': no object named 'Nobody' in the scene"},
      {"shapes", "[\"GemA\", 3]",
       "field 'shapes': item 1: expected the name of a template or null, got 3"},
      {"tint", "[2, 0, 0]", "field 'tint': colour parts go from 0 to 1, got [2,0,0]"},
      {"edges", "[1, -1, 0, 0]",
       "field 'edges': the widths of a border may not be negative, got [1,-1,0,0]"},
  };
  for (const Case& c : cases) {
    std::string before = fieldToJson(*p, *type.field(c.field));
    std::string error;
    EXPECT_FALSE(setFieldFromJson(engine, *p, *type.field(c.field), c.json, &error)) << c.json;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(fieldToJson(*p, *type.field(c.field)), before);
  }
}

struct BadScene {
  const char* what;
  const char* json;
  const char* message;  // the whole message, or its start when it ends in "..."
};

// Holds what the cases need around Board: the template GemA, to be mistaken for an object, and a
// second object Menu without a Probe, for the call that has no component to reach.
std::string withObject(const std::string& component) {
  return R"({"templates": [{"name": "GemA"}], "objects": [{"name": "Board", "components": [)" +
         component + "]}, {\"name\": \"Menu\"}]}";
}

class BadSceneTest : public SceneTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, StopsTheLoadWithAMessageNamingThePlace) {
  const BadScene& c = GetParam();
  // A lone component is put on an object of a small scene; anything else is the whole file.
  std::string json =
      std::string(c.json).starts_with("{\"type\"") ? withObject(c.json) : std::string(c.json);
  size_t before = engine.objects().liveCount();
  std::string error;
  EXPECT_FALSE(load(json, &error));
  std::string expected = c.message;
  if (expected.size() > 3 && expected.ends_with("...")) {
    expected.resize(expected.size() - 3);
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
  } else {
    EXPECT_EQ(error, expected);
  }
  EXPECT_EQ(engine.objects().liveCount(), before) << "a failed load leaves objects behind";
  EXPECT_TRUE(engine.log().contains(error));
}

const BadScene kBadScenes[] = {
    {"bad JSON", "{\n  \"objects\": [\n    {\"name\": \"A\",, }\n  ]\n}",
     "test.json: line 3, column 18: syntax error: ..."},
    {"cut short", "{\"objects\": [", "test.json: line 1, column 14: syntax error: ..."},
    {"not an object", "[1]", "test.json: a scene is a JSON object, got [1]"},
    {"unknown top-level key", R"({"objcts": []})",
     "test.json: unknown key 'objcts' (a scene has camera, physics, templates, objects)"},
    {"unknown object key", R"({"objects": [{"name": "A", "postion": [0, 0]}]})",
     "test.json: object 'A': unknown key 'postion' (an object has name, tag, active, position, "
     "rotation, scale, components, children)"},
    {"object without a name", R"({"objects": [{"name": "A"}, {"tag": "x"}]})",
     "test.json: objects item 1: an object needs a \"name\" (a non-empty text)"},
    {"bad position", R"({"objects": [{"name": "A", "position": [0, "up"]}]})",
     "test.json: object 'A', field 'position': expected [x, y, z], got [0,\"up\"]"},
    {"rotation out of range", R"({"objects": [{"name": "A", "rotation": 1e300}]})",
     "test.json: object 'A', field 'rotation': expected degrees about z or a quaternion [x, y, z, "
     "w], got 1e+300"},
    {"bad camera", R"({"camera": {"size": 0}})",
     "test.json: camera, field 'size': expected a number above 0, got 0"},
    {"bad gravity", R"({"physics": {"gravity": [0]}})",
     "test.json: physics, field 'gravity': expected [x, y], got [0]"},
    {"unknown field", R"({"type": "Probe", "numbr": 3})",
     "test.json: object 'Board', component 'Probe', field 'numbr': unknown field (did you mean "
     "'number'?)"},
    {"wrong type", R"({"type": "Probe", "number": "seven"})",
     "test.json: object 'Board', component 'Probe', field 'number': expected an integer, got "
     "\"seven\""},
    {"real for an integer", R"({"type": "Probe", "number": 7.5})",
     "test.json: object 'Board', component 'Probe', field 'number': expected an integer, got 7.5"},
    {"integer too large", R"({"type": "Probe", "number": 3000000000})",
     "test.json: object 'Board', component 'Probe', field 'number': the integer 3000000000 is out "
     "of range"},
    {"colour in 0..255", R"({"type": "Probe", "tint": [255, 0, 0]})",
     "test.json: object 'Board', component 'Probe', field 'tint': colour parts go from 0 to 1, got "
     "[255,0,0]"},
    {"bad colour text", R"({"type": "Probe", "tint": "#ff00zz"})",
     "test.json: object 'Board', component 'Probe', field 'tint': expected a colour [r, g, b, a] "
     "or "
     "\"#rrggbb\", got \"#ff00zz\""},
    {"missing object", R"({"type": "Probe", "target": "Nobody"})",
     "test.json: object 'Board', component 'Probe', field 'target': no object named 'Nobody' in "
     "the scene"},
    {"a template is not an object", R"({"type": "Probe", "target": "GemA"})",
     "test.json: object 'Board', component 'Probe', field 'target': no object named 'GemA' in the "
     "scene"},
    {"missing template in a list", R"({"type": "Probe", "shapes": ["GemA", "GemZ"]})",
     "test.json: object 'Board', component 'Probe', field 'shapes': item 1: no template named "
     "'GemZ' in the scene"},
    {"missing sprite", R"({"type": "Probe", "picture": "sprites/none.svg"})",
     "test.json: object 'Board', component 'Probe', field 'picture': sprite \"sprites/none.svg\" "
     "not found ..."},
    {"sprite outside the assets", R"({"type": "Probe", "picture": "../secret.svg"})",
     "test.json: object 'Board', component 'Probe', field 'picture': asset path \"../secret.svg\" "
     "may not "
     "leave the assets folder"},
    {"absolute sound path", R"({"type": "Probe", "clip": "/etc/passwd"})",
     "test.json: object 'Board', component 'Probe', field 'clip': asset path \"/etc/passwd\" must "
     "be "
     "relative to the assets folder"},
    {"call to an unknown operation",
     R"({"type": "Probe", "calls": [{"component": "Probe", "op": "Pokee"}]})",
     "test.json: object 'Board', component 'Probe', field 'calls': item 0: component 'Probe' has "
     "no "
     "operation 'Pokee'"},
    {"call to a component the object lacks",
     R"({"type": "Probe", "calls": [{"object": "Menu", "component": "Probe", "op": "Poke"}]})",
     "test.json: object 'Board', component 'Probe', field 'calls': item 0: object 'Menu' has no "
     "component 'Probe'"},
    {"unknown component", R"({"type": "SpriteRender"})",
     "test.json: object 'Board', component 'SpriteRender': unknown component type (did you mean "
     "'SpriteRenderer'?)"},
    {"failed check", R"({"type": "Probe", "number": -1})",
     "test.json: object 'Board', component 'Probe': field 'number': must not be -1"},
    {"failed platform check", R"({"type": "TextMesh", "anchor": "middle"})",
     "test.json: object 'Board', component 'TextMesh': field 'anchor': unknown anchor 'middle' "
     "(center, left, "
     "right, top, bottom, topLeft, topRight, bottomLeft, bottomRight)"},
    {"a border with a negative width",
     R"({"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "border": [2, 0, -2, 0]})",
     "test.json: object 'Board', component 'SpriteRenderer', field 'border': the widths of a "
     "border may not be negative, got [2,0,-2,0]"},
    {"a border of two widths", R"({"type": "SpriteRenderer", "border": [2, 2]})",
     "test.json: object 'Board', component 'SpriteRenderer', field 'border': expected [left, "
     "bottom, right, top], got [2,2]"},
    {"a border of words", R"({"type": "SpriteRenderer", "border": ["2", 2, 2, 2]})",
     "test.json: object 'Board', component 'SpriteRenderer', field 'border': expected [left, "
     "bottom, right, top], got [\"2\",2,2,2]"},
    {"a border of one number", R"({"type": "SpriteRenderer", "border": 20})",
     "test.json: object 'Board', component 'SpriteRenderer', field 'border': expected [left, "
     "bottom, right, top], got 20"},
    {"a border wider than its sprite",
     R"({"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "border": [40, 2, 30, 2]})",
     "test.json: object 'Board', component 'SpriteRenderer': field 'border': its left and right "
     "widths (40 + 30) are more than the width of 'sprites/bar.svg' (68)"},
    {"a border taller than its sprite",
     R"({"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "border": [2, 2.5, 2, 2]})",
     "test.json: object 'Board', component 'SpriteRenderer': field 'border': its bottom and top "
     "widths (2.5 + 2) are more than the height of 'sprites/bar.svg' (4)"},
    {"error in a child",
     R"({"objects": [{"name": "Menu", "children": [{"name": "Button", "components": [{"type": "UIButton", "rect": [0, 0, -5, 10]}]}]}]})",
     "test.json: object 'Menu/Button', component 'UIButton', field 'rect': width and height may "
     "not be "
     "negative, got [0,0,-5,10]"},
    {"error in a template",
     R"({"templates": [{"name": "Bird", "components": [{"type": "RigidBody2D", "mass": 0}]}]})",
     "test.json: template 'Bird', component 'RigidBody2D': field 'mass': must be above 0"},
};

INSTANTIATE_TEST_SUITE_P(Messages, BadSceneTest, ::testing::ValuesIn(kBadScenes),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores, so other
                           // characters become '_': "bad JSON" is bad_JSON. The results must
                           // differ from case to case, so two descriptions that differ in
                           // punctuation alone would clash.
                           std::string n;
                           for (char ch : std::string(info.param.what))
                             n += std::isalnum(ch) ? ch : '_';
                           return n;
                         });

TEST_F(SceneTest, AFailedLoadLeavesThePreviousSceneAsItWas) {
  ASSERT_TRUE(load(kFullProbe));
  // Replaces the first scene, so the find("Board") below shows both that the old scene stays gone
  // and that the broken one, which has a Board too, left nothing.
  ASSERT_TRUE(engine.loadSceneText("Other.json", R"({"objects": [{"name": "Solo"}]})"));
  engine.frame(1 / 60.0f);
  size_t live = engine.objects().liveCount();
  Obj solo = engine.find("Solo");
  std::string error;
  EXPECT_FALSE(engine.loadSceneText("Broken.json", withObject(R"({"type": "Probe", "number": -1})"),
                                    {}, &error));
  EXPECT_EQ(engine.sceneName(), "Other");
  EXPECT_EQ(engine.objects().liveCount(), live);
  // An Obj turns false once its object is gone, so this shows that the same object survived, not a
  // new one of that name.
  EXPECT_TRUE(solo);
  EXPECT_FALSE(engine.find("Board"));
  engine.frame(1 / 60.0f);
  EXPECT_TRUE(solo);
}

/// Runs `ask` in its frame step, once: a load asked for by a component.
class Asker : public Component {
 public:
  std::function<bool(Engine&)> ask;
  bool answer = false;
  static void describe(TypeBuilder<Asker>&) {}
  void onUpdate() override {
    // exchange empties ask before the call runs, so the load is asked for once even though
    // onUpdate runs again in later frames.
    if (ask) answer = std::exchange(ask, nullptr)(engine());
  }
};

// Every load asked for during a frame, by name or as text, with or without overrides,
// waits for the next frame with its overrides: the asking component finishes its step in
// the scene it belongs to. One that fails then leaves the scene as it was and says why in
// the log.
TEST_F(SceneTest, ALoadAskedDuringAFrameWaitsForTheNextWithItsOverrides) {
  // loadScene and requestScene take the bare name and read scenes/Next.json under the assets
  // folder. The number 1 here and the 2 in the text case differ from the override's 5, so a lost
  // override shows.
  std::ofstream(root / "scenes/Next.json")
      << R"({"objects": [{"name": "Board", "components": [{"type": "Probe", "number": 1}]}]})";
  const std::vector<FieldOverride> five{{"", "Probe", "number", "5"}};
  const std::vector<FieldOverride> bad{{"", "Probe", "number", "-1"}};
  struct Case {
    const char* what;
    std::function<bool(Engine&)> ask;
    const char* scene;  // after the next frame; "Here" when the load fails
    int number;         // the probe's number there
  } cases[] = {
      {"by name", [&](Engine& e) { return e.loadScene("Next", five); }, "Next", 5},
      {"as text",
       [&](Engine& e) {
         return e.loadSceneText("Text.json", withObject(R"({"type": "Probe", "number": 2})"), five);
       },
       "Text", 5},
      {"requested",
       [&](Engine& e) {
         e.requestScene("Next", five);
         return true;
       },
       "Next", 5},
      {"failing", [&](Engine& e) { return e.loadScene("Next", bad); }, "Here", 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Outside a frame this loads at once, which gives each case the same start whatever the case
    // before left.
    ASSERT_TRUE(engine.loadSceneText("Here.json", R"({"objects": [{"name": "Asker"}]})"));
    Obj here = engine.find("Asker");
    Asker& asker = here->add<Asker>();
    asker.ask = c.ask;
    engine.frame(1 / 60.0f);
    // True means the request was taken, not that the scene is good: the failing case answers true
    // as well, and its error comes a frame later. asker has to be read here, as the next frame may
    // remove it with its scene.
    EXPECT_TRUE(asker.answer);
    EXPECT_EQ(engine.sceneName(), "Here") << "loaded inside the frame that asked";
    ASSERT_TRUE(here);
    engine.frame(1 / 60.0f);
    EXPECT_EQ(engine.sceneName(), c.scene);
    if (c.number) {
      EXPECT_FALSE(here);
      ASSERT_NE(probeOn("Board"), nullptr);
      EXPECT_EQ(probeOn("Board")->number, c.number);
    } else {
      EXPECT_TRUE(here);
      EXPECT_TRUE(engine.log().contains("must not be -1"));
    }
  }
}

TEST_F(SceneTest, NamesResolveInFileOrderAndInsideTheirTemplate) {
  std::string error;
  ASSERT_TRUE(load(R"({
    "templates": [
      {"name": "Pop", "components": [{"type": "Probe", "target": "Glow", "targets": ["Pop/Glow", "Twin"]}],
       "children": [{"name": "Glow"}]}
    ],
    "objects": [
      {"name": "Twin", "children": [{"name": "Glow", "tag": "first"}]},
      {"name": "Twin", "tag": "second"},
      {"name": "Glow", "tag": "third"},
      {"name": "Reader", "components": [{"type": "Probe", "target": "Glow", "targets": ["Twin", "Twin/Glow"]}]}
    ]
  })",
                   &error))
      << error;
  Probe* reader = probeOn("Reader");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->target->tag(), "first");  // depth first: the child of the first Twin
  EXPECT_EQ(reader->targets[0]->tag(), "Untagged");
  EXPECT_EQ(reader->targets[1]->tag(), "first");

  // A template's references to its own parts follow each copy.
  Obj pop = engine.findTemplate("Pop");
  Probe* t = pop->get<Probe>();
  // Inside a template its own children come first: the scene has two objects named Glow, and
  // neither is taken. Twin is not part of Pop, so it is found in the scene.
  EXPECT_EQ(t->target, pop->findChild("Glow"));
  EXPECT_EQ(t->targets[0], pop->findChild("Glow"));
  EXPECT_EQ(t->targets[1], engine.find("Twin"));
  Obj copy = engine.spawn(pop, {1, 1, 0}, Quat::identity());
  Probe* c = copy->get<Probe>();
  // References to parts of the template are moved to the copy's parts, while the one that leads
  // outside still points at the shared Twin.
  EXPECT_EQ(c->target, copy->findChild("Glow"));
  EXPECT_EQ(c->targets[1], engine.find("Twin"));
}

TEST_F(SceneTest, OverridesApplyBeforeTheChecks) {
  std::string scene = R"({"templates": [{"name": "T", "components": [{"type": "Probe"}]}],
    "objects": [{"name": "A", "components": [{"type": "Probe", "number": 1}]},
                {"name": "B", "components": [{"type": "Probe", "number": -1}]}]})";
  std::string error;
  // B's value fails its check unless the override mends it.
  EXPECT_FALSE(load(scene, &error));
  // The values are JSON, so a text carries its own quotes. B is mended by name, T is a template,
  // and the SpriteRenderer one has a known type that no object here carries, which gives a log
  // line and no error.
  ASSERT_TRUE(load(scene, &error,
                   {{"B", "Probe", "number", "5"},
                    {"", "Probe", "words", "\"first\""},
                    {"T", "Probe", "real", "2.5"},
                    {"", "SpriteRenderer", "x", "1"}}))
      << error;
  EXPECT_EQ(probeOn("A")->words, "first");
  EXPECT_EQ(probeOn("B")->number, 5);
  EXPECT_FLOAT_EQ(engine.findTemplate("T")->get<Probe>()->real, 2.5f);
  EXPECT_TRUE(engine.log().contains("override 'SpriteRenderer.x' skipped"));

  // Where the override itself is at fault the message names it, as 'Probe.numbr' or, with an
  // object, 'A/Probe.number'. A value that fits the field but fails validate() is reported like
  // one from the file. An unknown component type is an error, unlike a known type the scene lacks.
  struct Case {
    FieldOverride o;
    const char* message;
  } cases[] = {
      {{"", "Probe", "numbr", "1"},
       "test.json: override 'Probe.numbr': object 'A', component 'Probe', field 'numbr': unknown "
       "field "
       "(did you mean 'number'?)"},
      {{"A", "Probe", "number", "\"x\""},
       "test.json: override 'A/Probe.number': object 'A', component 'Probe', field 'number': "
       "expected an "
       "integer, got \"x\""},
      {{"", "Probe", "number", "-1"},
       "test.json: object 'A', component 'Probe': field 'number': must not be -1"},
      {{"", "Probez", "number", "1"},
       "test.json: override 'Probez.number': no component type 'Probez'"},
  };
  for (const Case& c : cases) {
    // B is mended in each case, so the error can come from c.o alone.
    EXPECT_FALSE(load(scene, &error, {{"B", "Probe", "number", "5"}, c.o}));
    EXPECT_EQ(error, c.message);
  }
}

TEST_F(SceneTest, CommentsAreAllowed) {
  std::string error;
  EXPECT_TRUE(load("{\n  // the board\n  \"objects\": [/* none yet */]\n}", &error)) << error;
}

TEST_F(SceneTest, DeepNestingIsRefused) {
  std::string json = R"({"objects": [)";
  // 100 children go past the limit of 64 but make 202 JSON levels, two for each child and two
  // around them. That is under the 256 at which the parser stops, so it is the limit on children
  // that answers.
  for (int i = 0; i < 100; ++i) json += R"({"name": "n", "children": [)";
  for (int i = 0; i < 100; ++i) json += "]}";
  json += "]}";
  std::string error;
  EXPECT_FALSE(load(json, &error));
  EXPECT_NE(error.find("children nested deeper than 64"), std::string::npos) << error;
  EXPECT_EQ(engine.objects().liveCount(), 0u);
}

// Values nested far deeper than any scene needs, in the file and in an override: refused
// with a message, where quoting them once overflowed the stack.
TEST_F(SceneTest, DeeplyNestedValuesAreRefusedWithAMessage) {
  const std::string deep = std::string(20'000, '[') + "1" + std::string(20'000, ']');
  std::string error;
  EXPECT_FALSE(load(withObject(R"({"type": "Probe", "number": )" + deep + "}"), &error));
  EXPECT_NE(error.find("test.json: line 1, column "), std::string::npos) << error;
  EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << error;

  std::string shallow = withObject(R"({"type": "Probe"})");
  EXPECT_FALSE(load(shallow, &error, {FieldOverride{"Board", "Probe", "number", deep}}));
  EXPECT_NE(error.find("field 'number': the value is nested deeper than 256 levels"),
            std::string::npos)
      << error;
  // The value is over 40,000 characters long, so this shows that the message does not quote it
  // whole.
  EXPECT_LT(error.size(), 300u);
  // Under the limit, the value is read and its mismatch quoted in a few bytes.
  const std::string many = std::string(250, '[') + "1" + std::string(250, ']');
  // 250 levels pass the depth check, as the override's text is parsed by itself and the limit is
  // 256. What is left to fail is the type: a list where an integer belongs.
  EXPECT_FALSE(load(shallow, &error, {FieldOverride{"Board", "Probe", "number", many}}));
  EXPECT_NE(error.find("expected an integer, got [[[[["), std::string::npos) << error;
  EXPECT_EQ(engine.objects().liveCount(), 0u);
}

}  // namespace
}  // namespace gt
