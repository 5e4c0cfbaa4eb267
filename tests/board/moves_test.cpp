// The move finder: swaps that make a run on boards written as rows, the joker's one-sided
// rule, firing gems and empty slots, and agreement with the board's own match search.
#include "board/moves.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/board_fixture.h"

namespace gt::testing {
namespace {

KindGrid Rows(const std::vector<std::string_view>& rows) {
  std::optional<KindGrid> kinds = KindGrid::FromRows(rows);
  EXPECT_TRUE(kinds) << "a malformed board in the test table";
  return kinds.value_or(KindGrid());
}

struct SwapCase {
  const char* what;
  std::vector<std::string_view> rows;  // the top row first
  bool diagonal;
  std::vector<Swap> swaps;  // in the finder's order
};

TEST(MovesTest, TheSwapsThatMakeARun) {
  const SwapCase cases[] = {
      {"a gem moves up into its row", {"AAB", "CCA"}, false, {{2, 0, 2, 1}}},
      {"a gem moves up into its column", {"A", "A", "B", "A"}, false, {{0, 0, 0, 1}}},
      {"two ways to finish one row", {"AABAA"}, false, {{1, 0, 2, 0}, {2, 0, 3, 0}}},
      {"no swap on a board of shifted rows", {"ABCD", "CDAB"}, false, {}},
      {"corner to corner only when diagonal moves are allowed", {"AAC", "DAC"}, false, {}},
      {"corner to corner", {"AAC", "DAC"}, true, {{1, 0, 2, 1}}},
      // A joker followed by any two gems is a run, a gem, a joker and another gem is not.
      {"the joker moves to the start of a row", {"A*B"}, false, {{0, 0, 1, 0}}},
      {"the joker moves to the bottom of a column", {"B", "*", "A"}, false, {{0, 0, 0, 1}}},
      {"a firing gem never moves", {"AA1A"}, false, {}},
      {"firing gems still make a run that the joker starts", {"11B", "CD*"}, false, {{2, 0, 2, 1}}},
      {"an empty slot never moves", {"AA.A"}, false, {}},
      {"two gems of one kind are not a swap", {"AAA"}, false, {}},
  };
  for (const SwapCase& c : cases) {
    const KindGrid kinds = Rows(c.rows);
    const std::vector<Swap> found = ListSwaps(kinds, c.diagonal);
    ASSERT_EQ(found.size(), c.swaps.size()) << c.what << "\n" << ToRows(kinds);
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_EQ(found[i], c.swaps[i]) << c.what << ": swap " << i;
    const std::optional<Swap> first = FindSwap(kinds, c.diagonal);
    EXPECT_EQ(first.has_value(), !c.swaps.empty()) << c.what;
    if (first && !c.swaps.empty()) {
      EXPECT_EQ(*first, c.swaps.front()) << c.what;
    }
  }
}

TEST(MovesTest, RowsThatAreNoBoard) {
  EXPECT_FALSE(KindGrid::FromRows({"AB", "A"})) << "rows of unequal lengths";
  EXPECT_FALSE(KindGrid::FromRows({"A#B"})) << "a character that is no cell";
  const std::optional<KindGrid> none = KindGrid::FromRows({});
  ASSERT_TRUE(none);
  EXPECT_FALSE(FindSwap(*none, true)) << "an empty board has no swap";
  EXPECT_EQ(ToRows(Rows({"A*.", "b3C"})), "A*.\nB3C\n") << "drawn as read";
  EXPECT_TRUE(AnyFiringGem(Rows({"AB", "2C"})));
  EXPECT_FALSE(AnyFiringGem(Rows({"AB", "*C"})));
}

// The finder and the board's match search must agree: on random boards without a run,
// a swap of two movable gems leaves a run that the search finds exactly when the finder
// lists it.
class MovesOnTheBoardTest : public BoardFixture {
 protected:
  void configure(Main&) override { engine.prefs().setInt("Tutorial", 1); }
  /// The board's objects for a kind grid: gems A.. as GemA.., the joker, the bomb for a
  /// firing gem, the placeholder for an empty slot.
  Grid objectsFor(const KindGrid& kinds) {
    Grid g(kinds.width(), kinds.height());
    for (int x = 0; x < kinds.width(); ++x)
      for (int y = 0; y < kinds.height(); ++y) {
        const CellKind& k = kinds.at(x, y);
        const Obj templ = k.joker                     ? joker
                          : k.fires                   ? bomb
                          : k.gem == CellKind::kNoGem ? empty
                                                      : gems[size_t(k.gem)];
        g.at(x, y) = engine.spawn(templ, {float(x), float(y), -1}, Quat{});
      }
    return g;
  }
  void destroyAll(Grid& g) {
    for (int x = 0; x < g.width(); ++x)
      for (int y = 0; y < g.height(); ++y) engine.destroy(g.at(x, y));
    step();
  }
};

TEST_F(MovesOnTheBoardTest, TheFinderAgreesWithTheMatchSearch) {
  std::mt19937 random(13);
  int boards = 0, listed = 0;
  for (int attempt = 0; attempt < 200 && boards < 40; ++attempt) {
    KindGrid kinds(7, 9);
    auto roll = [&](CellKind& k, bool specials) {
      const unsigned r = random() % 40;
      if (specials && r == 0)
        k = {99, true, false};  // a joker
      else if (specials && r == 1)
        k = {100, false, true};  // a firing gem
      else if (specials && r == 2)
        k = {};  // an empty slot
      else
        k = {int(r % 5), false, false};
    };
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 9; ++y) roll(kinds.at(x, y), true);
    {
      Grid g = objectsFor(kinds);
      ASSERT_EQ(HasRun(kinds), !main->FindMatch(g).empty()) << ToRows(kinds);
      destroyAll(g);
    }
    // Plain gems in place of the cells of runs until none is left, as on a board at rest.
    for (int round = 0; round < 50 && HasRun(kinds); ++round)
      for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y)
          if (RunThrough(kinds, x, y)) roll(kinds.at(x, y), false);
    if (HasRun(kinds)) continue;
    Grid g = objectsFor(kinds);
    ASSERT_TRUE(main->FindMatch(g).empty()) << ToRows(kinds);
    ++boards;
    const std::vector<Swap> swaps = ListSwaps(kinds, true);
    listed += int(swaps.size());
    auto isListed = [&](const Swap& s) {
      for (const Swap& l : swaps)
        if (l == s) return true;
      return false;
    };
    const int offsets[][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};
    for (int x = 0; x < 7; ++x)
      for (int y = 0; y < 9; ++y)
        for (const auto& d : offsets) {
          const Swap s{x, y, x + d[0], y + d[1]};
          if (!kinds.inside(s.bx, s.by)) continue;
          const CellKind &a = kinds.at(s.ax, s.ay), &b = kinds.at(s.bx, s.by);
          const bool movable = a.gem != CellKind::kNoGem && b.gem != CellKind::kNoGem && !a.fires &&
                               !b.fires && !(a == b);
          std::swap(g.at(s.ax, s.ay), g.at(s.bx, s.by));
          const bool makesRun = movable && !main->FindMatch(g).empty();
          std::swap(g.at(s.ax, s.ay), g.at(s.bx, s.by));
          EXPECT_EQ(isListed(s), makesRun)
              << "swap " << s.ax << "," << s.ay << " - " << s.bx << "," << s.by << "\n"
              << ToRows(kinds);
        }
    destroyAll(g);
  }
  EXPECT_EQ(boards, 40) << "enough boards without a run";
  EXPECT_GT(listed, 40) << "the boards held swaps to check";
}

