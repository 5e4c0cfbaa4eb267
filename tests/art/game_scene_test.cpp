// The game scene as shipped: its designer values, its layout on the portrait screen and
// the sound clips it plays, checked through the real scene loader and frame loop.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/registry.h"
#include "board/main.h"
#include "platform/engine.h"
#include "powers/bird.h"

namespace gt {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// An axis-aligned box in world units.
struct Box {
  float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
  bool empty() const { return left > right; }
  void add(const Box& b) {
    left = std::min(left, b.left), bottom = std::min(bottom, b.bottom);
    right = std::max(right, b.right), top = std::max(top, b.top);
  }
  bool inside(const Box& outer) const {
    return left >= outer.left && right <= outer.right && bottom >= outer.bottom && top <= outer.top;
  }
  bool overlaps(const Box& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

/// What an object's sprites cover as they are placed now: with `children`, its whole
/// hierarchy's (a panel's backdrop included), else its own sprite's.
Box spriteBounds(Obj o, bool children = true) {
  Box b;
  std::vector<SpriteRenderer*> sprites = o->getInHierarchy<SpriteRenderer>();
  if (!children) sprites = {o->get<SpriteRenderer>()};
  for (SpriteRenderer* s : sprites) {
    if (!s) continue;
    const GameObject& g = s->gameObject();
    Vec3 p = g.position(), k = g.lossyScale();
    float hw = std::fabs(s->size.x * k.x) / 2, hh = std::fabs(s->size.y * k.y) / 2;
    b.add({p.x - hw, p.y - hh, p.x + hw, p.y + hh});
  }
  return b;
}

class GameScene : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets", 11}};
  Main* main = nullptr;

  /// Loads "Game" with the tutorial already seen (or not) and runs its first frame.
  void load(bool tutorialSeen = true) {
    engine.log().setEcho(false);
    registerGameComponents(engine);
    if (tutorialSeen) engine.prefs().setInt("Tutorial", 1);
    std::string error;
    ASSERT_TRUE(engine.loadScene("Game", {}, &error)) << error;
    engine.frame(kFrame);
    auto mains = engine.findAll<Main>();
    ASSERT_EQ(mains.size(), 1u);
    main = mains[0];
  }
  void step(int frames) {
    for (int i = 0; i < frames; ++i) engine.frame(kFrame);
  }
  /// The visible world rectangle of the camera.
  Box view() const {
    Vec3 lo = engine.camera().screenToWorld({0, 960}), hi = engine.camera().screenToWorld({540, 0});
    return {lo.x, lo.y, hi.x, hi.y};
  }
  Box boardArea() const {
    return {-0.5f, -0.5f, float(main->_gridWidth) - 0.5f, float(main->_gridHeight) - 0.5f};
  }
  Obj named(const char* name) {
    Obj o = engine.find(name);
    EXPECT_TRUE(o) << "no object " << name;
    return o;
  }
};

// ---- designer values ----------------------------------------------------------------

TEST_F(GameScene, EveryDesignerReferenceOfMainIsSet) {
  load();
  const std::set<std::string> runTime = {"_currentIndicator", "_FirstObject", "_SecondObject",
                                         "_currentFlappyBirdCharacter", "_currentParticleEffets"};
  const ComponentType* type = engine.components().find("Main");
  ASSERT_NE(type, nullptr);
  int checked = 0;
  for (const FieldDesc& f : type->fields) {
    if (runTime.count(f.name)) continue;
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
  // 32 templates, 15 scene objects, 17 clips and the gem list.
  EXPECT_EQ(checked, 65);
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
  float before = 0;
  for (const auto& [name, bound] : order) {
    EXPECT_GT(bound, before) << name << " would never be drawn";
    before = bound;
  }
  EXPECT_LT(before, 10.0f) << "specials should stay rare at the start";
  // The timer gains 0.001 a frame; at 60 frames a second the time is up after about 60 s.
  ASSERT_GT(main->_timerCoef, 0);
  float seconds = 1.0f / (0.001f * main->_timerCoef) / 60.0f;
  EXPECT_NEAR(seconds, 60.0f, 3.0f);
  EXPECT_GT(main->_Amount, 1.0f);
  EXPECT_GT(main->_scoreIncrement, 0);
  EXPECT_EQ(main->_gridWidth, 7);
  EXPECT_EQ(main->_gridHeight, 9);
}

TEST_F(GameScene, GemKindsAreToldApartByNameAndTouchedAsWholeCells) {
  load();
  std::vector<Obj> kinds = main->_listOfGems;
  for (Obj s : {main->_theJokerGem, main->_theRandomizeGem, main->_theChangeFateGem,
                main->_theFlappyBirdGem, main->_theResetimeGem, main->_theBlackHoleGem,
                main->_theBombGem, main->_theFreezeGem, main->_theIncreasetimeGem,
                main->_theBlindnessGem})
    kinds.push_back(s);
  std::set<std::string> names = {Main::CopyName(main->_emptyGameobject)};
  EXPECT_EQ(Main::CopyName(main->_emptyGameobject), "Empty(Clone)");
  for (Obj k : kinds) {
    EXPECT_TRUE(names.insert(Main::CopyName(k)).second) << k->name() << " is named twice";
    auto* sprite = k->get<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr) << k->name();
    EXPECT_NE(sprite->sprite, nullptr) << k->name();
    EXPECT_GE(sprite->size.x, 0.8f) << k->name();
    EXPECT_LE(sprite->size.x, 1.0f) << k->name();
    auto* box = k->get<BoxCollider2D>();
    ASSERT_NE(box, nullptr) << k->name();
    EXPECT_TRUE(box->isTrigger) << k->name();
    EXPECT_FLOAT_EQ(box->size.x, 1.0f) << k->name();
    EXPECT_FLOAT_EQ(box->size.y, 1.0f) << k->name();
  }
  // The bird is found by name too: it may not pass for a gem.
  Obj bird = main->_theFlappyBirdCharacter;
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
  const struct {
    Obj templ;
    const char* tag;
  } rows[] = {{main->_theRandomizeGem, "RandomizeMatch"}, {main->_theResetimeGem, "ResetTime"},
              {main->_theBlackHoleGem, "BlackHole"},      {main->_theBombGem, "Bomb"},
              {main->_theIncreasetimeGem, "IncreaseTime"}, {main->_theBlindnessGem, "Blindness"}};
  for (const auto& r : rows) EXPECT_EQ(r.templ->tag(), r.tag) << r.templ->name();
  for (Obj g : main->_listOfGems) EXPECT_EQ(g->tag(), "Untagged") << g->name();
}

TEST_F(GameScene, FadedObjectsKeepTheirHueWhenGreenAndBlueTradePlaces) {
  load();
  // Every fade of the board ends at (r, b, g, alpha); a material colour with g != b would
  // change hue while it fades. The message fades its whole hierarchy, the others their
  // own renderer.
  for (Renderer* r : main->_Message->getInHierarchy<Renderer>(true))
    EXPECT_FLOAT_EQ(r->color.g, r->color.b) << r->gameObject().name();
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
  step(120);  // the first fill has dropped into place
  Box v = view();
  ASSERT_TRUE(boardArea().inside(v));
  for (int c = 0; c < main->_gridWidth; ++c)
    for (int r = 0; r < main->_gridHeight; ++r) {
      Obj cell = main->_arrayOfShapes.at(c, r);
      ASSERT_TRUE(cell);
      EXPECT_EQ(engine.physics().pointQuery({float(c), float(r)}), cell)
          << "something covers cell " << c << "," << r;
    }
}

TEST_F(GameScene, HudSitsAroundTheBoardAndThePauseButtonTakesTaps) {
  load();
  Box v = view(), board = boardArea();
  for (Obj o : {main->object(), main->_Level, main->_LevelTextValue, main->_PauseButton}) {
    Vec3 p = o->position();
    EXPECT_TRUE(Box({p.x, p.y, p.x, p.y}).inside(v)) << o->name() << " is out of view";
  }
  for (Obj o : {main->_PauseButton, named("LevelFrame"), named("TimeFrame")}) {
    Box b = spriteBounds(o);
    EXPECT_TRUE(b.inside(v)) << o->name() << " leaves the screen";
    EXPECT_FALSE(b.overlaps(board)) << o->name() << " covers the board";
  }
  Vec3 p = main->_PauseButton->position();
  EXPECT_EQ(engine.physics().pointQuery({p.x, p.y}), main->_PauseButton);
  EXPECT_LT(p.z, -1.0f) << "taps take the nearest collider; the button must be nearer than cells";
}

TEST_F(GameScene, MenusWaitOffScreenAndFitWhereTheyAreMovedTo) {
  load();
  Box v = view();
  const struct {
    Obj o;
    float shownY;
  } moves[] = {{main->_PausedBackground, 4.0f}, {main->_PlayButton, 3.5f},
               {main->_ReloadButton, 3.5f},     {main->_MenuButton, 3.5f},
               {main->_ReloadButton, 1.7f},     {main->_MenuButton, 1.7f},
               {main->_TimeIsUp, -0.85f},       {main->_ScoreBoard, 5.0f}};
  for (const auto& m : moves) {
    Vec3 start = m.o->position();
    EXPECT_FALSE(spriteBounds(m.o).overlaps(v)) << m.o->name() << " shows before it is called";
    m.o->setPosition({start.x, m.shownY, start.z});
    EXPECT_TRUE(spriteBounds(m.o, false).inside(v)) << m.o->name() << " does not fit at y " << m.shownY;
    m.o->setPosition(start);
  }
  // The three buttons of the pause menu stand side by side on its panel.
  std::vector<Obj> buttons = {main->_MenuButton, main->_PlayButton, main->_ReloadButton};
  for (size_t i = 0; i < buttons.size(); ++i) {
    ASSERT_NE(buttons[i]->get<BoxCollider2D>(), nullptr) << buttons[i]->name();
    for (size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_FALSE(spriteBounds(buttons[i]).overlaps(spriteBounds(buttons[j])))
          << buttons[i]->name() << " and " << buttons[j]->name();
  }
  // The score board shows its four texts as children.
  for (Obj t : {main->_CurrentScore, main->_BestScore, main->_CurrentLevel, main->_BestLevel}) {
    ASSERT_NE(t->get<TextMesh>(), nullptr) << t->name();
    Obj up = t;
    while (up && up != main->_ScoreBoard) up = up->parent();
    EXPECT_EQ(up, main->_ScoreBoard) << t->name() << " does not move with the score board";
  }
}

TEST_F(GameScene, TheTutorialCoversTheBoardUntilItIsSentAway) {
  load(/*tutorialSeen=*/false);
  Obj tutorial = main->_Tutorial;
  EXPECT_TRUE(boardArea().inside(spriteBounds(tutorial)));
  EXPECT_LT(tutorial->position().z, -1.0f) << "the panel must be drawn over the gems";
  tutorial->setLocalPosition({100, 0, -10});
  EXPECT_FALSE(spriteBounds(tutorial).overlaps(view()));
}

TEST_F(GameScene, BarsFillFromTheirLeftEdge) {
  load();
  for (Obj bar : {main->_Time, main->_Level}) {
    Vec3 s = bar->localScale();
    bar->setLocalScale({0.25f, s.y, 0});
    Box quarter = spriteBounds(bar);
    bar->setLocalScale({1, s.y, 0});
    Box full = spriteBounds(bar);
    ASSERT_FALSE(full.empty()) << bar->name() << " draws nothing";
    EXPECT_NEAR(quarter.left, full.left, 1e-4f) << bar->name();
    EXPECT_NEAR(quarter.right - quarter.left, 0.25f * (full.right - full.left), 1e-4f) << bar->name();
    EXPECT_TRUE(full.inside(view())) << bar->name();
    EXPECT_FALSE(full.overlaps(boardArea())) << bar->name();
  }
}

// ---- a whole game -------------------------------------------------------------------

TEST_F(GameScene, AnUntouchedGameEndsWithTheScoreBoardInView) {
  load();
  int frames = 0;
  while (!main->isEnded && frames < 20000) step(1), ++frames;
  ASSERT_TRUE(main->isEnded) << "the time never ran out";
  step(180);  // banner, sounds, records and the board's moves
  Box v = view();
  for (Obj o : {main->_TimeIsUp, main->_ScoreBoard, main->_MenuButton, main->_ReloadButton})
    EXPECT_TRUE(spriteBounds(o, false).inside(v)) << o->name() << " did not come into view";
  EXPECT_EQ(Main::GetText(main->_CurrentScore), std::to_string(main->_scoreTotal));
  Vec3 menu = main->_MenuButton->position();
  EXPECT_EQ(engine.physics().pointQuery({menu.x, menu.y}), main->_MenuButton)
      << "the menu button must take taps over the score board";
}

// ---- sprites -------------------------------------------------------------------------

/// The width over the height of an SVG's view box, or 0 when it has none.
float viewBoxAspect(const std::string& svg) {
  std::smatch m;
  static const std::regex box(R"re(viewBox="\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)")re");
  if (!std::regex_search(svg, m, box)) return 0;
  return std::stof(m[1].str()) / std::stof(m[2].str());
}

/// The share of pixels at least a tenth opaque when the picture is rasterised as the
/// game does it.
float coverage(const Sprite& s, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), int(s.bytes.size()));
  SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!raw) return -1;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return -1;
  int seen = 0;
  for (int y = 0; y < rgba->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) seen += row[x * 4 + 3] > 25;
  }
  float share = float(seen) / float(rgba->w * rgba->h);
  SDL_FreeSurface(rgba);
  return share;
}

