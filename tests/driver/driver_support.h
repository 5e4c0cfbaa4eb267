// Helpers of the driver tests: a probe component, scene files on disk, and a session runner.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/registry.h"
#include "driver/driver.h"
#include "platform/engine.h"

namespace gt::testing {

using Json = nlohmann::json;

/// Notes what reaches it: input of each frame, UI events, its load step; and offers
/// operations for "call".
class DriverProbe : public Component {
 public:
  int32_t count = 0;
  float speed = 0;
  std::string label;
  Obj target;
  std::vector<std::string> words;
  ClipRef clip = nullptr;
  // Run-time notes.
  int32_t countAtLoad = -1;
  int32_t roll = -1;
  int32_t frames = 0;
  int32_t taps = 0;
  Vec2 tapAt;
  int32_t escapes = 0;
  int32_t downs = 0, ups = 0, clicks = 0;

  static void describe(TypeBuilder<DriverProbe>& t) {
    t.field("count", &DriverProbe::count)
        .field("speed", &DriverProbe::speed)
        .field("label", &DriverProbe::label)
        .object("target", &DriverProbe::target)
        .field("words", &DriverProbe::words)
        .field("clip", &DriverProbe::clip)
        .field("countAtLoad", &DriverProbe::countAtLoad)
        .field("roll", &DriverProbe::roll)
        .field("frames", &DriverProbe::frames)
        .field("taps", &DriverProbe::taps)
        .field("tapAt", &DriverProbe::tapAt)
        .field("escapes", &DriverProbe::escapes)
        .field("downs", &DriverProbe::downs)
        .field("ups", &DriverProbe::ups)
        .field("clicks", &DriverProbe::clicks)
        .op("Say", &DriverProbe::Say)
        .op("Beep", &DriverProbe::Beep)
        .op("Go", &DriverProbe::Go);
  }
  void onLoad() override {
    countAtLoad = count;
    roll = engine().random().range(0, 1'000'000'000);
  }
  void onUpdate() override {
    ++frames;
    const Input& in = engine().input();
    if (in.buttonDown("Fire1") && in.pointerButtonDown(0)) {
      ++taps;
      tapAt = engine().camera().screenToWorld(in.pointerPosition()).xy();
    }
    if (in.keyDown(Key::Escape)) ++escapes;
  }
  void onPointerDown() override { ++downs; }
  void onPointerUp() override { ++ups; }
  void onClick() override { ++clicks; }
  void Say(const std::string& s) {
    label = s;
    engine().log().write("probe says " + s);
  }
  void Beep() {
    if (auto* s = gameObject().get<SoundSource>()) s->playOneShot(clip);
  }
  void Go() { engine().requestScene(label); }
};

/// A scene with probes, a world text, a UI button, inactive objects and two of one name.
inline const char* kLabScene = R"({
  "camera": {"position": [0, 0, -10], "size": 5},
  "templates": [
    {"name": "Gem", "tag": "Gem", "components": [{"type": "SpriteRenderer", "color": [1, 0, 0, 1]}]}
  ],
  "objects": [
    {"name": "Hub", "position": [1, 2, 0], "components": [
      {"type": "DriverProbe", "count": 3, "speed": 0.25, "label": "Yard", "words": ["a", "b"],
       "clip": "sounds/beep.wav", "target": "Sign"},
      {"type": "SoundSource"}]},
    {"name": "Sign", "position": [-1, -2, -1], "scale": [2, 2, 1], "components": [
      {"type": "TextMesh", "text": "Hello", "fontSize": 40, "color": [1, 1, 1, 0.5]}]},
    {"name": "Button", "components": [
      {"type": "UIButton", "rect": [10, 10, 100, 40]}, {"type": "DriverProbe"}]},
    {"name": "Hidden", "active": false, "components": [{"type": "SpriteRenderer"}]},
    {"name": "Other", "components": [{"type": "DriverProbe", "count": 1}]},
    {"name": "Twin", "active": false, "position": [4, 4, 0], "components": [{"type": "DriverProbe", "count": 10}]},
    {"name": "Twin", "position": [-4, 4, 0], "components": [{"type": "DriverProbe", "count": 20}]}
  ]
})";

inline const char* kYardScene = R"({"objects": [{"name": "Fence"}]})";

/// A folder of assets for one test, with the two scenes above and a sound file.
class DriverTest : public ::testing::Test {
 protected:
  std::filesystem::path root;    // this test's own folder
  std::filesystem::path assets;  // what the driver loads from: `root` unless a test says otherwise

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("gemtap-driver-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "sounds");
    write("scenes/Lab.json", kLabScene);
    write("scenes/Yard.json", kYardScene);
    write("sounds/beep.wav", "RIFF");
    assets = root;
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void write(const std::string& relative, const std::string& text) {
    std::ofstream(root / relative, std::ios::binary) << text;
  }

  DriverOptions options() {
    DriverOptions o;
    o.assets = assets;
    o.echoLog = false;
    o.host = gameDriverHost();
    o.host.setup = [](Engine& e) {
      registerGameComponents(e);
      e.components().add<DriverProbe>("DriverProbe");
    };
    return o;
  }

  /// Runs a whole driver session on these lines and returns its replies, one per line
  /// that holds a command. Fails the test when a reply is not one JSON object a line.
  std::vector<Json> run(const std::vector<std::string>& lines, int* exitCode = nullptr) {
    std::string input;
    for (const auto& l : lines) input += l + "\n";
    std::istringstream in(input);
    std::ostringstream out;
    int rc = runDriver(in, out, options());
    if (exitCode) *exitCode = rc;
    std::vector<Json> replies;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
      Json j = Json::parse(line, nullptr, false);
      EXPECT_TRUE(j.is_object()) << "not a JSON object: " << line;
      replies.push_back(j);
    }
    return replies;
  }
};

}  // namespace gt::testing
