// Drawn components of the world: what sprites, world texts and particle bursts put in the draw
// list.
#include "platform/render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"

namespace gt {
namespace {

// One step is 1/60 s, so frame counts turn into time: 30 frames are half a second.
constexpr float kFrame = 1.0f / 60.0f;

/// A camera at the origin showing 10 units of height on the 540 by 960 screen: 96 px a unit.
class RenderTest : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{{}, 3}};
  Sprite gem{"sprites/gem.svg", {}, {}, true};

  void SetUp() override {
    engine.log().setEcho(false);
    engine.camera().position = {0, 0, -10};
    engine.camera().size = 5;
  }
  // Calls the component's own draw, so the list holds what this one component adds, without the
  // ordering across objects that engine.draw() gives.
  std::vector<DrawItem> drawn(const Renderer& r) {
    std::vector<DrawItem> out;
    r.draw(engine.camera(), out);
    return out;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
};

void expectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(RenderTest, SpritesArePlacedTurnedAndScaledInScreenPixels) {
  // Pixels come from 270 + 96x and 480 - 96y, as y grows downwards on screen. The root at (1, 2)
  // lands on (366, 288). In the second case the local (1, 0) is scaled by 2 to (2, 0), turned 90
  // degrees to (0, 2) and moved by (1, 0), which gives the same place. The child's y scale of -1
  // leaves a negative height, 1 * -1 * 2 * 96 = -192, which marks a mirrored picture.
  struct Case {
    const char* what;
    Vec3 parentAt;
    float parentTurn;
    Vec3 parentScale;
    Vec3 at;
    Vec3 scale;
    float turn;
    Vec2 size;
    Vec2 center, px;
    float angle;
  } cases[] = {
      {"a root", {}, 0, {1, 1, 1}, {1, 2, 0}, {2, 1, 1}, 30, {1, 1}, {366, 288}, {192, 96}, 30},
      {"a child of a turned, scaled parent",
       {1, 0, 0},
       90,
       {2, 2, 1},
       {1, 0, 0},
       {1, -1, 1},
       0,
       {0.5f, 1},
       {366, 288},
       {96, -192},
       90},
      {"off screen to the left",
       {},
       0,
       {1, 1, 1},
       {-4, 0, 0},
       {1, 1, 1},
       -45,
       {1, 2},
       {-114, 480},
       {96, 192},
       -45},
  };
  for (const Case& c : cases) {
    Obj parent = engine.objects().create("Parent");
    parent->setPosition(c.parentAt);
    parent->setRotation(Quat::fromZDegrees(c.parentTurn));
    parent->setLocalScale(c.parentScale);
    Obj o = engine.objects().create("Gem", parent);
    o->setLocalPosition(c.at);
    o->setLocalScale(c.scale);
    o->setLocalRotation(Quat::fromZDegrees(c.turn));
    auto& sr = o->add<SpriteRenderer>();
    sr.sprite = &gem;
    sr.size = c.size;
    sr.color = {1, 0.5f, 0.25f, 0.75f};
    auto items = drawn(sr);
    // The third case sits at x = 270 - 4 * 96 = -114, outside the screen, and still has to give
    // one item: the renderer does no culling.
    ASSERT_EQ(items.size(), 1u) << c.what;
    const DrawItem& it = items[0];
    EXPECT_EQ(it.kind, DrawItem::Kind::Sprite);
    EXPECT_EQ(it.sprite, &gem);
    expectNear(it.center, c.center, c.what);
    expectNear(it.size, c.px, c.what);
    // Turns add up in degrees and keep their world sign, though the y axis is flipped.
    EXPECT_NEAR(it.angle, c.parentTurn + c.turn, 1e-3) << c.what;
    EXPECT_EQ(it.color, (Color{1, 0.5f, 0.25f, 0.75f}));
    EXPECT_FALSE(it.ui);
  }
  // Without a picture nothing is drawn (the empty placeholder).
  Obj blank = engine.objects().create("Empty");
  EXPECT_TRUE(drawn(blank->add<SpriteRenderer>()).empty());
}

TEST_F(RenderTest, TextsUseTheirColourTimesTheMaterialAndScaleWithTheirObject) {
  engine.camera().position = {3, 4.5f, -10};
  engine.camera().size = 8;  // 60 px a unit
  Obj o = engine.objects().create("Score");
  o->setPosition({3, 6.5f, -1});
  o->setLocalScale({1, -2, 1});
  auto& t = o->add<TextMesh>();
  t.text = "120\nLevel 2";
  t.textColor = {1, 0.8f, 0.2f, 1};
  t.color = {0.5f, 1, 1, 0.5f};
  t.fontSize = 40;
  t.characterSize = 0.05f;
  t.anchor = "topLeft";
  auto items = drawn(t);
  ASSERT_EQ(items.size(), 1u);
  const DrawItem& it = items[0];
  EXPECT_EQ(it.kind, DrawItem::Kind::Text);
  EXPECT_EQ(it.text, "120\nLevel 2");
  EXPECT_NEAR(it.fontPx, 40 * 0.05f * 2 * 60, 1e-3);  // the y scale's size, not its sign
  EXPECT_EQ(it.anchor, TextAnchor::TopLeft);
  EXPECT_TRUE(it.bold);
  // The text is 2 units above the camera's centre: 480 - 2 * 60 = 360.
  expectNear(it.center, {270, 360}, "text");
  EXPECT_NEAR(it.color.r, 0.5f, 1e-6);
  EXPECT_NEAR(it.color.g, 0.8f, 1e-6);
  EXPECT_NEAR(it.color.a, 0.5f, 1e-6);

  // A fade of either colour shows; an empty text draws nothing.
  t.color.a = 0;
  // An alpha of 0 still yields an item, so indexing [0] holds; it is the empty text below that
  // yields none.
  EXPECT_EQ(drawn(t)[0].color.a, 0);
  t.text.clear();
  EXPECT_TRUE(drawn(t).empty());
}

TEST_F(RenderTest, ASceneDrawsFarThingsFirstAndTheUILast) {
  std::string error;
  ASSERT_TRUE(engine.loadSceneText("Look.json", R"({
    "camera": {"position": [0, 0, -10], "size": 5},
    "objects": [
      {"name": "Label", "components": [{"type": "UIText", "text": "Hi", "rect": [0, 0, 540, 40]}]},
      {"name": "Front", "position": [0, 0, -2], "components": [{"type": "TextMesh", "text": "front"}]},
      {"name": "Back", "position": [1, 1, 5], "components": [{"type": "TextMesh", "text": "back", "fontSize": 10}]},
      {"name": "Hidden", "active": false, "components": [{"type": "TextMesh", "text": "hidden"}]}
    ]})",
                                   {}, &error))
      << error;
  frames(1);
  DrawList list = engine.draw();
  // Three, not four: the inactive object is left out. From the camera at z -10 the text at z 5 is
  // farther than the one at z -2, so it comes first, and the label comes last although the file
  // lists it first.
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].text, "back");
  // The scene leaves characterSize out, so 0.02 is the default at work: 10 * 0.02 * 96 = 19.2 px.
  EXPECT_NEAR(list.items[0].fontPx, 10 * 0.02f * 96, 1e-3);
  expectNear(list.items[0].center, {366, 384}, "back");
  EXPECT_EQ(list.items[1].text, "front");
  EXPECT_EQ(list.items[2].text, "Hi");
  EXPECT_TRUE(list.items[2].ui);
}