TEST_F(GameScene, EverySpriteDrawsSomethingAtItsOwnProportions) {
  load();
  // Every picture the scene names, with the proportions it is drawn at: sprites at their
  // size, particles square.
  std::map<const Sprite*, std::set<std::string>> uses;
  std::map<const Sprite*, float> drawnAspect;
  for (const Obj& o : engine.objects().all()) {
    for (SpriteRenderer* r : o->getInHierarchy<SpriteRenderer>(true))
      if (r->sprite) uses[r->sprite].insert(r->gameObject().name()), drawnAspect[r->sprite] = r->size.x / r->size.y;
    for (ParticleBurst* b : o->getInHierarchy<ParticleBurst>(true))
      if (b->sprite) uses[b->sprite].insert(b->gameObject().name()), drawnAspect[b->sprite] = 1;
  }
  ASSERT_GE(uses.size(), 40u);
  for (const auto& [sprite, users] : uses) {
    ASSERT_TRUE(sprite->svg) << sprite->path;
    float aspect = viewBoxAspect(sprite->bytes);
    ASSERT_GT(aspect, 0) << sprite->path << " has no view box";
    EXPECT_NEAR(aspect / drawnAspect[sprite], 1.0f, 0.02f)
        << sprite->path << " is stretched where " << *users.begin() << " draws it";
    int h = 64, w = std::max(1, int(std::lround(64 * aspect)));
    float share = coverage(*sprite, w, h);
    EXPECT_GT(share, 0.03f) << sprite->path << " draws (almost) nothing";
  }
}

