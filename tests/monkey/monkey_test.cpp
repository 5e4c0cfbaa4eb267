// The monkey's checks on a real game, and replays of monkey and driver runs frame by frame.
#include "monkey/monkey.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "board/main.h"
#include "driver/driver.h"
#include "monkey/invariants.h"
#include "monkey/replay.h"
#include "platform/engine.h"

namespace gt {
namespace {

std::filesystem::path assets() {
  return std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets";
}

// The Game scene past its countdown, the board at rest.
struct Game {
  Engine engine{EngineConfig{assets(), 7}};
  // Borrowed from the engine's scene and valid only while that scene stays loaded.
  Main* main = nullptr;
  Game() {
    engine.log().setEcho(false);
    registerGameComponents(engine);
    engine.prefs().setInt("Tutorial", 1);
    EXPECT_TRUE(engine.loadScene("Game"));
    // 400 frames of 1/60 s are about 6.7 seconds of game time, run without waiting in real time.
    for (int i = 0; i < 400; ++i) engine.frame(1.0f / 60.0f);
    main = engine.findAll<Main>().front();
  }
  // Returns the board's own slot by reference, so a case can empty it or put another object's
  // handle in it.
  Obj& cell(int x, int y) { return main->_arrayOfShapes.at(x, y); }
};

// `breakIt` runs between two checks of the same game, and `expected` must appear in the second
// check's message. `limits` stays at the defaults except where a case needs a tighter bound.
struct Breakage {
  const char* name;
  std::function<void(Game&)> breakIt;
  const char* expected;  // part of the message
  InvariantLimits limits = {};
};

// A loaded Game scene already has more than 10 objects, so this limit fails with nothing broken by
// hand.
InvariantLimits tightObjects() {
  InvariantLimits l;
  l.maxObjects = 10;
  return l;
}

// Checks the heap on every call with no warm-up, so two calls are enough. The slack is 1 MiB (1 <<
// 20 bytes) and the heap case takes 4 MiB, well beyond it.
InvariantLimits everyFrameHeap() {
  InvariantLimits l;
  l.heapEvery = 1;
  l.heapWarmup = 0;
  l.heapSlack = size_t(1) << 20;
  return l;
}

std::vector<char> held;  // memory the heap case keeps while it checks

TEST(Invariants, EachBrokenRuleIsNamed) {
  const Breakage cases[] = {
      {"empty cell", [](Game& g) { g.cell(1, 1) = Obj{}; }, "cell [1,1] holds no live object"},
      {"same object twice",
       [](Game& g) {
         // A placeholder is used because it may be away from its place. An ordinary piece shared
         // by two cells would also be out of position in one of them and could break a second
         // rule.
         g.main->PutPlaceholder(3, 3);
         g.cell(2, 2) = g.cell(3, 3);
       },
       "cell [2,2] and cell [3,3] hold the same object"},
      {"off its place",
       [](Game& g) {
         // Half a cell to the side with no tween running, so the piece counts as resting in the
         // wrong place and not as moving.
         g.cell(4, 4)->setPosition({4.5f, 4, -1});
       },
       "cell [4,4] is at rest at (4.5, 4, -1), not at its place (4, 4, -1)"},
      {"score down", [](Game& g) { g.main->_scoreTotal -= 10; }, "the score went down"},
      {"score wraps", [](Game& g) { g.main->_scoreTotal = INT32_MIN; }, "the score wrapped"},
      {"two announcements",
       [](Game& g) {
         g.main->ListOfMessages = {"Superb", "Level UP"};
       },
       "2 announcements listed at once: \"Superb\", \"Level UP\""},
      {"too many objects", [](Game&) {}, "more than the bound of 10", tightObjects()},
      {"heap grows", [](Game&) { held.assign(size_t(4) << 20, 'x'); }, "the heap in use grew",
       everyFrameHeap()},
  };
  for (const Breakage& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    Invariants checks(c.limits);
    // The first check also gives the later one something to compare with: a falling score or a
    // growing heap can be seen only against an earlier value. The case with the tight bound skips
    // it, since it would fail before anything was broken.
    const bool allHold = c.limits.maxObjects > 10;  // the tight bound fails at once
    if (allHold) {
      EXPECT_EQ(checks.check(g.engine), "");
    }
    c.breakIt(g);
    EXPECT_NE(checks.check(g.engine).find(c.expected), std::string::npos) << checks.check(g.engine);
    held.clear();
    // clear() alone keeps the capacity; shrink_to_fit asks for the memory itself to be given back,
    // so that it does not stay in use after the case.
    held.shrink_to_fit();
  }
}

TEST(Invariants, PlaceholdersAndMovingCellsMayBeAwayFromTheirPlace) {
  Game g;
  Invariants checks;
  g.main->PutPlaceholder(2, 3)->setPosition({2, 4, -1});  // as the black hole's pair step leaves it
  // The one-second tween is still running because no frame follows, so the piece may be halfway,
  // at y 5.5, between its start at 5 and its target at 6. Without the tween the same position
  // would be reported, as in the off-its-place case.
  g.engine.tweens().move(g.cell(5, 5), {5, 6, -1}, 1.0f, Ease::OutQuart);
  g.cell(5, 5)->setPosition({5, 5.5f, -1});
  EXPECT_EQ(checks.check(g.engine), "");
}

MonkeyOptions monkey(int64_t events, uint64_t seed) {
  MonkeyOptions o;
  o.events = events;
  o.seed = seed;
  o.assets = assets();
  o.setup = registerGameComponents;
  return o;
}

// Uses the same assets and component setup as monkey(), since a replay can match only if the game
// is built the same way. The limits are the caller's choice because they decide what counts as a
// violation.
ReplayResult replay(const std::string& file, InvariantLimits limits = {}) {
  std::istringstream in(file);
  ReplayOptions o;
  o.assets = assets();
  o.setup = registerGameComponents;
  o.limits = limits;
  return runReplay(in, o);
}

TEST(Replay, AMonkeyRunPlaysAgainToTheSameBoardEveryFrame) {
  std::ostringstream file;
  MonkeyOptions o = monkey(200, 9);
  o.record = &file;
  const MonkeyResult r = runMonkey(o);
  ASSERT_EQ(r.violations, 0) << monkeySummary(r);
  // No refused events and at least one move show that the run really played; a run that did
  // nothing would also replay without a difference.
  EXPECT_EQ(r.refused, 0) << r.firstRefusal;
  EXPECT_GT(r.moves, 0);
  const ReplayResult again = replay(file.str());
  EXPECT_TRUE(again.matched) << again.message;
  EXPECT_EQ(again.frames, r.frames);

  // One frame's board changed in the file: the replay names that frame.
  std::string changed = file.str();
  // The searched text is 12 characters long, so `at` points just inside the first board value.
  // Starting halfway through the file puts the change in the middle of the run. Sixteen characters
  // are replaced by sixteen, so the line stays valid JSON and only the board comparison can fail.
  const size_t at = changed.find("{\"boards\":[\"", changed.size() / 2) + 12;
  changed.replace(at, 16, std::string(16, '0'));
  const ReplayResult parted = replay(changed);
  EXPECT_FALSE(parted.matched);
  EXPECT_NE(parted.message.find("differs from the recording"), std::string::npos) << parted.message;
}

TEST(Replay, AViolationComesAgainAtItsFrame) {
  // A bound on objects that a busy board passes: the monkey stops there and keeps the
  // run since its last load.
  MonkeyOptions o = monkey(3000, 5);
  o.limits.maxObjects = 290;
  const MonkeyResult r = runMonkey(o);
  ASSERT_EQ(r.violations, 1) << monkeySummary(r);
  EXPECT_NE(r.violation.find("more than the bound of 290"), std::string::npos);
  ASSERT_FALSE(r.replay.empty());
  // The violation exists only under the lowered bound, so the replay needs the same limits to meet
  // it at the same frame with the same message.
  const ReplayResult again = replay(r.replay, o.limits);
  EXPECT_TRUE(again.matched) << again.message;
  EXPECT_EQ(again.violationFrame, r.violationFrame);
  EXPECT_EQ(again.violation, r.violation);
  // With the usual bound the same run holds, and the replay says the violation is gone.
  const ReplayResult loose = replay(r.replay);
  EXPECT_FALSE(loose.matched);
  EXPECT_NE(loose.message.find("did not come again"), std::string::npos) << loose.message;
}

TEST(Replay, ADriverRunIsRecordedAndItsBrokenScoreFound) {
  std::istringstream script(
      "{\"cmd\":\"load\",\"scene\":\"Game\",\"seed\":7,\"prefs\":{\"Tutorial\":1}}\n"
      "{\"cmd\":\"step\",\"frames\":300}\n"
      "{\"cmd\":\"set\",\"component\":\"Main\",\"values\":{\"_scoreTotal\":0}}\n"
      "{\"cmd\":\"step\",\"frames\":5}\n");
  std::ostringstream replies, file;
  DriverOptions d;
  d.assets = assets();
  d.echoLog = false;
  d.host.setup = registerGameComponents;
  d.record = &file;
  // The driver itself ends with 0: setting the score is a valid command to it. The broken rule
  // comes to light only when the recording is replayed with the checks on.
  ASSERT_EQ(runDriver(script, replies, d), 0);
  const ReplayResult r = replay(file.str());
  EXPECT_FALSE(r.matched);
  // The frame lies among the five stepped after the set command. The 300 before it matter too: the
  // score must have risen above 0 by then, or setting it to 0 would not be a fall.
  EXPECT_EQ(r.violationFrame, 302);
  EXPECT_NE(r.violation.find("the score went down from"), std::string::npos) << r.violation;
  EXPECT_NE(r.message.find("which the recording does not have"), std::string::npos) << r.message;
}

TEST(Replay, AFileThatIsNoReplayIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "the file is empty"},
      {"{\"cmd\":\"step\"}\n", "not a replay header"},
      {"{\"gemtap_replay\":1}\n[1]\n", "line 2 is not a JSON object"},
      {"{\"gemtap_replay\":1}\n{\"what\":1}\n", "line 2 is neither"},
  };
  for (const auto& [file, expected] : cases) {
    const ReplayResult r = replay(file);
    EXPECT_FALSE(r.matched);
    EXPECT_NE(r.message.find(expected), std::string::npos) << r.message;
  }
}

}  // namespace
}  // namespace gt