TEST_F(RenderTest, ARedrawnListFollowsTheSceneAsItChanges) {
  // One list drawn into again and again, as the window does: what the scene gained or
  // changed since the last drawing shows, long texts included (their strings are reused).
  const std::string longA(40, 'a'), longB(60, 'b'), longC(30, 'c');
  Obj first = engine.objects().create("First");
  first->add<TextMesh>().text = longA;
  Obj second = engine.objects().create("Second");
  second->setLocalPosition({0, 0, -1});
  second->add<TextMesh>().text = longB;
  Obj plain = engine.objects().create("Plain");
  frames(1);
  DrawList list;
  auto texts = [&] {
    engine.draw(list);
    std::vector<std::string> out;
    for (const DrawItem& item : list.items)
      out.push_back(item.kind == DrawItem::Kind::Text ? item.text : std::string("sprite"));
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{longA, longB}));
  // The texts trade lengths, and a short one takes a long one's place.
  first->get<TextMesh>()->text = longB;
  second->get<TextMesh>()->text = "short";
  EXPECT_EQ(texts(), (std::vector<std::string>{longB, "short"}));
  second->get<TextMesh>()->text = longC;
  EXPECT_EQ(texts(), (std::vector<std::string>{longB, longC}));
  // A renderer added to an object drawn before, and one on an object that drew nothing.
  first->add<SpriteRenderer>().sprite = &gem;
  plain->add<TextMesh>().text = longA;
  plain->setLocalPosition({0, 0, -2});
  EXPECT_EQ(texts(), (std::vector<std::string>{longB, "sprite", longC, longA}));
  // Switched off, made inactive, destroyed: gone from the list.
  first->get<SpriteRenderer>()->setEnabled(false);
  second->setActive(false);
  EXPECT_EQ(texts(), (std::vector<std::string>{longB, longA}));
  engine.destroy(first);
  frames(1);
  EXPECT_EQ(texts(), (std::vector<std::string>{longA}));
}