TEST_F(MovesOnTheBoardTest, ACopyIsKnownByItsWholeName) {
  // Template names that begin alike must not be mistaken for each other's copies: a gem
  // read as the joker, or as a bomb, would change what the board finds.
  auto& store = engine.objects();
  Obj jokerLike = store.create("JokerGem", {}, true);
  struct Case {
    const char* name;
    Obj templ;
    bool copy;
  } cases[] = {
      {"Joker(Clone)", joker, true},
      {"JokerGem(Clone)", joker, false},
      {"JokerGem(Clone)", jokerLike, true},
      {"Joker(Clone)", jokerLike, false},
      {"Joke(Clone)", joker, false},
      {"Joker(Clone)(Clone)", joker, false},
      {"Joker", joker, false},
      {"Joker(Clone)", Obj{}, false},
      {"Bomb(Clone)", bomb, true},
      {"Bomb(Clone) ", bomb, false},
  };
  for (const Case& c : cases) {
    Obj o = store.create(c.name);
    EXPECT_EQ(main->IsCopyOf(o, c.templ), c.copy)
        << c.name << " of " << (c.templ ? c.templ->name() : std::string("none"));
  }
  EXPECT_FALSE(main->IsCopyOf(Obj{}, joker));
}

TEST_F(MovesOnTheBoardTest, TheBoardReadsAsKinds) {
  startAndPlay();
  // Column 0 from the bottom: A, B, A; a bomb at [1, 0], a placeholder at [2, 0] and the
  // joker in the top right corner, where no run can start from it.
  place(0, 0, gems[0]);
  place(0, 1, gems[1]);
  place(0, 2, gems[0]);
  place(6, 8, joker);
  place(1, 0, bomb);
  place(2, 0, empty);
  const KindGrid kinds = main->CellKinds();
  ASSERT_EQ(kinds.width(), 7);
  ASSERT_EQ(kinds.height(), 9);
  EXPECT_EQ(kinds.at(0, 0).gem, kinds.at(0, 2).gem);
  EXPECT_NE(kinds.at(0, 0).gem, kinds.at(0, 1).gem);
  EXPECT_TRUE(kinds.at(6, 8).joker);
  EXPECT_TRUE(kinds.at(1, 0).fires);
  EXPECT_FALSE(kinds.at(0, 0).fires);
  EXPECT_EQ(kinds.at(2, 0).gem, CellKind::kNoGem);
  EXPECT_FALSE(HasRun(kinds)) << ToRows(kinds);
  // Whatever the rest of the board, the swap offered for it makes a run.
  const std::optional<Swap> swap = main->FindValidSwap();
  ASSERT_TRUE(swap) << ToRows(kinds);
  KindGrid after = kinds;
  std::swap(after.at(swap->ax, swap->ay), after.at(swap->bx, swap->by));
  EXPECT_TRUE(HasRun(after)) << ToRows(after);
}

}  // namespace
}  // namespace gt::testing
