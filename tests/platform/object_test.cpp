#include <gtest/gtest.h>

#include "support.h"

namespace gt {
namespace {

using testing::kFrame;
using testing::Probe;

class Objects : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.log().setEcho(false);
    engine.components().add<Probe>("Probe");
  }
};

TEST_F(Objects, DestroyTakesEffectAtTheEndOfTheFrameForEveryHandle) {
  Obj a = engine.objects().create("A");
  Obj copy = a;
  engine.frame(kFrame);
  bool readableInFrame = false;
  Obj killer = engine.objects().create("Killer");
  auto& p = killer->add<Probe>();
  p.update = [&] {
    if (!a) return;
    engine.destroy(a);
    engine.destroy(a);  // twice is harmless
    readableInFrame = bool(a) && a->name() == "A" && a->destroyRequested();
  };
  engine.frame(kFrame);
  EXPECT_TRUE(readableInFrame);
  EXPECT_FALSE(a);
  EXPECT_FALSE(copy);
  // The slot is reused by a new object with a new generation: old handles stay dead.
  Obj b = engine.objects().create("B");
  EXPECT_EQ(b.id().index, copy.id().index);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(b);
}

TEST_F(Objects, DelayedDestroyRunsOnGameTime) {
  Obj a = engine.objects().create("A");
  engine.frame(kFrame);
  engine.destroy(a, 0.5f);
  engine.clock().setTimeScale(0);
  testing::stepFrames(engine, 100);
  EXPECT_TRUE(a);
  engine.clock().setTimeScale(1);
  testing::stepFrames(engine, 29);
  EXPECT_TRUE(a);
  testing::stepFrames(engine, 1);
  EXPECT_FALSE(a);
}

TEST_F(Objects, SpawnCopiesComponentsAndChildrenAndNamesTheCopy) {
  Obj templ = engine.objects().create("Gem", {}, true);
  templ->setTag("Bomb");
  templ->add<SpriteRenderer>().color = {1, 0, 0, 1};
  Obj child = engine.objects().create("Glow", templ, true);
  child->setLocalPosition({0, 0.5f, 0});
  auto& probe = templ->add<Probe>();
  probe.label = "original";

  Obj copy = engine.spawn(templ, {2, 3, -1}, Quat::fromZDegrees(90));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "Gem(Clone)");
  EXPECT_EQ(copy->tag(), "Bomb");
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_EQ(copy->position(), (Vec3{2, 3, -1}));
  ASSERT_NE(copy->get<SpriteRenderer>(), nullptr);
  EXPECT_EQ(copy->get<SpriteRenderer>()->color, (Color{1, 0, 0, 1}));
  ASSERT_NE(copy->get<Probe>(), nullptr);
  EXPECT_EQ(copy->get<Probe>()->label, "original");
  Obj glow = copy->findChild("Glow");
  ASSERT_TRUE(glow);
  // The child turns with its parent: (0, 0.5) turned 90 degrees is (-0.5, 0).
  EXPECT_NEAR(glow->position().x, 1.5f, 1e-5f);
  EXPECT_NEAR(glow->position().y, 3.0f, 1e-5f);
  EXPECT_FALSE(templ->activeInHierarchy());
}

TEST_F(Objects, ACopysReferencesIntoItsOwnHierarchyPointAtTheCopies) {
  Obj templ = engine.objects().create("Button", {}, true);
  Obj label = engine.objects().create("Text", templ, true);
  Obj outside = engine.objects().create("Elsewhere");
  auto& button = templ->add<UIButton>();
  button.onClickCalls = {{label, "test1", "ZadatTekst", {"hi"}}, {outside, "X", "Y", {}}};
  Obj copy = engine.spawn(templ, {}, Quat{});
  auto* copied = copy->get<UIButton>();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->onClickCalls.size(), 2u);
  EXPECT_EQ(copied->onClickCalls[0].object, copy->findChild("Text"));
  EXPECT_FALSE(copied->onClickCalls[0].object == label);
  EXPECT_EQ(copied->onClickCalls[1].object, outside);
}

