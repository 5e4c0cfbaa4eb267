// The automation protocol driven through string streams on small scenes of its own.
#include <fstream>

#include "driver_support.h"
#include "platform/prefs.h"

namespace gt::testing {
namespace {

// Feeds batches of JSON command lines to the driver through run() and checks the replies by index.
// A non-blank line gets one reply up to "exit", so r[i] answers the i-th such line and adding a
// command shifts the later indices. Order matters within a batch, since its commands share one
// scene, frame counter, preferences, log and list of played clips. Most batches therefore load the
// Lab scene first, change something, step when the change needs a frame, and then read it back.
// The expected numbers come from that scene and its probe components, so they must change together
// with it.
constexpr const char* kLoadLab = R"({"cmd":"load","scene":"Lab"})";

TEST_F(DriverTest, LoadStepAndReadTheScene) {
  auto r = run({
      R"({"cmd":"load","scene":"Lab","seed":7,"prefs":{"Tutorial":1}})",
      R"({"cmd":"step","frames":30})",
      R"({"cmd":"get","component":"DriverProbe","fields":["count","speed","label","target","words","frames"]})",
      R"({"cmd":"get","component":"DriverProbe","object":"Other","fields":["count"]})",
      R"({"cmd":"objects","name":"Sign"})",
      R"({"cmd":"objects","name":"H*"})",
      R"({"cmd":"find","component":"DriverProbe"})",
      R"({"cmd":"platform"})",
      R"({"cmd":"scenes"})",
      R"({"cmd":"prefs"})",
  });
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0], Json::parse(R"({"ok":true,"scene":"Lab","frame":1})"));
  // The load itself runs frame 1, so 30 more frames end at 31. Time is 30 frames of 1/60 s, which
  // is 0.5, so the load frame adds none.
  EXPECT_EQ(r[1], Json::parse(R"({"ok":true,"frame":31,"time":0.5,"scene":"Lab"})"));
  // Without "object" the first carrier of the component answers, here Hub. Its own frame counter
  // also reads 31, so the probe was updated in the load frame too.
  EXPECT_EQ(r[2], Json::parse(R"({"ok":true,"values":{"count":3,"speed":0.25,"label":"Yard",
                                  "target":"Sign","words":["a","b"],"frames":31}})"));
  EXPECT_EQ(r[3]["values"]["count"], 1);

  ASSERT_EQ(r[4]["objects"].size(), 1u);
  EXPECT_EQ(r[4]["objects"][0], Json::parse(R"({"name":"Sign","tag":"Untagged","active":true,
      "activeSelf":true,"position":[-1,-2,-1],"localScale":[2,2,1],"color":[1,1,1,0.5],
      "text":"Hello","fontSize":40})"));
  // A trailing '*' matches a prefix; look fields only where the object has them.
  const Json& h = r[5]["objects"];
  // The listing by name includes inactive objects: Hidden is returned with "active" false.
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0]["name"], "Hub");
  EXPECT_FALSE(h[0].contains("color"));
  EXPECT_FALSE(h[0].contains("text"));
  EXPECT_EQ(h[0]["position"], Json::parse("[1,2,0]"));
  EXPECT_EQ(h[1]["name"], "Hidden");
  EXPECT_EQ(h[1]["active"], false);
  EXPECT_EQ(h[1]["color"], Json::parse("[1,1,1,1]"));

  // One name is given per carrier, so the two objects called Twin both appear. The first entry is
  // the one that commands without "object" use.
  EXPECT_EQ(r[6]["objects"], Json::parse(R"(["Hub","Button","Other","Twin","Twin"])"));
  // The 7 agrees with the objects named in the replies above: Hub, Button, Other, two Twins, Sign
  // and Hidden.
  EXPECT_EQ(r[7], Json::parse(R"({"ok":true,"scene":"Lab","frame":31,"time":0.5,"timeScale":1,
      "tweens":0,"objects":7,"templates":1,"quit":false})"));
  EXPECT_EQ(r[8]["scenes"], Json::parse(R"(["Lab","Yard"])"));
  EXPECT_EQ(r[9]["prefs"], Json::parse(R"({"Tutorial":1})"));
}

