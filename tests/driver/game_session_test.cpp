// A driver session on the real "Game" scene: a move played on a board laid out by "place",
// the pause menu, quitting, and the records written through the preferences file.
#include "driver_support.h"
#include "platform/prefs.h"

namespace gt::testing {
namespace {

class GameSession : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    assets = std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets";
  }
  std::string prefsFile() const { return (root / "records.json").string(); }
};

// Rows from the top (row 8) down to row 0; no three in a line. Swapping cells [2,1] (R)
// and [2,0] (P) makes the run R R R at the left of row 0 and nothing else.
const char* kLayout[] = {
    "OYGBYRB", "PGOYGBY", "GBYRBPR", "OYGBYRB", "YRBPROP",
    "GBYRBPR", "BPROPGO", "YRRPROP", "RRPGOYG",
};

std::string gemName(char c) {
  switch (c) {
    case 'R':
      return "GemRed";
    case 'O':
      return "GemOrange";
    case 'Y':
      return "GemYellow";
    case 'G':
      return "GemGreen";
    case 'B':
      return "GemBlue";
    default:
      return "GemPurple";
  }
}

std::vector<std::string> placeLayout() {
  std::vector<std::string> lines;
  for (int row = 0; row < 9; ++row)
    for (int column = 0; column < 7; ++column)
      lines.push_back(Json({{"cmd", "place"},
                            {"cell", {column, row}},
                            {"template", gemName(kLayout[8 - row][column])}})
                          .dump());
  return lines;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const char* kMainState =
    R"({"cmd":"get","component":"Main","fields":["_scoreTotal","isPaused","isCountingDown","isEnded"]})";

TEST_F(GameSession, PlaysAMoveOnABoardLaidOutByPlace) {
  Json load = {{"cmd", "load"},
               {"scene", "Game"},
               {"seed", 7},
               {"prefs", {{"Tutorial", 1}}},
               {"set", {{"Main._timerCoef", 0.05}, {"Board/Main._scoreIncrement", 7}}}};
  std::vector<std::string> start = {
      load.dump(), R"({"cmd":"get","component":"Main","fields":["_timerCoef","_scoreIncrement"]})",
      R"({"cmd":"step","frames":300})", kMainState};
  std::vector<std::string> move = {
      R"({"cmd":"step"})",
      R"({"cmd":"grid"})",
      kMainState,
      R"({"cmd":"sounds"})",
      R"({"cmd":"tap","world":[2,1]})",
      R"({"cmd":"step"})",
      R"({"cmd":"get","component":"Main","fields":["_FirstObject","_SecondObject"]})",
      R"({"cmd":"tap","world":[2,0]})",
      R"({"cmd":"step"})",
      R"({"cmd":"grid"})",
      R"({"cmd":"step","frames":90})",
      kMainState,
      R"({"cmd":"sounds"})",
  };
  auto r = run(start + placeLayout() + std::vector<std::string>{R"({"cmd":"moves"})"} + move);
  ASSERT_EQ(r.size(), 4u + 63u + 1u + move.size());
  for (const Json& reply : r) ASSERT_EQ(reply["ok"], true) << reply;

  EXPECT_EQ(r[0], Json::parse(R"({"ok":true,"scene":"Game","frame":1})"));
  EXPECT_EQ(r[1]["values"], Json::parse(R"({"_timerCoef":0.05,"_scoreIncrement":7})"));
  EXPECT_EQ(r[3]["values"]["isCountingDown"], false) << "the countdown is over after 5 s";
  EXPECT_EQ(r[3]["values"]["isPaused"], false);
  EXPECT_EQ(r[4], Json::parse(R"j({"ok":true,"name":"GemRed(Clone)"})j"));  // cell [0,0]

  // The six swaps of the layout that make a run, the one played among them.
  EXPECT_EQ(r[4 + 63]["swaps"], Json::parse(R"([[[0,0],[0,1]], [[1,0],[2,0]], [[1,2],[2,2]],
                                                  [[2,0],[2,1]], [[2,3],[3,3]], [[3,1],[4,1]]])"));

  const size_t m = 4 + 63 + 1;  // first reply of the move
  const Json& grid = r[m + 1];
  ASSERT_EQ(grid["width"], 7);
  ASSERT_EQ(grid["height"], 9);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 9; ++y) {
      const Json& cell = grid["cells"][x][y];
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(cell["name"], gemName(kLayout[8 - y][x]) + "(Clone)");
      EXPECT_EQ(cell["moving"], false);
      EXPECT_EQ(cell["position"], Json::array({x, y, -1}));
    }
  const int before = r[m + 2]["values"]["_scoreTotal"];

  EXPECT_EQ(r[m + 6]["values"]["_FirstObject"], "GemRed(Clone)");
  EXPECT_TRUE(r[m + 6]["values"]["_SecondObject"].is_null());
  // The swap: the two cells changed places in the grid at once and move for 0.2 s.
  const Json& swapped = r[m + 9]["cells"][2];
  EXPECT_EQ(swapped[0]["name"], "GemRed(Clone)");
  EXPECT_EQ(swapped[1]["name"], "GemPurple(Clone)");
  EXPECT_EQ(swapped[0]["moving"], true);
  EXPECT_EQ(swapped[1]["moving"], true);
  // The run of three was cleared and scored (a refill may have cascaded into more).
  const int after = r[m + 11]["values"]["_scoreTotal"];
  EXPECT_GE(after - before, 3 * 7);
  EXPECT_EQ((after - before) % 7, 0);
  const Json& clips = r[m + 12]["clips"];
  EXPECT_NE(std::find(clips.begin(), clips.end(), "match"), clips.end()) << clips;
}

