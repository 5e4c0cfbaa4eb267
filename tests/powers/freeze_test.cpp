// The freeze: rings frozen one after another, the ice, the lifting of the tags, borders and overlaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "powers/power_fixture.h"

namespace gt::testing {
namespace {

struct Cell {
  int x, y;
};

class FreezeTest : public PowerFixture {
 protected:
  std::vector<Obj> objects(const std::vector<Cell>& cells) {
    std::vector<Obj> out;
    for (Cell k : cells) out.push_back(main->_arrayOfShapes.at(k.x, k.y));
    return out;
  }
  static void expectTags(const std::vector<Obj>& objs, const std::string& tag) {
    for (const Obj& o : objs) {
      ASSERT_TRUE(o);
      EXPECT_EQ(o->tag(), tag) << ::testing::PrintToString(o);
    }
  }
};

// Ring 1 for the first second, ring 2 for the next; the centre is never frozen. Each
// frozen gem gets an ice copy just in front of it that fades and goes with its ring.
TEST_F(FreezeTest, FreezesOneRingAtATimeOutwards) {
  begin();
  main->_theFreezeNumberOfGems = 2;
  main->_theFreezeTimeToStay = 1;
  main->_theFreezeEffect->get<SpriteRenderer>()->color = {0.6f, 0.9f, 1, 1};
  const auto ring1 = objects({{2, 4}, {3, 5}, {3, 3}, {4, 4}});
  const auto ring2 = objects({{1, 4}, {3, 6}, {3, 2}, {5, 4}});
  const auto centre = objects({{3, 4}});

  const RoutineId id = main->startRoutine(main->FreezeGems({3, 4, -1}));
  expectTags(ring1, "Freeze");
  expectTags(ring2, "Untagged");
  expectTags(centre, "Untagged");
  auto ice = live("Ice(Clone)");
  ASSERT_EQ(ice.size(), 4u);
  for (size_t i = 0; i < ice.size(); ++i) {
    const Vec3 p = ring1[i]->position();
    EXPECT_EQ(ice[i]->position(), (Vec3{p.x, p.y, p.z - 1}));
  }

  stepSeconds(0.5f);
  expectTags(ring1, "Freeze");
  EXPECT_GT(Main::GetColor(ice[0]).a, 0.9f) << "the ice fades slowly at first";
  stepSeconds(0.4f);
  expectTags(ring1, "Freeze");
  EXPECT_EQ(main->_arrayOfShapes.at(3, 4), centre[0]) << "nothing settles while the freeze runs";

  stepSeconds(0.2f);  // 1.1 s
  expectTags(ring1, "Untagged");
  expectTags(ring2, "Freeze");
  for (const Obj& o : ice) EXPECT_FALSE(o) << "ice lasts one ring";
  EXPECT_EQ(count("Ice(Clone)"), 4u);

  stepSeconds(1.0f);  // 2.1 s
  expectTags(ring2, "Untagged");
  EXPECT_FALSE(running(id));
  EXPECT_TRUE(main->AnyCellMoving()) << "the board settles at the end";
}

struct BorderCase {
  const char* name;
  Vec3 position;
  int rings;
  std::vector<Cell> ring1;  // the cells frozen first
  int frames;               // how long the routine runs
};

void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.name; }

class FreezeBorders : public FreezeTest, public ::testing::WithParamInterface<BorderCase> {};

// Slots outside the grid stay empty, and every ring lasts its time even when all four are.
TEST_P(FreezeBorders, FreezesOnlyInsideTheBoardAndKeepsItsPace) {
  const BorderCase& c = GetParam();
  begin();
  main->_theFreezeNumberOfGems = c.rings;
  main->_theFreezeTimeToStay = 0.5f;
  const auto ring1 = objects(c.ring1);
  const RoutineId id = main->startRoutine(main->FreezeGems(c.position));
  expectTags(ring1, "Freeze");
  size_t frozen = 0;
  for (int x = 0; x < main->_gridWidth; ++x)
    for (int y = 0; y < main->_gridHeight; ++y) frozen += main->_arrayOfShapes.at(x, y)->tag() == "Freeze";
  EXPECT_EQ(frozen, ring1.size());
  EXPECT_EQ(count("Ice(Clone)"), ring1.size());
  if (c.frames > 0) {
    step(c.frames - 1);
    EXPECT_TRUE(running(id));
    step();
  }
  EXPECT_FALSE(running(id));
}

const BorderCase kBorders[] = {
    {"Corner", {0, 0, -1}, 2, {{0, 1}, {1, 0}}, 60},
    {"TopEdge", {3, 8, -1}, 1, {{2, 8}, {3, 7}, {4, 8}}, 30},
    {"OffTheBoard", {-10, -10, -1}, 2, {}, 60},
    {"NoRing", {3, 4, -1}, 0, {}, 0},
    {"NegativeRings", {3, 4, -1}, -5, {}, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, FreezeBorders, ::testing::ValuesIn(kBorders));

// The tag travels with a gem that moves, is lifted whatever it has become, and a gem
// destroyed meanwhile is skipped.
TEST_F(FreezeTest, LiftsTheTagWhereverTheGemIsNowAndSkipsDestroyedGems) {
  begin();
  main->_theFreezeNumberOfGems = 1;
  main->_theFreezeTimeToStay = 1;
  const auto ring = objects({{2, 4}, {3, 5}, {3, 3}, {4, 4}});
  main->startRoutine(main->FreezeGems({3, 4, -1}));
  // The right one falls to the bottom corner, the up one is claimed by a match, the left one is cleared.
  Obj moved = ring[3];
  std::swap(main->_arrayOfShapes.at(4, 4), main->_arrayOfShapes.at(6, 0));
  main->_arrayOfShapes.at(4, 4)->setPosition({4, 4, -1});
  moved->setPosition({6, 0, -1});
  ring[1]->setTag("ChangeFateMatch");
  engine.destroy(ring[0]);
  stepSeconds(0.5f);
  EXPECT_EQ(moved->tag(), "Freeze");
  EXPECT_EQ(main->_arrayOfShapes.at(4, 4)->tag(), "Untagged");
  stepSeconds(0.6f);
  EXPECT_FALSE(ring[0]);
  EXPECT_EQ(ring[1]->tag(), "Untagged");
  EXPECT_EQ(ring[2]->tag(), "Untagged");
  EXPECT_EQ(moved->tag(), "Untagged");
}

// Two crosses share a gem: the first to lift it untags it while the other still runs.
TEST_F(FreezeTest, OverlappingFreezesLiftASharedGemAtTheFirstEnd) {
  begin();
  main->_theFreezeNumberOfGems = 1;
  main->_theFreezeTimeToStay = 1;
  Obj shared = main->_arrayOfShapes.at(4, 4);
  const RoutineId first = main->startRoutine(main->FreezeGems({3, 4, -1}));
  stepSeconds(0.5f);
  main->_theFreezeTimeToStay = 2;
  const RoutineId second = main->startRoutine(main->FreezeGems({5, 4, -1}));
  EXPECT_EQ(shared->tag(), "Freeze");
  stepSeconds(0.6f);
  EXPECT_FALSE(running(first));
  EXPECT_TRUE(running(second));
  EXPECT_EQ(shared->tag(), "Untagged");
  EXPECT_EQ(main->_arrayOfShapes.at(6, 4)->tag(), "Freeze");
}

}  // namespace
}  // namespace gt::testing