// The first "log" empties the lines left by loading, so the second holds what the "Say" call
// wrote, and the third shows that reading a log also clears it.
TEST_F(DriverTest, ChangesCallsAndDiagnostics) {
  auto r = run({
      kLoadLab,
      R"({"cmd":"log"})",
      R"({"cmd":"call","component":"DriverProbe","op":"Say","args":["hi"]})",
      R"({"cmd":"log"})",
      R"({"cmd":"log"})",
      R"({"cmd":"set","component":"DriverProbe","values":{"count":9,"label":"Yard","speed":0.1}})",
      R"({"cmd":"get","component":"DriverProbe","fields":["count","label","speed"]})",
      R"({"cmd":"call","component":"DriverProbe","object":"Hub","op":"Beep"})",
      R"({"cmd":"sounds"})",
      R"({"cmd":"sounds"})",
      R"({"cmd":"setpref","key":"HighScore","value":120})",
      R"({"cmd":"prefs"})",
      R"({"cmd":"call","component":"DriverProbe","op":"Go"})",
      R"({"cmd":"platform"})",
      R"({"cmd":"step"})",
  });
  ASSERT_EQ(r.size(), 15u);
  // Checked for the whole batch because some replies, such as those to "setpref" and "Go", are not
  // looked at again below.
  for (const Json& reply : r) EXPECT_EQ(reply["ok"], true) << reply;
  // back() on an empty JSON array is undefined, so the test has to stop here if no line came.
  ASSERT_FALSE(r[3]["lines"].empty());
  EXPECT_EQ(r[3]["lines"].back(), "probe says hi");
  EXPECT_EQ(r[4]["lines"], Json::array());  // only the lines since the last "log"
  // A float comes back as written, not as 0.10000000149011612.
  EXPECT_EQ(r[6]["values"], Json::parse(R"({"count":9,"label":"Yard","speed":0.1})"));
  EXPECT_EQ(r[8]["clips"], Json::parse(R"(["beep"])"));
  // Reading the clips clears them, just as with the log, so one beep is reported once.
  EXPECT_EQ(r[9]["clips"], Json::array());
  EXPECT_EQ(r[11]["prefs"], Json::parse(R"({"HighScore":120})"));
  // A scene the game asks for loads in the next stepped frame, not before.
  EXPECT_EQ(r[13]["scene"], "Lab");
  EXPECT_EQ(r[14]["scene"], "Yard");
  // Only "load" starts the frame count again. A scene change made by the game keeps counting: 1
  // from the load, then 2 from this step.
  EXPECT_EQ(r[14]["frame"], 2);
}

TEST_F(DriverTest, MovesOfABoardWrittenAsRowsNeedNoScene) {
  auto r = run({
      R"({"cmd":"moves","rows":["AAB","CCA"]})",
      R"({"cmd":"moves","rows":["AAC","DAC"]})",
      R"({"cmd":"moves","rows":["AAC","DAC"],"diagonal":true})",
  });
  ASSERT_EQ(r.size(), 3u);
  // Rows are written from the top and cells are [column, row] counted from the bottom. In "AAB"
  // over "CCA" the A at [2,0] trades places with the B at [2,1], which makes the top row A A A.
  EXPECT_EQ(r[0], Json::parse(R"({"ok":true,"swaps":[[[2,0],[2,1]]]})"));
  // The A that is needed at [2,1] stands at [1,0], one column and one row away. No swap of
  // side-by-side cells brings it there, and two rows are too few for a vertical run.
  EXPECT_EQ(r[1], Json::parse(R"({"ok":true,"swaps":[]})"));
  // With diagonals allowed, that same A trades places with the C at [2,1] and completes the top
  // row.
  EXPECT_EQ(r[2], Json::parse(R"({"ok":true,"swaps":[[[1,0],[2,1]]]})"));
}

