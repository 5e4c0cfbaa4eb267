// Match detection: the match rule with jokers and placeholders along columns and rows,
// crossing runs, the change-fate and flappy-bird claims, and the order of the result.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/board_fixture.h"

namespace gt::testing {
namespace {

class MatchTest : public BoardFixture {
 protected:
  Grid spare;  // a grid a case may put in place of the board's

  /// Builds a grid from rows of letters, the top row first: 'A'..'F' gems, 'J' the
  /// joker, 'E' a placeholder, 'R' the randomize gem.
  Grid build(const std::vector<std::string>& rowsTopFirst) {
    const int h = int(rowsTopFirst.size()), w = int(rowsTopFirst[0].size());
    Grid g(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const char c = rowsTopFirst[size_t(h - 1 - y)][size_t(x)];
        Obj templ = c == 'J'   ? joker
                    : c == 'E' ? empty
                    : c == 'R' ? randomize
                               : gems[size_t(c - 'A')];
        g.at(x, y) = engine.spawn(templ, {float(x), float(y), -1}, Quat{});
      }
    return g;
  }
  static std::vector<std::pair<int, int>> cellsOf(const Grid& g, const std::vector<Obj>& found) {
    std::vector<std::pair<int, int>> out;
    for (const Obj& o : found)
      for (int x = 0; x < g.width(); ++x)
        for (int y = 0; y < g.height(); ++y)
          if (g.at(x, y) == o) out.emplace_back(x, y);
    return out;
  }
};

struct LineCase {
  const char* line;          // from the first cell on
  std::vector<int> matched;  // indices along the line, in the order found
};

TEST_F(MatchTest, TheRuleAlongAColumnAndAlongARow) {
  const LineCase cases[] = {
      {"AAAB", {0, 1, 2}},
      {"AJA", {0, 1, 2}},
      {"AJB", {}},  // A's run is two long, the joker's run (joker, B) too
      {"JAB", {0, 1, 2}},
      {"AAEA", {}},  // the placeholder ends the run
      {"AA", {}},    // too short a line
      {"EEE", {}},
      {"AAAAA", {0, 1, 2, 3, 4}},
      {"BAAAJB", {1, 2, 3, 4}},  // later cells compare with the first, not the one before
      {"AJBB", {1, 2, 3}},       // the joker's run takes the two B
      {"JJJ", {0, 1, 2}},
      {"JAAEAA", {0, 1, 2}},
      {"ABJBB", {1, 2, 3, 4}},  // B's run goes on through the joker
      {"ABJCC", {2, 3, 4}},     // the joker's own run
  };
  for (const LineCase& c : cases) {
    const std::string line = c.line;
    const int n = int(line.size());
    // As a column (rows from the bottom) ...
    {
      SCOPED_TRACE(std::string("column ") + c.line);
      std::vector<std::string> rows;
      for (int y = n - 1; y >= 0; --y) rows.push_back(std::string(1, line[size_t(y)]));
      Grid g = build(rows);
      std::vector<std::pair<int, int>> want;
      for (int i : c.matched) want.emplace_back(0, i);
      EXPECT_EQ(cellsOf(g, main->FindMatch(g)), want);
    }
    // ... and as a row (columns from the left).
    {
      SCOPED_TRACE(std::string("row ") + c.line);
      Grid g = build({line});
      std::vector<std::pair<int, int>> want;
      for (int i : c.matched) want.emplace_back(i, 0);
      EXPECT_EQ(cellsOf(g, main->FindMatch(g)), want);
    }
  }
}

TEST_F(MatchTest, CrossingRunsShareTheirCellOnceColumnsFirst) {
  Grid g = build({
      "ACB",
      "ABC",
      "AAA",
  });
  const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}};
  EXPECT_EQ(cellsOf(g, main->FindMatch(g)), want);
  // A plus shape: five cells, the centre once.
  Grid plus = build({
      "BAC",
      "AAA",
      "CAB",
  });
  const std::vector<std::pair<int, int>> wantPlus = {{1, 0}, {1, 1}, {1, 2}, {0, 1}, {2, 1}};
  EXPECT_EQ(cellsOf(plus, main->FindMatch(plus)), wantPlus);
}

TEST_F(MatchTest, NoRunsNoClaimsNoTags) {
  Grid g = build({
      "ABCA",
      "CABC",
      "BCAB",
  });
  EXPECT_TRUE(main->FindMatch(g).empty());
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(g.at(x, y)->tag(), "Untagged");
}

TEST_F(MatchTest, ChangeFateClaimsEveryGemAndTagsOnlyWhatItClaims) {
  Grid g = build({
      "BCR",
      "AEC",
      "ADB",
      "AEB",
  });
  g.at(0, 2)->setTag("Bomb");
  main->_thePlayingEffect = thePlayingEffect::ChangeFate;
  const std::vector<Obj> found = main->FindMatch(g);
  // Column order; the run of A from [0,0] takes [0,1] and [0,2] before their own visit.
  const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1},
                                                 {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}};
  EXPECT_EQ(cellsOf(g, found), want);
  EXPECT_EQ(g.at(0, 0)->tag(), "ChangeFateMatch");
  EXPECT_EQ(g.at(0, 1)->tag(), "Untagged");
  EXPECT_EQ(g.at(0, 2)->tag(), "Bomb") << "appended by the run below, it keeps its tag";
  EXPECT_EQ(g.at(0, 3)->tag(), "ChangeFateMatch");
  EXPECT_EQ(g.at(2, 3)->tag(), "ChangeFateMatch") << "a claim replaces the template's tag";
  EXPECT_EQ(g.at(1, 0)->tag(), "Untagged") << "placeholders are never claimed";
  EXPECT_EQ(g.at(1, 2)->tag(), "Untagged");
}

