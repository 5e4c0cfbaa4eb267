// The game scene as shipped: its designer values, its layout on the portrait screen and a
// whole untouched game, checked through the real scene loader and frame loop.
#include "art/game_scene.h"

#include <set>
#include <string>
#include <vector>

#include "powers/bird.h"

namespace gt::testing {
namespace {

// ---- designer values ----------------------------------------------------------------

TEST_F(GameScene, EveryDesignerReferenceOfMainIsSet) {
  // Goes through the registered field table rather than a list written here, so a reference later
  // added to that table is checked too.
  load();
  // These are left out because they may be empty right after loading: they are filled while the
  // game runs.
  const std::set<std::string> runTime = {
      "_currentIndicator",      "_FirstObject",   "_SecondObject",
      "_swappedFirst",          "_swappedSecond", "_currentFlappyBirdCharacter",
      "_currentParticleEffets", "_currentHint",   "_currentCursor"};
  const ComponentType* type = engine.components().find("Main");
  ASSERT_NE(type, nullptr);
  int checked = 0;
  for (const FieldDesc& f : type->fields) {
    if (runTime.count(f.name)) continue;
    // The descriptor gives the untyped address of the member inside this Main, so the cast in each
    // case has to match the field's type.
    void* p = f.ref ? f.ref(*main) : nullptr;
    switch (f.type) {
      case FieldType::Object:
      case FieldType::Template:
        EXPECT_TRUE(*static_cast<Obj*>(p)) << f.name << " names nothing";
        ++checked;
        break;
      case FieldType::Sound:
        EXPECT_NE(*static_cast<ClipRef*>(p), nullptr) << f.name << " has no clip";
        ++checked;
        break;
      case FieldType::TemplateList:
        EXPECT_FALSE(static_cast<std::vector<Obj>*>(p)->empty()) << f.name << " is empty";
        ++checked;
        break;
      default:
        break;
    }
  }
  // 34 templates, 15 scene objects, 17 clips and the gem list.
  EXPECT_EQ(checked, 67);
}

TEST_F(GameScene, EverySpecialCanAppearAndTheGameLastsAboutAMinute) {
  load();
  // The refill compares one draw with these in this order, as cumulative bounds: each
  // must be above the one before it or its special never appears.
  const std::vector<std::pair<const char*, float>> order = {
      {"change fate", main->_theChangeFatePurcentToAppear},
      {"blindness", main->_theBlindnessPurcentToAppear},
      {"black hole", main->_theBlackHolePurcentToAppear},
      {"bomb", main->_theBombPurcentToAppear},
      {"flappy bird", main->_theFlappyBirdPurcentToAppear},
      {"freeze", main->_theFreezePurcentToAppear},
      {"randomize", main->_theRandomizePurcentToAppear},
      {"increase time", main->_theIncreasetimePurcentToAppear},
      {"reset time", main->_theResetimePurcentToAppear},
      {"joker", main->_theJokerGemPurcentToAppear},
  };
  // Starting at zero makes the first special need a share of its own as well. With bounds 1, 1.5
  // and 1.5 the third would fail, as no draw could fall between the last two.
  float before = 0;
  for (const auto& [name, bound] : order) {
    EXPECT_GT(bound, before) << name << " would never be drawn";
    before = bound;
  }
  // After the loop this is the joker's bound, the highest of the list, and so the limit for all
  // the specials together.
  EXPECT_LT(before, 10.0f) << "specials should stay rare at the start";
  // The timer gains 0.001 a frame; at 60 frames a second the time is up after about 60 s.
  ASSERT_GT(main->_timerCoef, 0);
  // A coefficient of about 0.278 gives 1 / 0.000278 = 3600 frames, or 60 seconds. The check above
  // keeps the division away from zero.
  float seconds = 1.0f / (0.001f * main->_timerCoef) / 60.0f;
  EXPECT_NEAR(seconds, 60.0f, 3.0f);
  EXPECT_GT(main->_Amount, 1.0f);
  EXPECT_GT(main->_scoreIncrement, 0);
  EXPECT_EQ(main->_gridWidth, 7);
  EXPECT_EQ(main->_gridHeight, 9);
}

TEST_F(GameScene, GemKindsAreToldApartByNameAndTouchedAsWholeCells) {
  load();
  // A copy, so adding the specials below leaves the game's own list as it was.
  std::vector<Obj> kinds = main->_listOfGems;
  for (Obj s :
       {main->_theJokerGem, main->_theRandomizeGem, main->_theChangeFateGem,
        main->_theFlappyBirdGem, main->_theResetimeGem, main->_theBlackHoleGem, main->_theBombGem,
        main->_theFreezeGem, main->_theIncreasetimeGem, main->_theBlindnessGem})
    kinds.push_back(s);
  // Starts with the placeholder's name, so a gem named like an empty cell is caught as a duplicate
  // too.
  std::set<std::string> names = {Main::CopyName(main->_emptyGameobject)};
  EXPECT_EQ(Main::CopyName(main->_emptyGameobject), "Empty(Clone)");
  for (Obj k : kinds) {
    EXPECT_TRUE(names.insert(Main::CopyName(k)).second) << k->name() << " is named twice";
    auto* sprite = k->get<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr) << k->name();
    EXPECT_NE(sprite->sprite, nullptr) << k->name();
    // The picture may be a little narrower than its cell but never reaches into the next one, as
    // cells are one unit apart.
    EXPECT_GE(sprite->size.x, 0.8f) << k->name();
    EXPECT_LE(sprite->size.x, 1.0f) << k->name();
    auto* box = k->get<BoxCollider2D>();
    ASSERT_NE(box, nullptr) << k->name();
    EXPECT_TRUE(box->isTrigger) << k->name();
    // The touch area is the full cell even where the picture is smaller, so neighbouring cells
    // meet and no tap falls between them.
    EXPECT_FLOAT_EQ(box->size.x, 1.0f) << k->name();
    EXPECT_FLOAT_EQ(box->size.y, 1.0f) << k->name();
  }
  // The bird is found by name too: it may not pass for a gem.
  Obj bird = main->_theFlappyBirdCharacter;
  // Relies on names holding the placeholder and all the gem kinds by now, so this has to come
  // after the loop.
  EXPECT_FALSE(names.count(Main::CopyName(bird)));
  ASSERT_NE(bird->get<Bird>(), nullptr);
  EXPECT_GT(bird->get<Bird>()->tapForce, 0);
  ASSERT_NE(bird->get<RigidBody2D>(), nullptr);
  ASSERT_NE(bird->get<CircleCollider2D>(), nullptr);
  EXPECT_TRUE(bird->get<CircleCollider2D>()->isTrigger);
  // The placeholder is hit by taps but shows nothing.
  EXPECT_EQ(main->_emptyGameobject->get<Renderer>(), nullptr);
  EXPECT_NE(main->_emptyGameobject->get<BoxCollider2D>(), nullptr);
}

TEST_F(GameScene, SpecialGemsCarryTheTagsOfTheirEffectRows) {
  load();
  // The joker, change fate, flappy bird and freeze gems have no row here, so their tags are not
  // checked.
  const struct {
    Obj templ;
    const char* tag;
  } rows[] = {{main->_theRandomizeGem, "RandomizeMatch"},  {main->_theResetimeGem, "ResetTime"},
              {main->_theBlackHoleGem, "BlackHole"},       {main->_theBombGem, "Bomb"},
              {main->_theIncreasetimeGem, "IncreaseTime"}, {main->_theBlindnessGem, "Blindness"}};
  for (const auto& r : rows) EXPECT_EQ(r.templ->tag(), r.tag) << r.templ->name();
  // Ordinary gems must carry none of the special tags.
  for (Obj g : main->_listOfGems) EXPECT_EQ(g->tag(), "Untagged") << g->name();
}

TEST_F(GameScene, FadedObjectsKeepTheirHueWhenGreenAndBlueTradePlaces) {
  load();
  // Every fade of the board ends at (r, b, g, alpha); a material colour with g != b would
  // change hue while it fades. The message fades its whole hierarchy, the others their
  // own renderer.
  for (Renderer* r : main->_Message->getInHierarchy<Renderer>(true))
    EXPECT_FLOAT_EQ(r->color.g, r->color.b) << r->gameObject().name();
  // With equal green and blue the swap changes nothing: (1, 0.5, 0.5) stays as it is, while (1,
  // 0.8, 0.2) would drift to (1, 0.2, 0.8).
  for (Obj o : {main->_CountDown, main->_LevelTextValue, main->_theBlackHoleToAnimate,
                main->_theFreezeEffect, main->_theBlindnessToAnimate, main->_theResetimeGem,
                main->_theIncreasetimeGem}) {
    Renderer* r = o->get<Renderer>();
    ASSERT_NE(r, nullptr) << o->name() << " has nothing to fade";
    EXPECT_FLOAT_EQ(r->color.g, r->color.b) << o->name();
  }
  for (Obj o : {main->_Message, main->_CountDown, main->_LevelTextValue})
    EXPECT_NE(o->get<TextMesh>(), nullptr) << o->name() << " needs a world text";
}

// ---- layout -------------------------------------------------------------------------

TEST_F(GameScene, EveryCellIsInViewAndATapThereReachesItsGem) {
  load();
  // 120 frames of a sixtieth of a second are two seconds of game time.
  step(120);  // the first fill has dropped into place
  Box v = view();
  // Cell centres lie on whole world coordinates, so the board reaches half a unit beyond the first
  // and last: with 7 columns from -0.5 to 6.5.
  ASSERT_TRUE(boardArea().inside(v));
  for (int c = 0; c < main->_gridWidth; ++c)
    for (int r = 0; r < main->_gridHeight; ++r) {
      Obj cell = main->_arrayOfShapes.at(c, r);
      // Needed before the comparison: an empty cell could otherwise equal a query that hit
      // nothing.
      ASSERT_TRUE(cell);
      // Column and row serve directly as the world point, which is the centre of the cell.
      EXPECT_EQ(engine.physics().pointQuery({float(c), float(r)}), cell)
          << "something covers cell " << c << "," << r;
    }
}

TEST_F(GameScene, HudSitsAroundTheBoardAndThePauseButtonTakesTaps) {
  load();
  Box v = view(), board = boardArea();
  for (Obj o : {main->object(), main->_Level, main->_LevelTextValue, main->_PauseButton}) {
    Vec3 p = o->position();
    // A box of no size tests the position alone; inside() accepts it because its comparisons
    // include the edges.
    EXPECT_TRUE(Box({p.x, p.y, p.x, p.y}).inside(v)) << o->name() << " is out of view";
  }
  for (Obj o : {main->_PauseButton, named("LevelFrame"), named("TimeFrame")}) {
    Box b = spriteBounds(o);
    EXPECT_TRUE(b.inside(v)) << o->name() << " leaves the screen";
    // Overlap is strict, so a frame may touch the edge of the board without counting as covering
    // it.
    EXPECT_FALSE(b.overlaps(board)) << o->name() << " covers the board";
  }
  Vec3 p = main->_PauseButton->position();
  // The query takes no depth, so this shows that nothing else claims a tap at the button's centre.
  EXPECT_EQ(engine.physics().pointQuery({p.x, p.y}), main->_PauseButton);
  EXPECT_LT(p.z, -1.0f) << "taps take the nearest collider; the button must be nearer than cells";
}

TEST_F(GameScene, MenusWaitOffScreenAndFitWhereTheyAreMovedTo) {
  load();
  Box v = view();
  // Each row is an object and the height it is moved to. The reload and menu buttons come twice
  // because they are checked at two heights.
  const struct {
    Obj o;
    float shownY;
  } moves[] = {{main->_PausedBackground, 4.0f}, {main->_PlayButton, 3.5f},
               {main->_ReloadButton, 3.5f},     {main->_MenuButton, 3.5f},
               {main->_ReloadButton, 1.7f},     {main->_MenuButton, 1.7f},
               {main->_TimeIsUp, -0.85f},       {main->_ScoreBoard, 5.0f}};
  for (const auto& m : moves) {
    Vec3 start = m.o->position();
    // Measured with all children, so no part of a waiting panel may peek into view.
    EXPECT_FALSE(spriteBounds(m.o).overlaps(v)) << m.o->name() << " shows before it is called";
    m.o->setPosition({start.x, m.shownY, start.z});
    // Here only the object's own sprite counts, since a child such as a backdrop may be larger
    // than the screen.
    EXPECT_TRUE(spriteBounds(m.o, false).inside(v))
        << m.o->name() << " does not fit at y " << m.shownY;
    // Put back because a button with a second row must be off screen again when that row begins,
    // and because the buttons are compared below at their starting places.
    m.o->setPosition(start);
  }
  // The three buttons of the pause menu stand side by side on its panel.
  std::vector<Obj> buttons = {main->_MenuButton, main->_PlayButton, main->_ReloadButton};
  for (size_t i = 0; i < buttons.size(); ++i) {
    ASSERT_NE(buttons[i]->get<BoxCollider2D>(), nullptr) << buttons[i]->name();
    // Starting at i + 1 compares each pair once and never a button with itself: 0-1, 0-2 and 1-2.
    for (size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_FALSE(spriteBounds(buttons[i]).overlaps(spriteBounds(buttons[j])))
          << buttons[i]->name() << " and " << buttons[j]->name();
  }
  // The score board shows its four texts as children.
  for (Obj t : {main->_CurrentScore, main->_BestScore, main->_CurrentLevel, main->_BestLevel}) {
    ASSERT_NE(t->get<TextMesh>(), nullptr) << t->name();
    // Climbs the parents until the score board or the top of the hierarchy. A text that hangs
    // elsewhere ends with an empty object, and the comparison fails.
    Obj up = t;
    while (up && up != main->_ScoreBoard) up = up->parent();
    EXPECT_EQ(up, main->_ScoreBoard) << t->name() << " does not move with the score board";
  }
}

TEST_F(GameScene, TheTutorialCoversTheBoardUntilItIsSentAway) {
  // The tutorial record is left unset, so the scene starts as it does for a new player.
  load(/*tutorialSeen=*/false);
  Obj tutorial = main->_Tutorial;
  // The board is the inner box here: the panel has to reach past it on all four sides or at least
  // meet its edges.
  EXPECT_TRUE(boardArea().inside(spriteBounds(tutorial)));
  EXPECT_LT(tutorial->position().z, -1.0f) << "the panel must be drawn over the gems";
  tutorial->setLocalPosition({100, 0, -10});
  // No frame has to run after the move, as spriteBounds reads the positions at the moment it is
  // called.
  EXPECT_FALSE(spriteBounds(tutorial).overlaps(view()));
}

TEST_F(GameScene, BarsFillFromTheirLeftEdge) {
  load();
  for (Obj bar : {main->_Time, main->_Level}) {
    Vec3 s = bar->localScale();
    // Only the x scale matters for the fill. A full bar from -2 to 2 must shrink to -2 to -1; one
    // scaled about its centre would give -0.5 to 0.5 and fail. The zero depth does not affect the
    // measured box.
    bar->setLocalScale({0.25f, s.y, 0});
    Box quarter = spriteBounds(bar);
    bar->setLocalScale({1, s.y, 0});
    Box full = spriteBounds(bar);
    // An empty box counts as inside any view and overlaps nothing, so the last two checks would
    // pass for a bar without sprites.
    ASSERT_FALSE(full.empty()) << bar->name() << " draws nothing";
    EXPECT_NEAR(quarter.left, full.left, 1e-4f) << bar->name();
    EXPECT_NEAR(quarter.right - quarter.left, 0.25f * (full.right - full.left), 1e-4f)
        << bar->name();
    EXPECT_TRUE(full.inside(view())) << bar->name();
    EXPECT_FALSE(full.overlaps(boardArea())) << bar->name();
  }
}

// ---- a whole game -------------------------------------------------------------------

TEST_F(GameScene, AnUntouchedGameEndsWithTheScoreBoardInView) {
  load();
  // The cap turns a game that never ends into a failure instead of a hang: 20000 frames are about
  // 333 seconds, over five times the expected minute.
  int frames = 0;
  while (!main->isEnded && frames < 20000) step(1), ++frames;
  ASSERT_TRUE(main->isEnded) << "the time never ran out";
  // Three more seconds, because the end of the time only starts these moves.
  step(180);  // banner, sounds, records and the board's moves
  Box v = view();
  for (Obj o : {main->_TimeIsUp, main->_ScoreBoard, main->_MenuButton, main->_ReloadButton})
    EXPECT_TRUE(spriteBounds(o, false).inside(v)) << o->name() << " did not come into view";
  // Compares with plain digits, so the text may hold no label or separators around the score.
  EXPECT_EQ(Main::GetText(main->_CurrentScore), std::to_string(main->_scoreTotal));
  Vec3 menu = main->_MenuButton->position();
  EXPECT_EQ(engine.physics().pointQuery({menu.x, menu.y}), main->_MenuButton)
      << "the menu button must take taps over the score board";
}

}  // namespace
}  // namespace gt::testing