TEST_F(RenderTest, ARedrawnListSortsAgainWhenDepthsChangeAndKeepsTiesInCreationOrder) {
  // The same four texts drawn again and again while their depths change: every draw must
  // be back to front, ties in creation order, whatever order the draw before had.
  const char* names[] = {"a", "b", "c", "d"};
  std::vector<Obj> objects;
  for (const char* n : names) {
    objects.push_back(engine.objects().create(n));
    objects.back()->add<TextMesh>().text = n;
  }
  frames(1);
  struct Step {
    const char* what;
    float z[4];
    const char* order;  // the texts back to front
  } steps[] = {
      {"all at one depth: creation order", {0, 0, 0, 0}, "abcd"},
      {"the last sent to the back", {0, 0, 0, 5}, "dabc"},
      {"nothing moved", {0, 0, 0, 5}, "dabc"},
      {"moved without passing another", {0, 0, 0, 6}, "dabc"},
      {"two trade places", {1, 0, 0, 6}, "dabc"},
      {"the first passes the last", {7, 0, 0, 6}, "adbc"},
      {"reversed", {4, 3, 2, 1}, "abcd"},
      {"reversed the other way", {1, 2, 3, 4}, "dcba"},
      {"back to one depth: creation order again", {2, 2, 2, 2}, "abcd"},
      {"a tie among the middle two behind the rest", {0, 9, 9, 0}, "bcad"},
  };
  DrawList list;
  for (const Step& s : steps) {
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->setLocalPosition({0, 0, s.z[i]});
    engine.draw(list);
    std::string order;
    for (const DrawItem& item : list.items) order += item.text;
    EXPECT_EQ(order, s.order) << s.what;
  }
}

/// A burst of 16 at the origin: 2 units a second, 0.3 units shrinking to nothing, red
/// fading out, over one second.
class BurstTest : public RenderTest {
 protected:
  ParticleBurst* burst = nullptr;
  // The base SetUp places the camera the pixel checks rely on. The fields are set before the first
  // frame because the burst launches its particles in its start step.
  void SetUp() override {
    RenderTest::SetUp();
    Obj o = engine.objects().create("Sparkle");
    burst = &o->add<ParticleBurst>();
    burst->count = 16;
    burst->speed = 2;
    burst->size = 0.3f;
    burst->endSize = 0;
    burst->lifetime = 1;
    burst->spin = 180;
    burst->color = {1, 0, 0, 1};
    burst->endColor = {1, 0, 0, 0};
  }
};

TEST_F(BurstTest, FliesOutInEveryDirectionShrinksAndFades) {
  EXPECT_TRUE(drawn(*burst).empty());  // nothing before its start step
  frames(1);
  auto start = drawn(*burst);
  ASSERT_EQ(start.size(), 16u);
  // The launch frame allows 0.1 s of flight at 2 units a second, 19.2 px, from the centre (270,
  // 480).
  for (auto& p : start)
    EXPECT_NEAR(std::hypot(p.center.x - 270, p.center.y - 480), 0, 0.1f * 2 * 96);

  frames(30);  // half its life
  auto mid = drawn(*burst);
  ASSERT_EQ(mid.size(), 16u);
  int quadrants[4] = {};
  // Item i is taken to be the same particle in both lists, so the burst has to keep its order
  // while it lives.
  for (size_t i = 0; i < mid.size(); ++i) {
    const DrawItem& p = mid[i];
    EXPECT_EQ(p.kind, DrawItem::Kind::Quad);
    float dx = p.center.x - 270, dy = p.center.y - 480;
    EXPECT_GT(std::hypot(dx, dy),
              std::hypot(start[i].center.x - 270, start[i].center.y - 480) + 10);
    // Index 0 to 3: left of the centre adds 1, above it adds 2, so an offset of (-5, 3) counts in
    // 1.
    ++quadrants[(dx >= 0 ? 0 : 1) + (dy >= 0 ? 0 : 2)];
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3);
    EXPECT_LT(p.size.x, start[i].size.x);
    EXPECT_NE(p.angle, start[i].angle);  // spinning
  }
  for (int q : quadrants) EXPECT_GT(q, 0);

  frames(31);  // past its life: gone
  EXPECT_TRUE(drawn(*burst).empty());
}