TEST_F(DriverTest, InputArrivesInTheNextSteppedFrame) {
  // One input command and the counters it must raise. A press alone raises "downs" and a release
  // alone "ups", while "clicks" needs both, which "tap" delivers within a single frame. Hub's
  // probe counts taps wherever they land, so the tap on Sign is read from Hub as well.
  struct Case {
    const char* command;
    const char* object;  // whose probe is read
    // Paired by index with the expected values, so both lists need the same length.
    std::vector<const char*> fields;
    std::vector<int> expected;  // after the step; all zero before it
  } cases[] = {
      {R"({"cmd":"tap","world":[3,4]})", "Hub", {"taps"}, {1}},
      {R"({"cmd":"tap","screen":[270,480]})", "Hub", {"taps"}, {1}},
      {R"({"cmd":"tap","object":"Sign"})", "Hub", {"taps"}, {1}},
      {R"({"cmd":"tap","ui":"Button"})", "Button", {"downs", "ups", "clicks"}, {1, 1, 1}},
      {R"({"cmd":"press","ui":"Button"})", "Button", {"downs", "ups", "clicks"}, {1, 0, 0}},
      {R"({"cmd":"release","ui":"Button"})", "Button", {"downs", "ups", "clicks"}, {0, 1, 0}},
      {R"({"cmd":"key","key":"Escape"})", "Hub", {"escapes"}, {1}},
      {R"({"cmd":"key","key":"Back"})", "Hub", {"escapes"}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The same query is sent before the step, after it and once more, so any difference between
    // the replies comes from the step.
    Json get = {
        {"cmd", "get"}, {"component", "DriverProbe"}, {"object", c.object}, {"fields", c.fields}};
    // Loading again for each case sets the counters back to zero, so no case sees the input of the
    // one before.
    auto r = run({kLoadLab, c.command, get.dump(), R"({"cmd":"step"})", get.dump(), get.dump()});
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[1], Json::parse(R"({"ok":true})"));
    for (size_t i = 0; i < c.fields.size(); ++i) {
      EXPECT_EQ(r[2]["values"][c.fields[i]], 0) << c.fields[i] << " before the step";
      EXPECT_EQ(r[4]["values"][c.fields[i]], c.expected[i]) << c.fields[i] << " after the step";
    }
    EXPECT_EQ(r[5], r[4]) << "nothing happens between commands";
  }
}

// Sends one tap by coordinates and one by object name, then reads where the probe saw each. The
// second must land on Sign's own position, [-1,-2].
TEST_F(DriverTest, TapsLandAtTheirWorldPoint) {
  const char* get = R"({"cmd":"get","component":"DriverProbe","fields":["tapAt"]})";
  auto r = run({kLoadLab, R"({"cmd":"tap","world":[3,-4]})", R"({"cmd":"step"})", get,
                R"({"cmd":"tap","object":"Sign"})", R"({"cmd":"step"})", get});
  ASSERT_EQ(r.size(), 7u);
  const Json& world = r[3]["values"]["tapAt"];
  // Compared within 0.001, because floating-point coordinates need not come back exactly.
  EXPECT_NEAR(world[0].get<double>(), 3, 1e-3);
  EXPECT_NEAR(world[1].get<double>(), -4, 1e-3);
  const Json& sign = r[6]["values"]["tapAt"];
  EXPECT_NEAR(sign[0].get<double>(), -1, 1e-3);
  EXPECT_NEAR(sign[1].get<double>(), -2, 1e-3);
}

// The count of 20 and the x of -4 identify the Twin that was picked. "get" and "tap" are both
// tried, since each has to turn the name into the same object.
TEST_F(DriverTest, OfTwoObjectsOfOneNameTheActiveOneIsMeant) {
  auto r = run({kLoadLab,
                R"({"cmd":"get","component":"DriverProbe","object":"Twin","fields":["count"]})",
                R"({"cmd":"tap","object":"Twin"})", R"({"cmd":"step"})",
                R"({"cmd":"get","component":"DriverProbe","object":"Hub","fields":["tapAt"]})"});
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1]["values"]["count"], 20);
  // The tap is read from Hub, whose probe records the point, and not from Twin itself.
  EXPECT_NEAR(r[4]["values"]["tapAt"][0].get<double>(), -4, 1e-3);
}