// ---- sound clips ---------------------------------------------------------------------

/// A 16-bit PCM WAV file read whole: its format and samples.
struct Wav {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

bool readWav(const std::filesystem::path& file, Wav& w, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), {});
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
           uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
  };
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); };
  if (d.size() < 12 || d.compare(0, 4, "RIFF") || d.compare(8, 4, "WAVE")) return why = "not RIFF/WAVE", false;
  for (size_t at = 12; at + 8 <= d.size();) {
    uint32_t len = u32(at + 4);
    if (at + 8 + len > d.size()) return why = "chunk runs past the end", false;
    if (!d.compare(at, 4, "fmt ") && len >= 16) {
      w.format = u16(at + 8), w.channels = u16(at + 10), w.rate = u32(at + 12), w.bits = u16(at + 22);
    } else if (!d.compare(at, 4, "data")) {
      for (size_t i = 0; i + 1 < len; i += 2) w.samples.push_back(int16_t(u16(at + 8 + i)));
    }
    at += 8 + len + (len & 1);
  }
  if (w.samples.empty()) return why = "no samples", false;
  return true;
}

TEST_F(GameScene, EverySoundIsAShortSoftDistinctClip) {
  load();
  const std::vector<std::pair<const char*, ClipRef>> clips = {
      {"MatchSound", main->MatchSound},         {"JokerMatchSound", main->JokerMatchSound},
      {"RandomizeSound", main->RandomizeSound}, {"ChangeFateSound", main->ChangeFateSound},
      {"FlappySound", main->FlappySound},       {"ResetTimeSound", main->ResetTimeSound},
      {"BlackHoleSound", main->BlackHoleSound}, {"BombermanSound", main->BombermanSound},
      {"FreezeSound", main->FreezeSound},       {"IncreaseTimeSound", main->IncreaseTimeSound},
      {"BlindnessSound", main->BlindnessSound}, {"PowerSound", main->PowerSound},
      {"MenuSound", main->MenuSound},           {"LevelUpSound", main->LevelUpSound},
      {"TimeUpSound", main->TimeUpSound},       {"BestScoreSound", main->BestScoreSound},
      {"EndSound", main->EndSound}};
  std::set<std::string> paths;
  for (const auto& [field, clip] : clips) {
    ASSERT_NE(clip, nullptr) << field;
    EXPECT_TRUE(paths.insert(clip->path).second) << field << " shares " << clip->path;
    Wav w;
    std::string why;
    ASSERT_TRUE(readWav(clip->file, w, why)) << clip->path << ": " << why;
    EXPECT_EQ(w.format, 1) << clip->path << " is not PCM";
    EXPECT_EQ(w.channels, 1) << clip->path;
    EXPECT_EQ(w.bits, 16) << clip->path;
    EXPECT_EQ(w.rate, 44100u) << clip->path;
    double seconds = double(w.samples.size()) / 44100.0;
    EXPECT_GE(seconds, 0.1) << clip->path;
    EXPECT_LE(seconds, 1.2) << clip->path;
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32000) << clip->path << " clips";
    EXPECT_GT(peak, 8000) << clip->path << " is nearly silent";
    // Soft edges: no click at the start or the end.
    EXPECT_LT(std::abs(int(w.samples.front())), 300) << clip->path;
    EXPECT_LT(std::abs(int(w.samples.back())), 300) << clip->path;
  }
}

}  // namespace
}  // namespace gt