TEST_F(BurstTest, GravityPullsEveryParticleDownByTheSameAmount) {
  Engine heavy{EngineConfig{{}, 3}};
  heavy.log().setEcho(false);
  heavy.camera().position = {0, 0, -10};
  heavy.camera().size = 5;
  Obj o = heavy.objects().create("Sparkle");
  // A copy of the untouched burst, made before either engine runs a frame. With the same seed both
  // draw the same random values, so gravity is the one difference.
  auto& b = o->add<ParticleBurst>(*burst);
  b.gravity = 8;
  // Frame 1 launches at age 0, so 31 frames give an age of 0.5 s, and the fall is 0.5 * 8 * 0.25 =
  // 1 unit, 96 px.
  for (int i = 0; i < 31; ++i) {
    engine.frame(kFrame);
    heavy.frame(kFrame);
  }
  std::vector<DrawItem> light, pulled;
  burst->draw(engine.camera(), light);
  b.draw(heavy.camera(), pulled);
  ASSERT_EQ(light.size(), pulled.size());
  // Without this, two empty lists would pass the loop unchecked.
  ASSERT_FALSE(light.empty());
  for (size_t i = 0; i < light.size(); ++i) {
    EXPECT_NEAR(pulled[i].center.x, light[i].center.x, 1e-3);
    EXPECT_NEAR(pulled[i].center.y - light[i].center.y, 0.5f * 8 * 0.25f * 96,
                0.01);  // y is down on screen
  }
}

TEST_F(BurstTest, UprightParticlesTakeTheSameRandomFlightsUnturned) {
  // Two runs of one seed: the upright burst's particles fly exactly as the other's (the
  // random stream is the same) and only their angles differ.
  auto flight = [this](bool upright) {
    Engine e{EngineConfig{{}, 11}};
    e.log().setEcho(false);
    auto& b = e.objects().create("B")->add<ParticleBurst>(*burst);
    b.spin = 0;
    b.upright = upright;
    for (int i = 0; i < 20; ++i) e.frame(kFrame);
    std::vector<DrawItem> out;
    b.draw(e.camera(), out);
    return std::pair(out, e.random().range(0.0f, 1.0f));
  };
  const auto [turned, nextTurned] = flight(false);
  const auto [upright, nextUpright] = flight(true);
  ASSERT_EQ(turned.size(), 16u);
  ASSERT_EQ(upright.size(), turned.size());
  int differ = 0;
  for (size_t i = 0; i < turned.size(); ++i) {
    EXPECT_EQ(upright[i].center, turned[i].center);
    EXPECT_EQ(upright[i].size, turned[i].size);
    EXPECT_EQ(upright[i].angle, 0.0f);
    differ += turned[i].angle != 0;
  }
  EXPECT_GT(differ, 8) << "the others start at random angles";
  EXPECT_EQ(nextUpright, nextTurned) << "the random stream goes on alike";
}

TEST_F(BurstTest, ALoopingBurstStartsAgainAndSeedsDecideTheLayout) {
  burst->loop = true;
  frames(1);
  auto first = drawn(*burst);
  // 66 frames in total are 65/60 s past the launch; the second round began at 60/60, which leaves
  // 5/60 s.
  frames(65);
  auto again = drawn(*burst);
  ASSERT_EQ(again.size(), 16u);
  EXPECT_NEAR(again[0].color.a, 1 - 5.0f / 60, 0.02);  // a new round, 5 frames old

  // The run's seed decides the layout: the same seed draws the same, another differs.
  auto layout = [](uint64_t seed) {
    Engine e{EngineConfig{{}, seed}};
    e.log().setEcho(false);
    auto& b = e.objects().create("B")->add<ParticleBurst>();
    for (int i = 0; i < 20; ++i) e.frame(kFrame);
    std::vector<DrawItem> out;
    b.draw(e.camera(), out);
    return out;
  };
  EXPECT_EQ(layout(5), layout(5));
  EXPECT_NE(layout(5), layout(6));
}

}  // namespace
}  // namespace gt