// The same move played with the keys of the desktop: the cursor shows at the middle of the
// board with the first key, the arrows bring it to each gem, Space and Enter tap them.
TEST_F(GameSession, TheKeysPlayAMoveAndPause) {
  Json load = {{"cmd", "load"},
               {"scene", "Game"},
               {"seed", 7},
               {"prefs", {{"Tutorial", 1}}},
               {"set", {{"Board/Main._scoreIncrement", 7}}}};
  std::vector<std::string> keys;
  // A key goes down in the frame stepped after it; ask() gives the index of its reply.
  auto press = [&](const char* k) {
    keys.push_back(Json({{"cmd", "key"}, {"key", k}}).dump());
    keys.push_back(R"({"cmd":"step"})");
  };
  auto ask = [&](const std::string& line) {
    keys.push_back(line);
    return keys.size() - 1;
  };
  const std::string cursor = R"j({"cmd":"objects","name":"KeyCursor(Clone)"})j";
  const size_t noCursor = ask(cursor);
  press("Right");
  const size_t shown = ask(cursor);
  for (const char* k : {"Left", "Down", "Down", "Down"}) press(k);
  const size_t onRed = ask(cursor);
  press("Space");
  const size_t chosen = ask(R"({"cmd":"get","component":"Main","fields":["_FirstObject"]})");
  press("Down");
  press("Enter");
  const size_t grid = ask(R"({"cmd":"grid"})");
  ask(R"({"cmd":"step","frames":90})");
  const size_t scored = ask(kMainState);
  press("P");
  const size_t paused = ask(kMainState);

  auto r = run(std::vector<std::string>{load.dump(), R"({"cmd":"step","frames":300})", kMainState} +
               placeLayout() + std::vector<std::string>{R"({"cmd":"step"})"} + keys);
  const size_t k = 3 + 63 + 1;  // first reply of the keys
  ASSERT_EQ(r.size(), k + keys.size());
  for (const Json& reply : r) ASSERT_EQ(reply["ok"], true) << reply;
  const int before = r[2]["values"]["_scoreTotal"];

  EXPECT_TRUE(r[k + noCursor]["objects"].empty()) << "no cursor before a key";
  ASSERT_EQ(r[k + shown]["objects"].size(), 1u);
  EXPECT_EQ(r[k + shown]["objects"][0]["position"], Json::parse("[3,4,-1.5]"));
  ASSERT_EQ(r[k + onRed]["objects"].size(), 1u);
  EXPECT_EQ(r[k + onRed]["objects"][0]["position"], Json::parse("[2,1,-1.5]"));
  EXPECT_EQ(r[k + chosen]["values"]["_FirstObject"], "GemRed(Clone)");
  const Json& swapped = r[k + grid]["cells"][2];
  EXPECT_EQ(swapped[0]["name"], "GemRed(Clone)") << "Enter swapped [2,1] and [2,0]";
  EXPECT_EQ(swapped[1]["name"], "GemPurple(Clone)");
  const int after = r[k + scored]["values"]["_scoreTotal"];
  EXPECT_GE(after - before, 3 * 7) << "the run was scored";
  EXPECT_EQ(r[k + paused]["values"]["isPaused"], true) << "P pauses";
}