// "countAtLoad" keeps the value the probe saw while loading, so it shows whether an override was
// in place by then; reading "count" afterwards could not tell. A key with an object name before
// the slash reaches that object, and one without reaches the first carrier.
TEST_F(DriverTest, OverridesAndSeedApplyBeforeTheLoadStep) {
  const char* get = R"({"cmd":"get","component":"DriverProbe","fields":["countAtLoad","roll"]})";
  const char* getOther =
      R"({"cmd":"get","component":"DriverProbe","object":"Other","fields":["countAtLoad"]})";
  auto r = run({
      R"({"cmd":"load","scene":"Lab","seed":7,"set":{"DriverProbe.count":5,"Other/DriverProbe.count":8}})",
      get,
      getOther,
      R"({"cmd":"load","scene":"Lab","seed":7})",
      get,
      getOther,
      R"({"cmd":"load","scene":"Lab","seed":8})",
      get,
  });
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[1]["values"]["countAtLoad"], 5);  // the first carrier
  EXPECT_EQ(r[2]["values"]["countAtLoad"], 8);  // the named object's
  // Each load starts from the scene file again, with a generator seeded afresh.
  EXPECT_EQ(r[4]["values"]["countAtLoad"], 3);
  EXPECT_EQ(r[5]["values"]["countAtLoad"], 1);
  // The first load had overrides and the second had none, so equal rolls also show that overrides
  // do not disturb the random sequence.
  EXPECT_EQ(r[4]["values"]["roll"], r[1]["values"]["roll"]);
  EXPECT_NE(r[7]["values"]["roll"], r[1]["values"]["roll"]);
}

TEST_F(DriverTest, PrefsPathReadsTheFileAndWritesThrough) {
  const auto file = root / "records.json";
  {
    // The inner block destroys this store before the driver opens the same file, so two stores
    // never hold it at once.
    Prefs before(file, nullptr);
    before.setInt("HighScore", 300);
    before.setInt("Tutorial", 0);
  }
  Json load = {{"cmd", "load"},
               {"scene", "Lab"},
               {"prefs_path", file.string()},
               {"prefs", {{"Tutorial", 1}}}};
  auto r =
      run({load.dump(), R"({"cmd":"prefs"})", R"({"cmd":"setpref","key":"HighLevel","value":4})"});
  ASSERT_EQ(r.size(), 3u);
  // The load's "prefs" are laid over the file: Tutorial changes from 0 to 1, while HighScore,
  // which the load does not mention, stays 300.
  EXPECT_EQ(r[1]["prefs"], Json::parse(R"({"HighScore":300,"Tutorial":1})"));
  EXPECT_EQ(r[2]["ok"], true);
  // A fresh store has only the file to read from, so these values must have reached the disk, the
  // Tutorial override included.
  Prefs after(file, nullptr);
  EXPECT_EQ(after.getInt("HighScore"), 300);
  EXPECT_EQ(after.getInt("Tutorial"), 1);
  EXPECT_EQ(after.getInt("HighLevel"), 4);
}

// A change kept in memory but not written is answered with the write's error.
TEST_F(DriverTest, SetprefAnswersTheErrorWhenTheWriteFails) {
  // Makes "records" a regular file, so a path that runs through it as a folder cannot be opened or
  // created.
  write("records", "a file where a folder should be");
  const auto file = root / "records" / "prefs.json";
  Json load = {{"cmd", "load"}, {"scene", "Lab"}, {"prefs_path", file.string()}};
  auto r =
      run({load.dump(), R"({"cmd":"setpref","key":"HighLevel","value":4})", R"({"cmd":"prefs"})"});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0]["ok"], true) << "the scene plays on with records in memory";
  EXPECT_EQ(r[1]["ok"], false);
  // The whole message is compared, with the system's own text for the error in brackets, so it
  // depends on the platform's wording.
  EXPECT_EQ(r[1]["error"], "setpref: cannot write " + file.string() + " (Not a directory)");
  EXPECT_EQ(r[2]["prefs"], Json::parse(R"({"HighLevel":4})"));
}

// Many records come back whole (the reply is built in one pass), and a 10 MB command name
// is quoted in a few bytes, not echoed.
TEST_F(DriverTest, LargeRepliesAndNamesStaySmallAndWhole) {
  std::vector<std::string> lines;
  // Each key carries its own value, as in "k17" with 17, so a mixed-up or lost record can be
  // recognised in the reply.
  for (int i = 0; i < 3000; ++i)
    lines.push_back(R"({"cmd":"setpref","key":"k)" + std::to_string(i) + R"(","value":)" +
                    std::to_string(i) + "}");
  lines.push_back(R"({"cmd":"prefs"})");
  lines.push_back(R"({"cmd":")" + std::string(10'000'000, 'x') + R"("})");
  auto r = run(lines);
  ASSERT_EQ(r.size(), lines.size());
  // The setprefs take replies 0 to 2999, which puts "prefs" at 3000. No scene is loaded in this
  // batch, so preferences work without one.
  const Json& prefs = r[3000]["prefs"];
  ASSERT_EQ(prefs.size(), 3000u);
  for (auto& [key, value] : prefs.items()) EXPECT_EQ("k" + std::to_string(value.get<int>()), key);
  const std::string error = r.back()["error"];
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the text.
  EXPECT_EQ(error.rfind("unknown command \"xxxx", 0), 0u) << error.substr(0, 80);
  EXPECT_LT(error.size(), 400u);
}