TEST_F(Objects, ActiveInHierarchyFollowsParents) {
  Obj parent = engine.objects().create("Panel");
  Obj child = engine.objects().create("Label", parent);
  EXPECT_TRUE(child->activeInHierarchy());
  parent->setActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(Objects, WorldPositionRoundTripsThroughAScaledTurnedParent) {
  Obj parent = engine.objects().create("P");
  parent->setLocalPosition({1, 2, -3});
  parent->setLocalScale({2, 2, 0});
  parent->setLocalRotation(Quat::fromZDegrees(30));
  Obj child = engine.objects().create("C", parent);
  child->setPosition({4, 5, -6});
  Vec3 p = child->position();
  EXPECT_NEAR(p.x, 4, 1e-4f);
  EXPECT_NEAR(p.y, 5, 1e-4f);
  EXPECT_NEAR(p.z, -6, 1e-4f);
}

TEST_F(Objects, PoseIsThePositionRotationAndScaleReadOneByOne) {
  // Three levels, each moved, turned and scaled, one of them flipped: the pose read at
  // once must be the very numbers of the separate reads (the replays compare them).
  Obj root = engine.objects().create("Root");
  root->setLocalPosition({1, -2, 3});
  root->setLocalRotation(Quat::fromZDegrees(30));
  root->setLocalScale({2, 0.5f, 1});
  Obj mid = engine.objects().create("Mid", root);
  mid->setLocalPosition({-0.7f, 1.3f, -1});
  mid->setLocalRotation(Quat::fromZDegrees(-115));
  mid->setLocalScale({-1.5f, 3, 0});
  Obj leaf = engine.objects().create("Leaf", mid);
  leaf->setLocalPosition({2.25f, 0.4f, 0.5f});
  leaf->setLocalRotation(Quat::fromZDegrees(71));
  leaf->setLocalScale({0.8f, 1.1f, 1});
  for (const Obj& o : {root, mid, leaf}) {
    const GameObject::Pose pose = o->pose();
    EXPECT_EQ(pose.position, o->position()) << o->name();
    EXPECT_EQ(pose.rotation, o->rotation()) << o->name();
    EXPECT_EQ(pose.scale, o->lossyScale()) << o->name();
    EXPECT_EQ(o->worldZ(), o->position().z) << o->name();
  }
  EXPECT_FLOAT_EQ(leaf->worldZ(), 2.5f);
}

TEST_F(Objects, DestroyingAParentTakesEveryChildAndGrandchild) {
  Obj parent = engine.objects().create("Parent");
  std::vector<Obj> below;
  for (int i = 0; i < 4; ++i) {
    Obj child = engine.objects().create("Child", parent);
    below.push_back(child);
    below.push_back(engine.objects().create("Grandchild", child));
  }
  Obj other = engine.objects().create("Other");
  engine.destroy(below[2]);  // a child asked for first, then its parent
  engine.destroy(parent);
  engine.frame(kFrame);
  EXPECT_FALSE(parent);
  for (const Obj& o : below) EXPECT_FALSE(o) << o.id().index;
  EXPECT_TRUE(other);
  EXPECT_EQ(engine.objects().liveCount(), 1u);
}

TEST_F(Objects, FrameOrderIsLoadStartUpdateRoutineTweenDestroy) {
  std::vector<std::string> order;
  Obj o = engine.objects().create("O");
  auto& p = o->add<Probe>();
  // The coroutine lambda must outlive its routine: its captures live in the closure.
  auto everyFrame = [&]() -> Routine {
    while (true) {
      co_await waitFrame();
      order.push_back("routine");
    }
  };
  p.load = [&] { order.push_back("load"); };
  p.start = [&] {
    order.push_back("start");
    p.startRoutine(everyFrame());
    p.invokeRepeating([&] { order.push_back("repeat"); }, 0, 1000);
  };
  p.update = [&] {
    order.push_back("update");
    if (order.size() > 8) engine.destroy(o);
  };
  engine.frame(kFrame);
  engine.frame(kFrame);
  engine.frame(kFrame);
  // A repeating call with no first delay is due in the frame that starts it; a routine
  // waiting for the next frame is not.
  std::vector<std::string> expected = {"load",   "start",   "update", "repeat",
                                       "update", "routine", "update", "routine"};
  EXPECT_EQ(order, expected);
  engine.frame(kFrame);  // update asks for the destroy; it takes effect at the frame's end
  EXPECT_FALSE(o);
}

}  // namespace
}  // namespace gt
