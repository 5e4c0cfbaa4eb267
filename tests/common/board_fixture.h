// A small game board built in code, without scene files, for the board and power tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/registry.h"
#include "board/main.h"
#include "platform/engine.h"

namespace gt::testing {

/// An engine with a Main on an object "Board" (sound source and score text), templates
/// for six gem kinds "GemA".."GemF", the ten specials, the placeholder "Empty" and the
/// effects, and the scene objects Main expects. Every template carries a 1 by 1 box
/// collider (trigger) and a sprite renderer, so point queries and colour tweens work.
///
/// Nothing has run after SetUp(): call start() to run the first frame (load and start
/// steps, then the first frame step), step(n) for more frames.
class BoardFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  Engine engine;
  Main* main = nullptr;
  Obj board;
  std::vector<Obj> gems;  // GemA..GemF
  Obj empty, joker, randomize, changeFate, flappy, resetTime, blackHole, bomb, freeze, increaseTime,
      blindness;

  /// Override to change the designer values before start().
  virtual void configure(Main& m) { (void)m; }

  void SetUp() override {
    engine.log().setEcho(false);
    registerGameComponents(engine);
    engine.camera().position = {3, 4.5f, -10};
    engine.camera().size = 8;
    auto& store = engine.objects();
    auto makeTemplate = [&](const std::string& name, const std::string& tag = "Untagged") {
      Obj o = store.create(name, {}, true);
      o->setTag(tag);
      o->add<SpriteRenderer>();
      auto& box = o->add<BoxCollider2D>();
      box.isTrigger = true;
      return o;
    };
    for (char c = 'A'; c <= 'F'; ++c) gems.push_back(makeTemplate(std::string("Gem") + c));
    empty = makeTemplate("Empty");
    joker = makeTemplate("Joker");
    randomize = makeTemplate("Randomize", "RandomizeMatch");
    changeFate = makeTemplate("ChangeFate");
    flappy = makeTemplate("FlappyBird");
    resetTime = makeTemplate("ResetTime", "ResetTime");
    blackHole = makeTemplate("BlackHole", "BlackHole");
    bomb = makeTemplate("Bomb", "Bomb");
    freeze = makeTemplate("Freeze");
    increaseTime = makeTemplate("IncreaseTime", "IncreaseTime");
    blindness = makeTemplate("Blindness", "Blindness");
    auto effect = [&](const std::string& name) { return makeTemplate(name); };
    auto text = [&](const std::string& name, bool isTemplate) {
      Obj o = store.create(name, {}, isTemplate);
      o->add<TextMesh>();
      return o;
    };
    auto object = [&](const std::string& name, Vec3 at) {
      Obj o = store.create(name);
      o->setPosition(at);
      o->add<SpriteRenderer>();
      o->add<BoxCollider2D>();
      return o;
    };

    board = store.create("Board");
    board->add<SoundSource>();
    board->add<TextMesh>();
    main = &board->add<Main>();
    Main& m = *main;
    m._gridWidth = 7;
    m._gridHeight = 9;
    m._listOfGems = gems;
    m._emptyGameobject = empty;
    m._theJokerGem = joker;
    m._theRandomizeGem = randomize;
    m._theChangeFateGem = changeFate;
    m._theFlappyBirdGem = flappy;
    m._theResetimeGem = resetTime;
    m._theBlackHoleGem = blackHole;
    m._theBombGem = bomb;
    m._theFreezeGem = freeze;
    m._theIncreasetimeGem = increaseTime;
    m._theBlindnessGem = blindness;
    m._indicator = effect("Indicator");
    m._particleEffect = effect("Sparkle");
    m._particleEffectWhenMatch = effect("MatchEffect");
    m._particleEffectWhenMatchTheJoker = effect("JokerEffect");
    m._randomizeGemEffectWhenMatch = effect("RandomizeEffect");
    m._changeFateGemEffectWhenMatch = effect("ChangeFateEffect");
    m._flappyBirdGemEffectWhenMatch = effect("FlappyEffect");
    m._theResetimeGemEffectWhenMatch = effect("ResetTimeEffect");
    m._theBlackHoleGemEffectWhenMatch = effect("BlackHoleEffect");
    m._theBlackHoleToAnimate = effect("Hole");
    m._theBombGemEffectWhenMatch = effect("BombEffect");
    m._theBombExplosion = effect("Explosion");
    m._theFreezeGemEffectWhenMatch = effect("FreezeEffect");
    m._theFreezeEffect = effect("Ice");
    m._theIncreasetimeGemEffectWhenMatch = effect("IncreaseTimeEffect");
    m._theBlindnessGemEffectWhenMatch = effect("BlindnessEffect");
    m._theBlindnessToAnimate = effect("Veil");
    m._MessageEffectWhenShown = effect("MessageEffect");
    m._Message = text("Message", true);
    m._CountDown = text("CountDown", true);
    m._Tutorial = object("Tutorial", {3, 4.5f, -8});
    m._Time = object("TimeBar", {0, -1, -1});
    m._Level = object("LevelBar", {0, 10, -1});
    m._LevelTextValue = text("LevelText", false);
    m._PauseButton = object("PauseButton", {6, 10.5f, -3});
    m._PlayButton = object("PlayButton", {1, 16, -6});
    m._ReloadButton = object("ReloadButton", {3, 16, -6});
    m._MenuButton = object("MenuButton", {5, 16, -6});
    m._PausedBackground = object("PausedBackground", {3, 16, -5});
    m._TimeIsUp = object("TimeIsUp", {3, 20, -6});
    m._ScoreBoard = object("ScoreBoard", {3, 20, -7});
    m._CurrentScore = text("CurrentScore", false);
    m._BestScore = text("BestScore", false);
    m._CurrentLevel = text("CurrentLevel", false);
    m._BestLevel = text("BestLevel", false);
    m._scoreIncrement = 10;
    m._timerCoef = 0.1f;
    m._Amount = 1.0f;
    m._theRandomizeNumberOfGems = 4;
    m._theBlackNumberOfGemsToAspire = 2;
    m._theBombNumberOfGemsToExplode = 2;
    m._theFreezeNumberOfGems = 2;
    m._theFreezeTimeToStay = 1;
    m._theBlindnessTimeToStay = 2;
    m._theResetimeAmount = 0.2f;
    m._theIncreasetimeAmount = 0.2f;
    m._theFlappyBirdStartingPosition = {0, 6, -3};
    m._flappyBirdCharacterXVelocity = 2;
    // The boards the tests lay by hand have no move; they keep them unless a test asks
    // for the refill of a board without moves.
    m._refillDeadBoard = false;
    configure(m);
  }