TEST_F(MatchTest, TheBirdClaimsTheCellsUnderIt) {
  Grid g = build({
      "ABCA",
      "CABC",
      "BCAB",
  });
  // A bird nearer the camera than the cells, covering the centres of [1,1] and [2,1].
  Obj bird = engine.objects().create("Bird(Clone)");
  bird->setPosition({1.5f, 1, -3});
  bird->add<BoxCollider2D>().size = {1.4f, 0.6f};
  main->_currentFlappyBirdCharacter = bird;
  const std::vector<Obj> found = main->FindMatch(g);
  const std::vector<std::pair<int, int>> want = {{1, 1}, {2, 1}};
  EXPECT_EQ(cellsOf(g, found), want);
  EXPECT_EQ(g.at(1, 1)->tag(), "FlappyBirdCollision");
  EXPECT_EQ(g.at(2, 1)->tag(), "FlappyBirdCollision");
  EXPECT_EQ(g.at(0, 1)->tag(), "Untagged");

  // Another object over the cells does not count: only the bird's name does.
  bird->setPosition({10, 10, -3});
  Obj crow = engine.objects().create("Crow");
  crow->setPosition({1.5f, 1, -3});
  crow->add<BoxCollider2D>().size = {1.4f, 0.6f};
  for (int x = 0; x < 4; ++x) g.at(x, 1)->setTag("Untagged");
  EXPECT_TRUE(main->FindMatch(g).empty());
}

TEST_F(MatchTest, TheBoardSearchedInVainIsSearchedAgainOnceAnythingItReadsChanged) {
  // The board's own grid, searched in vain and then changed: the next search of it must
  // find what a search of a fresh copy finds, and that is a run each time.
  const std::vector<std::string> noRun = {
      "ABC",
      "BAC",
      "ABD",
  };
  // Over the cells [0,1] and [1,1], nearer the camera than they are, not yet in play.
  Obj bird = engine.objects().create("Bird(Clone)");
  bird->setPosition({0.5f, 1, -3});
  bird->add<BoxCollider2D>().size = {1.4f, 0.6f};
  struct Case {
    const char* what;
    std::function<void(Grid& cells)> change;
  } cases[] = {
      {"two cells swapped", [](Grid& g) { std::swap(g.at(0, 1), g.at(1, 1)); }},
      {"a gem put into a cell",
       [this](Grid& g) {
         g.at(0, 1) = engine.spawn(gems[0], {0, 1, -1}, Quat{});
       }},
      {"a gem renamed", [](Grid& g) { std::as_const(g).at(0, 1)->setName("GemA(Clone)"); }},
      {"another template named the joker", [this](Grid&) { main->_theJokerGem = gems[1]; }},
      {"the joker template renamed after a gem kind", [this](Grid&) { joker->setName("GemB"); }},
      {"the whole grid replaced by one of the same version",
       [this](Grid& g) {
         // Built before the search, so no object is made or goes meanwhile.
         g = spare;
       }},
      {"change of fate playing",
       [this](Grid&) { main->_thePlayingEffect = thePlayingEffect::ChangeFate; }},
      {"the bird, waiting over two cells, in play",
       [&](Grid&) { main->_currentFlappyBirdCharacter = bird; }},
  };
  // The same again with a bird in play far from the cells all along: its claims are
  // looked for every frame, the runs only on a board not searched in vain.
  Obj away = engine.objects().create("Bird(Clone)");
  away->setPosition({20, 20, -3});
  away->add<BoxCollider2D>().size = {1.4f, 0.6f};
  for (const Obj& inPlay : {Obj{}, away})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inPlay ? ", a bird in play far away" : ""));
      main->_thePlayingEffect = thePlayingEffect::None;
      main->_currentFlappyBirdCharacter = inPlay;
      main->_theJokerGem = joker;
      joker->setName("Joker");
      spare = build({"ABC", "AAC", "ABD"});
      Grid& cells = main->_arrayOfShapes;
      cells = build(noRun);
      ASSERT_TRUE(main->FindMatch(cells).empty());
      ASSERT_TRUE(main->FindMatch(cells).empty());
      c.change(cells);
      const std::vector<Obj> found = main->FindMatch(cells);
      Grid copy = cells;
      const std::vector<Obj> fresh = main->FindMatch(copy);
      EXPECT_FALSE(fresh.empty());
      EXPECT_EQ(cellsOf(cells, found), cellsOf(copy, fresh));
    }
}

TEST_F(MatchTest, AnObjectInTwoCellsIsListedOnce) {
  Grid g = build({"AAAA"});
  g.at(3, 0) = g.at(0, 0);  // the same object twice
  const std::vector<Obj> found = main->FindMatch(g);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], g.at(0, 0));
  EXPECT_EQ(found[1], g.at(1, 0));
  EXPECT_EQ(found[2], g.at(2, 0));
}

}  // namespace
}  // namespace gt::testing