TEST_F(DriverTest, BadCommandsGetOneClearErrorEach) {
  // A faulty line and the complaint it must draw. For the cut-off first line the column is 15, one
  // past its 14 characters. The large integers guard against silent narrowing: 4294967296 cut to
  // 32 bits would become 0, and 18446744073709551615 would become -1.
  struct Case {
    const char* line;
    const char* error;  // a part of the message
  } cases[] = {
      {R"({"cmd":"step",)", "bad JSON: parse error at line 1, column 15"},
      {R"([1,2])", "a command must be a JSON object"},
      {R"({"frames":3})", "missing \"cmd\""},
      {R"({"cmd":42})", "\"cmd\" must be a string, got 42"},
      {R"({"cmd":"jump"})", "unknown command \"jump\""},
      {R"({"cmd":"step","frames":-1})",
       "step: \"frames\" must be an integer from 0 to 1000000, got -1"},
      {R"({"cmd":"step","frames":"30"})", "step: \"frames\" must be an integer"},
      {R"({"cmd":"step","frame":30})", "step: unknown argument \"frame\""},
      {R"({"cmd":"load"})", "load: missing \"scene\""},
      {R"({"cmd":"load","scene":"Nowhere"})", "scene \"Nowhere\" is not in the scene registry"},
      {R"({"cmd":"load","scene":"Lab","prefs":{"A":1.5}})",
       "load: \"prefs\" value of \"A\" must be a 32-bit integer"},
      {R"({"cmd":"load","scene":"Lab","prefs":{"A":18446744073709551615}})",
       "\"A\" must be a 32-bit integer"},
      {R"({"cmd":"load","scene":"Lab","set":{"count":1}})",
       "\"set\" key \"count\" must be \"Component.field\""},
      {R"({"cmd":"load","scene":"Lab","set":{"DriverProbe.nope":1}})", "nope"},
      {R"({"cmd":"tap"})", "tap: give exactly one of"},
      {R"({"cmd":"tap","world":[1]})",
       "tap: \"world\" must be an array of 2 or 3 numbers, got [1]"},
      {R"({"cmd":"tap","screen":[10,1e300]})",
       "tap: \"screen\" must be a point with coordinates within"},
      {R"({"cmd":"tap","object":"Ghost"})", "tap: no object named \"Ghost\" in scene \"Lab\""},
      {R"({"cmd":"press","ui":7})", "press: \"ui\" must be a string, got 7"},
      {R"({"cmd":"key","key":"Tab"})", "key: unknown key \"Tab\""},
      {R"({"cmd":"grid"})", "grid: scene \"Lab\" has no Main"},
      {R"({"cmd":"place","cell":[0,0],"template":"Gem"})", "place: scene \"Lab\" has no Main"},
      {R"({"cmd":"moves"})", "moves: scene \"Lab\" has no Main"},
      {R"({"cmd":"moves","rows":["AB","A"]})", "moves: \"rows\" [\"AB\",\"A\"] is no board"},
      {R"({"cmd":"moves","rows":["A?"]})", "is no board"},
      {R"({"cmd":"moves","rows":["AAB"],"diagonal":1})", "\"diagonal\" must be true or false"},
      {R"({"cmd":"moves","diagonal":true})", "\"diagonal\" goes with \"rows\""},
      {R"({"cmd":"get","component":"Nope"})", "get: unknown component type \"Nope\""},
      {R"({"cmd":"get","component":"DriverProbe","fields":["nope"]})",
       "get: DriverProbe has no field \"nope\""},
      {R"({"cmd":"get","component":"DriverProbe","object":"Sign"})",
       "get: object \"Sign\" has no DriverProbe"},
      {R"({"cmd":"get","component":"UIText"})", "get: no object of scene \"Lab\" has a UIText"},
      {R"({"cmd":"set","component":"DriverProbe","values":{"count":"many"}})",
       "set: DriverProbe.count: "},
      {R"({"cmd":"call","component":"DriverProbe","op":"Fly"})",
       "call: DriverProbe has no operation \"Fly\" (it has Say, Beep, Go)"},
      {R"({"cmd":"call","component":"DriverProbe","op":"Say"})",
       "call: DriverProbe.Say takes 1 text argument(s), got 0"},
      {R"({"cmd":"call","component":"DriverProbe","op":"Beep","args":[1]})",
       "call: \"args\" must be an array of strings"},
      {R"({"cmd":"setpref","key":"A","value":4294967296})",
       "setpref: \"value\" must be an integer"},
      {R"({"cmd":"objects"})", "objects: missing \"name\""},
      {R"({"cmd":"screenshot","path":""})", "screenshot: \"path\" must not be empty"},
  };
  // Lab is loaded first because many of the messages name the current scene. It also moves the
  // reply to case i to index i + 1.
  std::vector<std::string> lines = {kLoadLab};
  for (const Case& c : cases) lines.push_back(c.line);
  lines.push_back("");  // blank lines are no commands
  lines.push_back(R"({"cmd":"platform"})");
  auto r = run(lines);
  // The two extra replies belong to the first load and the closing "platform"; the blank line adds
  // none.
  ASSERT_EQ(r.size(), std::size(cases) + 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Json& reply = r[i + 1];
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(reply["ok"], false);
    // Reading a non-string as a string throws, so the type is settled first.
    ASSERT_TRUE(reply["error"].is_string());
    EXPECT_NE(reply["error"].get<std::string>().find(cases[i].error), std::string::npos)
        << reply["error"];
  }
  // Nothing broke: the scene loaded first is still there, untouched by the failed loads.
  EXPECT_EQ(r.back()["scene"], "Lab");
  // Still the frame of the first load, so none of the refused "step" commands ran even one frame.
  EXPECT_EQ(r.back()["frame"], 1);
}