  void start() { engine.frame(kFrame); }
  /// Gives the engine a fresh recording sound device and returns it, so a test can read
  /// the plays, pauses and stops the board made on its sources.
  RecordingAudioDevice* recordSound() {
    auto device = std::make_unique<RecordingAudioDevice>();
    RecordingAudioDevice* raw = device.get();
    engine.audio().setDevice(std::move(device));
    return raw;
  }
  /// Markers and sparkles lie over the cells; in the game they cannot be hit, so a fixture
  /// that taps cells turns their colliders off (call it from configure()).
  static void makeMarkersUntouchable(Main& m) {
    for (Obj t : {m._indicator, m._particleEffect})
      if (auto* c = t->get<Collider2D>()) c->setEnabled(false);
  }
  /// Runs the first frame and the countdown, then lays a board without runs: play begins.
  void startAndPlay() {
    start();
    for (int i = 0; i < 600 && main->isCountingDown; ++i) step();
    ASSERT_FALSE(main->isCountingDown) << "the countdown never ended";
    fillWithoutMatches();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }
  /// "Fire1" and the primary pointer button go down in the next frame at a world point.
  void tapWorld(float x, float y) {
    engine.input().injectTap(engine.camera().worldToScreen({x, y, 0}));
  }
  /// Replaces the object of cell [x, y] by a fresh copy of `templ` at rest there.
  Obj place(int x, int y, Obj templ) {
    Obj& cell = main->_arrayOfShapes.at(x, y);
    if (cell) {
      engine.tweens().killAll(cell);
      engine.destroy(cell);
    }
    cell = engine.spawn(templ, {float(x), float(y), -1}, Quat{});
    return cell;
  }
  /// Fills the whole grid with a pattern of gem kinds in which no three in a line match.
  void fillWithoutMatches() {
    for (int x = 0; x < main->_arrayOfShapes.width(); ++x)
      for (int y = 0; y < main->_arrayOfShapes.height(); ++y)
        place(x, y, gems[size_t((x + 2 * y) % 3 + 3 * ((x / 2 + y / 2) % 2))]);
  }
  /// Lets every tween finish: steps until the engine holds no transform tween on a cell.
  void settle(int maxFrames = 600) {
    for (int i = 0; i < maxFrames && main->AnyCellMoving(); ++i) step();
  }
  std::string nameAt(int x, int y) const {
    const Obj& o = main->_arrayOfShapes.at(x, y);
    return o ? o->name() : std::string("<none>");
  }
};

}  // namespace gt::testing