TEST_F(GameSession, PauseTimeUpRecordsAndTheMenuOnTheSameStore) {
  {
    Prefs earlier(prefsFile(), nullptr);
    earlier.setInt("HighScore", 100);
  }
  Json load = {{"cmd", "load"},
               {"scene", "Game"},
               {"seed", 7},
               {"prefs_path", prefsFile()},
               {"prefs", {{"Tutorial", 1}}}};
  const char* timing = R"({"cmd":"get","component":"Main","fields":["isPaused","timing"]})";
  Json shot = {{"cmd", "screenshot"}, {"path", (root / "board.png").string()}};
  auto r = run({
      load.dump(),  // 0
      R"({"cmd":"step","frames":300})",
      R"({"cmd":"tap","object":"PauseButton"})",
      R"({"cmd":"step","frames":60})",
      timing,  // 4
      R"({"cmd":"platform"})",
      R"({"cmd":"step","frames":60})",
      timing,  // 7
      R"({"cmd":"tap","object":"PlayButton"})",
      R"({"cmd":"step","frames":60})",
      timing,  // 10
      R"({"cmd":"platform"})",
      shot.dump(),
      R"({"cmd":"set","component":"Main","values":{"timing":3.59,"_scoreTotal":250}})",
      R"({"cmd":"step","frames":600})",
      kMainState,  // 15
      R"({"cmd":"prefs"})",
      R"({"cmd":"sounds"})",
      R"({"cmd":"tap","object":"MenuButton"})",
      R"({"cmd":"step","frames":30})",
      R"({"cmd":"objects","name":"BestScoreValue"})",  // 20
      R"({"cmd":"key","key":"Escape"})",
      R"({"cmd":"step"})",
      R"({"cmd":"platform"})",
  });
  ASSERT_EQ(r.size(), 24u);
  for (const Json& reply : r) ASSERT_EQ(reply["ok"], true) << reply;

  // The pause menu stops the game timer and game time; play resumes both.
  EXPECT_EQ(r[4]["values"]["isPaused"], true);
  EXPECT_EQ(r[5]["timeScale"], 0);
  EXPECT_EQ(r[7]["values"]["timing"], r[4]["values"]["timing"]);
  EXPECT_EQ(r[10]["values"]["isPaused"], false);
  EXPECT_GT(r[10]["values"]["timing"].get<double>(), r[7]["values"]["timing"].get<double>());
  EXPECT_EQ(r[11]["timeScale"], 1);

  // Time-up saves the records, written through to the file at once.
  EXPECT_EQ(r[15]["values"]["isEnded"], true);
  const int score = r[15]["values"]["_scoreTotal"];
  EXPECT_GE(score, 250);
  EXPECT_EQ(r[16]["prefs"]["HighScore"], score);
  EXPECT_EQ(r[16]["prefs"]["LastScore"], score);
  const Json& clips = r[17]["clips"];
  EXPECT_NE(std::find(clips.begin(), clips.end(), "time_up"), clips.end()) << clips;
  Prefs file(prefsFile(), nullptr);
  EXPECT_EQ(file.getInt("HighScore"), score);
  EXPECT_EQ(file.getInt("LastScore"), score);
  EXPECT_EQ(file.getInt("Tutorial"), 1);

  // The menu button's scene load happens through the same engine and store.
  ASSERT_EQ(r[19]["scene"], "MainMenu");
  ASSERT_EQ(r[20]["objects"].size(), 1u);
  EXPECT_EQ(r[20]["objects"][0]["text"], std::to_string(score));
  EXPECT_EQ(r[23]["quit"], true);

  std::ifstream png(root / "board.png", std::ios::binary);
  std::string head(8, '\0');
  png.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

TEST_F(GameSession, StepUntilSettledStopsOnceTheBoardIsAtRest) {
  auto r = run({
      R"({"cmd":"load","scene":"Game","seed":7,"prefs":{"Tutorial":1}})",
      R"({"cmd":"step","frames":1200,"until":"settled"})",
      kMainState,
      R"({"cmd":"grid"})",
      R"({"cmd":"step","frames":120})",  // no move: a settled board stays as it is
      kMainState,
      R"({"cmd":"grid"})",
      R"({"cmd":"tap","object":"PauseButton"})",
      R"({"cmd":"step","frames":120,"until":"settled"})",
      R"({"cmd":"load","scene":"MainMenu"})",
      R"({"cmd":"step","frames":10,"until":"settled"})",
  });
  ASSERT_EQ(r.size(), 11u);
  ASSERT_EQ(r[1]["settled"], true) << r[1];
  EXPECT_LT(r[1]["frame"].get<int>(), 1201);
  EXPECT_EQ(r[2]["values"]["isCountingDown"], false) << "the countdown holds the board";
  EXPECT_EQ(r[5]["values"]["_scoreTotal"], r[2]["values"]["_scoreTotal"]);
  EXPECT_EQ(r[6]["cells"], r[3]["cells"]);
  // A paused board is held, not at rest: all the frames run.
  EXPECT_EQ(r[8]["settled"], false);
  EXPECT_EQ(r[8]["frame"], r[4]["frame"].get<int>() + 120);
  EXPECT_EQ(r[10]["ok"], false);
  EXPECT_EQ(r[10]["error"], "step: scene \"MainMenu\" has no Main");
}

}  // namespace
}  // namespace gt::testing
