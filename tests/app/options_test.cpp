// The command line: every option read into its setting, and bad ones refused with a reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"

namespace gt {
namespace {

// Runs parseOptions over tables of command lines, with no process or window involved. Accepted
// lines are checked by a predicate over the resulting AppOptions, refused ones by a piece of the
// error text. Between them the tables fix the defaults, both spellings of a value (a separate
// argument or after an equals sign), the numeric limits and the rules that tie one option to
// another. A last test keeps the usage text in step with the options.
struct Good {
  std::vector<std::string> args;
  std::function<bool(const AppOptions&)> check;
  const char* what;
};

// The arguments are given without the program name, so the first row's empty list means a bare
// start and checks the defaults.
TEST(Options, EachOptionSetsItsSetting) {
  // The seed row uses 2^64 - 1, which a parser going through a signed or floating type would
  // spoil. The screenshot rows trace how the frame is chosen: an explicit number wins, otherwise
  // the last frame if --frames is given, otherwise 60. A headless run with only --screenshot-frame
  // 5 also ends at frame 5, so it needs no --frames.
  const Good cases[] = {
      {{},
       [](auto& o) {
         // seed is tested for being absent rather than zero, since zero could be asked for.
         return o.scene.empty() && !o.seed && !o.headless && o.frames == 0 && !o.help;
       },
       "defaults"},
      {{"--help"}, [](auto& o) { return o.help; }, "--help"},
      {{"-h"}, [](auto& o) { return o.help; }, "-h"},
      {{"--scene", "Game"}, [](auto& o) { return o.scene == "Game"; }, "--scene NAME"},
      {{"--scene=Game"}, [](auto& o) { return o.scene == "Game"; }, "--scene=NAME"},
      {{"--seed", "18446744073709551615"},
       [](auto& o) { return o.seed && *o.seed == UINT64_MAX; },
       "largest seed"},
      {{"--prefs", "/tmp/x.json"}, [](auto& o) { return o.prefs == "/tmp/x.json"; }, "--prefs"},
      {{"--size", "720x1280"},
       [](auto& o) { return o.window.width == 720 && o.window.height == 1280; },
       "--size"},
      {{"--fullscreen", "--mute"}, [](auto& o) { return o.window.fullscreen && o.mute; }, "flags"},
      {{"--verbose"}, [](auto& o) { return o.verbose; }, "--verbose"},
      {{"-v"}, [](auto& o) { return o.verbose; }, "-v"},
      {{"--mute"},
       [](auto& o) { return o.window.renderer == RendererChoice::Software; },
       "software unless asked"},
      {{"--renderer", "auto"},
       [](auto& o) { return o.window.renderer == RendererChoice::Auto; },
       "auto"},
      {{"--renderer=accelerated"},
       [](auto& o) { return o.window.renderer == RendererChoice::Accelerated; },
       "accelerated"},
      {{"--headless", "--frames", "30"},
       [](auto& o) { return o.headless && o.frames == 30; },
       "headless"},
      {{"--screenshot", "a.png"},
       [](auto& o) { return o.screenshot == "a.png" && o.screenshotFrame == 60; },
       "a screenshot without a frame count is taken at frame 60"},
      {{"--frames", "10", "--screenshot", "a.png"},
       [](auto& o) { return o.screenshotFrame == 10; },
       "a screenshot defaults to the last frame"},
      {{"--headless", "--screenshot", "a.png", "--screenshot-frame", "5"},
       [](auto& o) { return o.frames == 5 && o.screenshotFrame == 5; },
       "a headless screenshot sets the frame count"},
      {{"--driver", "--assets", "/a"},
       [](auto& o) { return o.driver && o.assets == "/a"; },
       "driver"},
      {{"--set", "Main._timerCoef=2", "--set=Board/Main._scoreIncrement=10"},
       [](auto& o) {
         // The size is checked first so that the indexing after it is valid. Main._timerCoef=2 has
         // no slash, so its object stays empty; Board/Main._scoreIncrement=10 splits at the slash,
         // the dot and the equals sign. Order on the command line is kept.
         return o.overrides.size() == 2 && o.overrides[0].object.empty() &&
                o.overrides[0].component == "Main" && o.overrides[0].field == "_timerCoef" &&
                o.overrides[0].json == "2" && o.overrides[1].object == "Board" &&
                o.overrides[1].component == "Main" && o.overrides[1].json == "10";
       },
       "repeated --set"},
      {{"--set", "TimeBar/TimeFill/SpriteRenderer.size=[2,2]"},
       [](auto& o) {
         // The last slash divides object from component, so TimeBar/TimeFill stays whole as the
         // object path. The value is kept as JSON text and not yet interpreted.
         return o.overrides.size() == 1 && o.overrides[0].object == "TimeBar/TimeFill" &&
                o.overrides[0].component == "SpriteRenderer" && o.overrides[0].field == "size" &&
                o.overrides[0].json == "[2,2]";
       },
       "--set on an object path"},
  };
  for (const Good& c : cases) {
    ParsedOptions p = parseOptions(c.args);
    EXPECT_EQ(p.error, "") << c.what;
    // Runs even when the error check above has failed, so both the message and the setting show up
    // in one run.
    EXPECT_TRUE(c.check(p.options)) << c.what;
  }
}

TEST(Options, BadOnesAreRefusedNamingTheOption) {
  struct Bad {
    std::vector<std::string> args;
    // Only a part of the message, matched anywhere in it, so the rest of the wording can change
    // without breaking the case.
    const char* says;
  };
  // The count limit is tried from both sides of plausibility: 2147483648 is just one more than the
  // largest 32-bit signed value, and 999999999999 is far beyond it. Other rows are valid word by
  // word but not together, such as --headless without --frames, or screenshot frame 4 in a run of
  // 3.
  const Bad cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"game"}, "unknown option 'game'"},
      {{"--scene"}, "--scene needs a value"},
      {{"--seed", "-1"}, "--seed: expected a whole number"},
      {{"--seed", "12abc"}, "--seed: expected a whole number"},
      {{"--frames", "0"}, "--frames: expected a count of at least 1"},
      {{"--frames", "ten"}, "--frames: expected a count"},
      {{"--frames", "999999999999"}, "--frames: 999999999999 is too many (at most 2147483647)"},
      {{"--screenshot-frame", "2147483648"}, "--screenshot-frame: 2147483648 is too many"},
      {{"--screenshot", ""}, "--screenshot: expected a file path, got ''"},
      {{"--prefs="}, "--prefs: expected a file path, got ''"},
      {{"--size", "540"}, "--size: expected WIDTHxHEIGHT"},
      {{"--size", "0x960"}, "--size: expected WIDTHxHEIGHT"},
      {{"--size", "99999x960"}, "--size: expected WIDTHxHEIGHT"},
      {{"--renderer", "vulkan"}, "--renderer: expected auto, software or accelerated"},
      {{"--mute=yes"}, "--mute takes no value"},
      {{"--headless"}, "--headless needs --frames"},
      {{"--screenshot-frame", "3"}, "--screenshot-frame needs --screenshot"},
      {{"--frames", "3", "--screenshot", "a.png", "--screenshot-frame", "4"},
       "is after the last frame"},
      {{"--set", "Main._timerCoef"}, "--set: expected Component.field=JSON"},
      {{"--set", "Main=2"}, "--set: expected Component.field=JSON"},
      {{"--set", "Main.=2"}, "--set: expected Component.field=JSON"},
      {{"--set", "Main.x="}, "--set: expected Component.field=JSON"},
      {{"--set", "/Main.x=1"}, "--set: missing the component or object name"},
      {{"--set", "Board/.x=1"}, "--set: missing the component or object name"},
  };
  for (const Bad& c : cases) {
    ParsedOptions p = parseOptions(c.args);
    // The failure text prints the first argument, so each row needs at least one.
    EXPECT_NE(p.error.find(c.says), std::string::npos)
        << "args[0]=" << c.args[0] << " error: " << p.error;
  }
}

// An option added to the parser should be added to this list too; the short forms -h and -v are
// not asked for.
TEST(Options, UsageListsEveryOption) {
  const std::string text = usage();
  for (const char* o :
       {"--scene", "--seed", "--prefs", "--size", "--fullscreen", "--mute", "--renderer",
        "--headless", "--frames", "--screenshot", "--screenshot-frame", "--set", "--driver",
        "--assets", "--verbose", "--help"})
    EXPECT_NE(text.find(o), std::string::npos) << o;
}

}  // namespace
}  // namespace gt
