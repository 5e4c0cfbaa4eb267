// Keyboard play: the cursor shows once a key is used, the arrows move it within the board,
// Space and Enter choose and swap like taps, P pauses and resumes, a pointer tap hides it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/board_fixture.h"

namespace gt::testing {
namespace {

class KeyboardFixture : public BoardFixture {
 protected:
  void configure(Main& m) override {
    engine.prefs().setInt("Tutorial", 1);
    Obj cursor = engine.objects().create("Cursor", {}, true);
    cursor->add<SpriteRenderer>();
    m._keyCursor = cursor;
    makeMarkersUntouchable(m);
  }
  void SetUp() override {
    BoardFixture::SetUp();
    startAndPlay();
    if (HasFatalFailure()) return;
    // One move: the gem of cell [1, 2] moves left onto two of its kind.
    place(0, 0, gems[0]);
    place(0, 1, gems[0]);
    place(0, 2, gems[4]);
    place(1, 2, gems[0]);
    step();
  }
  /// The keys go down together in the next frame, which runs.
  void keys(std::initializer_list<Key> ks) {
    for (Key k : ks) engine.input().injectKey(k);
    step();
  }
  void key(Key k, int times = 1) {
    for (int i = 0; i < times; ++i) keys({k});
  }
  std::vector<Obj> cursors() {
    std::vector<Obj> out;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->name() == "Cursor(Clone)" && !o->destroyRequested())
        out.push_back(o);
    return out;
  }
  /// The cell under the one cursor shown.
  std::pair<int, int> cursorCell() {
    const auto shown = cursors();
    EXPECT_EQ(shown.size(), 1u);
    if (shown.empty()) return {-1, -1};
    const Vec3 p = shown[0]->position();
    return {int(p.x), int(p.y)};
  }
  /// Moves the shown cursor to a cell with the arrows, one key per frame.
  void moveTo(int x, int y) {
    for (auto [cx, cy] = cursorCell(); cx != x || cy != y; std::tie(cx, cy) = cursorCell()) {
      if (cx < x) key(Key::Right);
      if (cx > x) key(Key::Left);
      if (cy < y) key(Key::Up);
      if (cy > y) key(Key::Down);
      if (HasFailure()) return;
    }
  }
};

TEST_F(KeyboardFixture, TheCursorShowsOnceAKeyIsUsedAndStaysOnTheBoard) {
  step(30);
  EXPECT_TRUE(cursors().empty()) << "no cursor before a key";
  key(Key::Right);
  EXPECT_EQ(cursorCell(), std::make_pair(3, 4)) << "the first key shows it in the middle";
  EXPECT_FALSE(main->_FirstObject);
  key(Key::Right);
  EXPECT_EQ(cursorCell(), std::make_pair(4, 4));
  key(Key::Up);
  EXPECT_EQ(cursorCell(), std::make_pair(4, 5));
  key(Key::Left, 9);
  EXPECT_EQ(cursorCell(), std::make_pair(0, 5)) << "the left edge holds it";
  key(Key::Down, 12);
  EXPECT_EQ(cursorCell(), std::make_pair(0, 0));
  key(Key::Right, 12);
  key(Key::Up, 12);
  EXPECT_EQ(cursorCell(), std::make_pair(6, 8));
  keys({Key::Left, Key::Down});
  EXPECT_EQ(cursorCell(), std::make_pair(5, 7)) << "two arrows at once move both ways";
  EXPECT_EQ(cursors()[0]->position().z, -1.5f) << "over the gems and the marker";

  // A tap of the pointer hides it; the next key shows it again where it was.
  tapWorld(-1, -3);
  step();
  EXPECT_TRUE(cursors().empty());
  key(Key::Space);
  EXPECT_EQ(cursorCell(), std::make_pair(5, 7));
  EXPECT_FALSE(main->_FirstObject) << "the key that shows the cursor taps nothing";
}

TEST_F(KeyboardFixture, SpaceAndEnterMakeASwapThatScores) {
  const std::optional<Swap> swap = main->FindValidSwap();
  ASSERT_TRUE(swap);
  const Obj a = main->_arrayOfShapes.at(swap->ax, swap->ay);
  const Obj b = main->_arrayOfShapes.at(swap->bx, swap->by);
  key(Key::Up);  // shows the cursor
  moveTo(swap->ax, swap->ay);
  key(Key::Space);
  EXPECT_EQ(main->_FirstObject, a) << "Space chooses the gem under the cursor";
  ASSERT_TRUE(main->_currentIndicator);
  EXPECT_EQ(main->_currentIndicator->position().x, float(swap->ax));
  moveTo(swap->bx, swap->by);
  key(Key::Enter);
  EXPECT_EQ(main->_arrayOfShapes.at(swap->ax, swap->ay), b) << "Enter made the swap";
  EXPECT_EQ(main->_arrayOfShapes.at(swap->bx, swap->by), a);
  settle();
  step();
  EXPECT_GE(main->_scoreTotal, 3 * main->_scoreIncrement) << "the swap made a run";
}

TEST_F(KeyboardFixture, PPausesAndResumesLikeThePauseButton) {
  const float timing = main->timing;
  key(Key::P);
  EXPECT_TRUE(main->isPaused);
  EXPECT_TRUE(cursors().empty()) << "P is no key of the cursor";
  step(60);
  EXPECT_EQ(main->timing, timing) << "the timer stands";
  key(Key::Space);  // shows the cursor; taps on cells are dropped while paused anyway
  key(Key::Space);
  EXPECT_FALSE(main->_FirstObject);
  key(Key::P);
  EXPECT_FALSE(main->isPaused);
  step(60);
  EXPECT_GT(main->timing, timing);
}

// The tutorial panel of the first game waits for a press: Space or Enter will do.
class FirstGameFixture : public BoardFixture {};

TEST_F(FirstGameFixture, SpaceOrEnterPassesTheTutorialPanel) {
  start();  // no "Tutorial" record: the first game
  for (Key k : {Key::Space, Key::Enter}) {
    SCOPED_TRACE(k == Key::Space ? "Space" : "Enter");
    step(120);
    EXPECT_TRUE(main->isCountingDown) << "the panel waits";
    engine.input().injectKey(k);
    step(300);
    EXPECT_FALSE(main->isCountingDown) << "the countdown ran";
    EXPECT_EQ(engine.prefs().getInt("Tutorial"), 1);
    // A first game once more, for the other key.
    engine.prefs().setInt("Tutorial", 0);
    main->isCountingDown = true;
    main->startRoutine(main->Init());
  }
}

}  // namespace
}  // namespace gt::testing