// Reading the log before the bad load empties it, so the last line found afterwards comes from the
// failure. That line must equal the error in the reply.
TEST_F(DriverTest, FailedLoadKeepsTheSceneAndItsLogLines) {
  auto r = run({kLoadLab, R"({"cmd":"log"})",
                R"({"cmd":"load","scene":"Lab","set":{"Hub/DriverProbe.count":"x"}})",
                R"({"cmd":"log"})",
                R"({"cmd":"get","component":"DriverProbe","fields":["count","frames"]})"});
  ASSERT_EQ(r.size(), 5u);
  ASSERT_EQ(r[2]["ok"], false);
  const std::string error = r[2]["error"];
  EXPECT_NE(error.find("count"), std::string::npos) << error;
  ASSERT_FALSE(r[3]["lines"].empty());
  EXPECT_EQ(r[3]["lines"].back(), error);
  // The values from the scene file and a single counted frame show that the probe is the old one,
  // neither rebuilt nor stepped.
  EXPECT_EQ(r[4]["values"], Json::parse(R"({"count":3,"frames":1})"));
}

TEST_F(DriverTest, EndsAtEndOfInputOrOnExit) {
  // Starts at a value the driver should not return, so the 0 checked below has to come from run().
  int rc = -1;
  auto r = run({kLoadLab, R"({"cmd":"exit"})", R"({"cmd":"step"})"}, &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(r.size(), 2u);  // nothing after "exit" is read
  EXPECT_EQ(r[1], Json::parse(R"({"ok":true})"));
  // Input with no lines at all is a normal end too: exit code 0 and no replies.
  r = run({}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(r.empty());
}

TEST_F(DriverTest, ScreenshotWritesAPng) {
  const auto png = root / "shot.png";
  Json shot = {{"cmd", "screenshot"}, {"path", png.string()}};
  auto r = run({kLoadLab, shot.dump()});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1], Json::parse(R"({"ok":true})"));
  // Binary mode keeps the line-ending bytes of the PNG signature from being translated on
  // platforms that do so.
  std::ifstream in(png, std::ios::binary);
  // Sized in advance because read() fills existing characters. If the file is absent they stay
  // zero and the comparison fails.
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

}  // namespace
}  // namespace gt::testing
