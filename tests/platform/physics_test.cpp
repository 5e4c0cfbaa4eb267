// 2D physics: the point query's order and shapes, falling and landing bodies, their lifetime.
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"

namespace gt {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PhysicsTest : public ::testing::Test {
 protected:
  Engine engine;
  ObjectStore& store = engine.objects();

  void SetUp() override {
    engine.log().setEcho(false);
    engine.physics().gravity = {0, -10};
  }
  Obj box(const std::string& name, Vec3 at, Vec2 size = {1, 1}, bool trigger = false) {
    Obj o = store.create(name);
    o->setPosition(at);
    auto& b = o->add<BoxCollider2D>();
    b.size = size;
    b.isTrigger = trigger;
    return o;
  }
  Obj ball(Vec3 at, float radius = 0.5f, bool isTemplate = false) {
    Obj o = store.create("Ball", {}, isTemplate);
    o->setPosition(at);
    o->add<RigidBody2D>();
    o->add<CircleCollider2D>().radius = radius;
    return o;
  }
  RigidBody2D& body(Obj o) { return *o->get<RigidBody2D>(); }
  /// The first frame of a run counts no time; every later one counts one sixtieth.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
};

enum class Twist {
  None,
  SecondInactive,
  SecondParentInactive,
  SecondColliderOff,
  SecondIsTemplate
};

struct OrderCase {
  const char* what;
  float zFirst, zSecond;
  Twist twist;
  const char* hit;  // "First", "Second" or "" for nothing
};

class PointQueryOrder : public PhysicsTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PointQueryOrder, ReportsTheNearestThenTheLatest) {
  const OrderCase& c = GetParam();
  box("First", {2, 3, c.zFirst});
  Obj parent = store.create("Holder", {}, c.twist == Twist::SecondIsTemplate);
  Obj second = store.create("Second", parent, c.twist == Twist::SecondIsTemplate);
  second->setPosition({2.2f, 3.1f, c.zSecond});
  second->add<BoxCollider2D>();
  if (c.twist == Twist::SecondInactive) second->setActive(false);
  if (c.twist == Twist::SecondParentInactive) parent->setActive(false);
  if (c.twist == Twist::SecondColliderOff) second->get<BoxCollider2D>()->setEnabled(false);
  Obj got = engine.physics().pointQuery({2.3f, 3.2f});
  EXPECT_EQ(got ? got->name() : "", c.hit);
  // A point outside both hits nothing.
  EXPECT_FALSE(engine.physics().pointQuery({4, 3}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PointQueryOrder,
    ::testing::Values(
        OrderCase{"lower z wins though made first", -2, -1, Twist::None, "First"},
        OrderCase{"lower z wins made last", 0, -1, Twist::None, "Second"},
        OrderCase{"a tie goes to the one made last", -1, -1, Twist::None, "Second"},
        OrderCase{"inactive objects are not hit", -1, -2, Twist::SecondInactive, "First"},
        OrderCase{"nor those under inactive parents", -1, -2, Twist::SecondParentInactive, "First"},
        OrderCase{"nor disabled colliders", -1, -2, Twist::SecondColliderOff, "First"},
        OrderCase{"nor templates", -1, -2, Twist::SecondIsTemplate, "First"}));

TEST_F(PhysicsTest, PointQueryFollowsTurnedScaledAndOffsetShapesAsTheyAreNow) {
  Obj bar = box("Bar", {5, 5, 0}, {2, 1});
  bar->setRotation(Quat::fromZDegrees(90));  // now 1 wide and 2 high
  Obj disc = store.create("Disc");
  disc->setLocalScale({2, 2, 1});
  auto& circle = disc->add<CircleCollider2D>();
  circle.radius = 0.5f;
  circle.offset = {1, 0};  // centre at (2, 0), radius 1
  struct {
    Vec2 at;
    const char* hit;
  } cases[] = {{{5, 5.9f}, "Bar"},  {{5.4f, 5}, "Bar"},  {{5.9f, 5}, ""}, {{5, 6.1f}, ""},
               {{2.9f, 0}, "Disc"}, {{1.1f, 0}, "Disc"}, {{0.9f, 0}, ""}, {{2, 0.95f}, "Disc"}};
  for (auto& c : cases) {
    Obj got = engine.physics().pointQuery(c.at);
    EXPECT_EQ(got ? got->name() : "", c.hit) << c.at.x << ", " << c.at.y;
  }
  // Moved by code (a tween does the same): the collider is where the object is.
  bar->setPosition({-5, -5, 0});
  EXPECT_FALSE(engine.physics().pointQuery({5, 5.9f}));
  EXPECT_EQ(engine.physics().pointQuery({-5, -5.9f}), bar);
}

TEST_F(PhysicsTest, ABodyFallsUnderTheScenesGravity) {
  Obj b = ball({1, 10, -3});
  frames(61);  // 60 steps: one second
  Vec3 p = b->position();
  // Semi-implicit Euler over 60 steps: 10 - 10 * (1/60)^2 * 60 * 61 / 2.
  EXPECT_NEAR(p.y, 10 - 10.0f * 61 / 120, 0.02);
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_FLOAT_EQ(p.z, -3);  // depth is the designer's, not the physics'
  EXPECT_NEAR(body(b).velocity().y, -10, 0.01);

  body(b).gravityScale = 0.5f;
  Vec2 v0 = body(b).velocity();
  frames(60);
  EXPECT_NEAR(body(b).velocity().y - v0.y, -5, 0.01);
}

TEST_F(PhysicsTest, BodiesLandOnStaticCollidersAndPassThroughTriggers) {
  Obj floor = box("Floor", {0, 0, 0}, {10, 1});
  Obj veil = box("Veil", {0, 3, 0}, {10, 1}, /*trigger*/ true);
  Obj b = ball({0, 5, 0});
  frames(181);
  EXPECT_NEAR(b->position().y, 1.0, 0.05);  // floor top 0.5 plus the radius
  EXPECT_NEAR(body(b).velocity().y, 0, 0.05);
  EXPECT_EQ(engine.physics().staticCount(), 1u);

  // A floor moved by a tween carries on being a floor where it goes.
  engine.tweens().move(floor, {0, -3, 0}, 0.5f);
  frames(120);
  EXPECT_NEAR(floor->position().y, -3, 1e-4);
  EXPECT_NEAR(b->position().y, -2.0, 0.05);

  // Without its floor (inactive), the ball falls on.
  floor->setActive(false);
  frames(30);
  EXPECT_LT(b->position().y, -2.5);
  EXPECT_EQ(engine.physics().staticCount(), 0u);
  (void)veil;
}

TEST_F(PhysicsTest, ChangesToObjectsAlreadySteppedAreSeen) {
  // The physics keeps its list of bodies and colliders while the scene's objects stay
  // the same; every change below comes to objects it has already stepped.
  Obj ground = store.create("Ground");
  ground->setPosition({0, 0, 0});
  Obj b = ball({0, 3, 0});
  Obj holder = store.create("Holder");
  Obj shelf = store.create("Shelf", holder);
  shelf->setPosition({10, 0, 0});
  shelf->add<BoxCollider2D>().size = {4, 1};
  frames(2);
  EXPECT_FALSE(engine.physics().pointQuery({0, 0}));
  EXPECT_EQ(engine.physics().staticCount(), 1u);  // the shelf

  // A collider added to an object without one: hit by the query, and a floor.
  ground->add<BoxCollider2D>().size = {10, 1};
  EXPECT_EQ(engine.physics().pointQuery({0, 0}), ground);
  frames(120);
  EXPECT_NEAR(b->position().y, 1.0, 0.05);
  EXPECT_EQ(engine.physics().staticCount(), 2u);

  // A body added above a static collider makes it one of the body's own shapes.
  holder->add<RigidBody2D>();
  frames(2);
  EXPECT_EQ(engine.physics().staticCount(), 1u);
  EXPECT_EQ(engine.physics().bodyCount(), 2u);

  // A floor turned into a trigger is no floor, and turned back it is one again.
  ground->get<BoxCollider2D>()->isTrigger = true;
  frames(10);
  EXPECT_LT(b->position().y, 0.9);
  EXPECT_EQ(engine.physics().staticCount(), 0u);
  EXPECT_EQ(engine.physics().pointQuery({0, 0}), ground);  // triggers are still hit
  b->setPosition({0, 3, 0});
  body(b).setVelocity({0, 0});
  ground->get<BoxCollider2D>()->isTrigger = false;
  frames(120);
  EXPECT_NEAR(b->position().y, 1.0, 0.05);

  // A floor moved by code while a body rests on it carries the body along.
  ground->setPosition({0, -2, 0});
  frames(60);
  EXPECT_NEAR(b->position().y, -1.0, 0.05);
}

TEST_F(PhysicsTest, TheQuerySeesCollidersComeAndGoWhileOtherObjectsDoToo) {
  // The physics makes its list of parts again only when a body or a collider comes or
  // goes; objects without either come and go in between, as a game's sparkles do.
  Obj far = box("Far", {0, 0, 0}, {1, 1}, true);
  frames(1);
  EXPECT_EQ(engine.physics().pointQuery({0, 0}), far);
  Obj sparkle = store.create("Sparkle");
  sparkle->add<SpriteRenderer>();
  frames(1);
  Obj near = box("Near", {0, 0, -1}, {1, 1}, true);
  EXPECT_EQ(engine.physics().pointQuery({0, 0}), near);
  engine.destroy(sparkle);
  frames(1);
  EXPECT_EQ(engine.physics().pointQuery({0, 0}), near);
  engine.destroy(near);
  EXPECT_EQ(engine.physics().pointQuery({0, 0}), near) << "it goes at the end of the frame";
  frames(1);
  EXPECT_EQ(engine.physics().pointQuery({0, 0}), far);
  // A collider of a child made later under an object that already has a body: one of
  // the body's shapes, not a floor.
  Obj holder = ball({5, 5, 0});
  frames(1);
  Obj part = store.create("Part", holder);
  part->add<BoxCollider2D>().size = {1, 1};
  frames(1);
  EXPECT_EQ(engine.physics().staticCount(), 0u);
  EXPECT_EQ(engine.physics().pointQuery({5, 5}), part) << "as near as the ball, and later";
}

TEST_F(PhysicsTest, AVelocitySetBeforeTheFirstStepSticks) {
  Obj b = ball({0, 0, 0});
  body(b).gravityScale = 0;
  body(b).setVelocity({3, 0});
  EXPECT_EQ(body(b).velocity(), (Vec2{3, 0}));
  frames(61);
  EXPECT_NEAR(b->position().x, 3, 1e-3);
  EXPECT_EQ(body(b).velocity(), (Vec2{3, 0}));
  // Set while the body exists: read back at once, as the bird reads its flap.
  body(b).setVelocity({3, 7});
  EXPECT_EQ(body(b).velocity(), (Vec2{3, 7}));
}

TEST_F(PhysicsTest, TransformsMovedByCodeMoveTheBodyAndTimeScaleZeroHoldsIt) {
  Obj b = ball({0, 0, 0});
  body(b).gravityScale = 0;
  body(b).setVelocity({1, 0});
  frames(31);
  b->setPosition({10, 10, 0});
  frames(30);
  EXPECT_NEAR(b->position().x, 10.5, 1e-3);
  EXPECT_NEAR(b->position().y, 10, 1e-4);

  engine.clock().setTimeScale(0);
  frames(30);
  EXPECT_NEAR(b->position().x, 10.5, 1e-3);
  // An inactive body stands still and keeps its velocity for later.
  engine.clock().setTimeScale(1);
  b->setActive(false);
  frames(30);
  EXPECT_NEAR(b->position().x, 10.5, 1e-3);
  b->setActive(true);
  frames(60);
  EXPECT_NEAR(b->position().x, 11.5, 1e-3);
}

TEST_F(PhysicsTest, ValuesThatAreNoNumbersNeverReachTheWorld) {
  // The physics library stops the program on such values; the game must carry on.
  const float nan = std::nanf(""), inf = INFINITY;
  Obj lost = ball({nan, 0, 0});
  Obj far = box("Far", {inf, 0, 0});
  Obj flat = ball({5, 0, 0});
  flat->get<CircleCollider2D>()->radius = 0;  // no shape at all
  flat->add<BoxCollider2D>().size = {0, 1};
  Obj wild = ball({8, 0, 0});
  wild->setLocalScale({inf, 1, 1});
  body(flat).mass = nan;
  body(flat).gravityScale = nan;
  body(flat).linearDamping = -3;
  body(flat).setVelocity({nan, 1});
  EXPECT_EQ(body(flat).velocity(), (Vec2{0, 0}));
  frames(30);
  EXPECT_EQ(engine.physics().bodyCount(), 2u);  // flat and wild; lost waits for a place
  EXPECT_EQ(engine.physics().staticCount(), 0u);
  EXPECT_LT(flat->position().y, 0);  // it falls as a body of the default mass and gravity
  EXPECT_TRUE(std::isfinite(flat->position().x));
  lost->setPosition({0, 0, 0});
  far->setPosition({0, -20, 0});
  frames(30);
  EXPECT_EQ(engine.physics().bodyCount(), 3u);
  EXPECT_EQ(engine.physics().staticCount(), 1u);
  EXPECT_LT(lost->position().y, 0);
}

TEST_F(PhysicsTest, CopiesOfABodyTemplateFallEachOnItsOwn) {
  Obj templ = ball({0, 5, 0}, 0.5f, /*template*/ true);
  Obj a = engine.spawn(templ, {0, 5, 0}, Quat::identity());
  body(a).setVelocity({0, 10});
  frames(2);
  Obj b = engine.spawn(a, {4, 5, 0}, Quat::identity());  // a copy of a live body
  frames(30);
  EXPECT_EQ(engine.physics().bodyCount(), 2u);
  EXPECT_EQ(templ->position(), (Vec3{0, 5, 0}));
  EXPECT_GT(a->position().y, 5);
  EXPECT_NEAR(b->position().x, 4, 1e-4);
  EXPECT_NE(a->position().y, b->position().y);
}

TEST_F(PhysicsTest, BodiesGoWithTheirObjectsAndWithTheScene) {
  Obj a = ball({0, 5, 0});
  Obj b = ball({3, 5, 0});
  frames(2);
  EXPECT_EQ(engine.physics().bodyCount(), 2u);
  engine.destroy(a);
  frames(1);
  EXPECT_EQ(engine.physics().bodyCount(), 1u);

  // Dropping every body keeps the components usable: the next step makes a new one.
  body(b).setVelocity({2, 0});
  engine.physics().clear();
  EXPECT_EQ(engine.physics().bodyCount(), 0u);
  EXPECT_EQ(body(b).velocity(), (Vec2{2, 0}));
  float y = b->position().y;
  frames(2);
  EXPECT_EQ(engine.physics().bodyCount(), 1u);
  EXPECT_LT(b->position().y, y);

  ASSERT_TRUE(engine.loadSceneText("Next.json", R"({"objects": [{"name": "Ground",
      "components": [{"type": "BoxCollider2D", "size": [4, 1]}]}]})"));
  EXPECT_EQ(engine.physics().bodyCount(), 0u);
  frames(2);
  EXPECT_EQ(engine.physics().staticCount(), 1u);
}

}  // namespace
}  // namespace gt
