#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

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
    // Keeps the callback from reading through a dead handle should update run again after the
    // object is gone.
    if (!a) return;
    engine.destroy(a);
    engine.destroy(a);  // twice is harmless
    // Recorded here because this state exists only inside the frame: the destroy has been
    // requested, yet the object still answers.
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
  // At time scale 0 no game time passes, so the 100 frames bring the destroy no closer.
  engine.clock().setTimeScale(0);
  testing::stepFrames(engine, 100);
  EXPECT_TRUE(a);
  engine.clock().setTimeScale(1);
  // At normal speed the half second is up on the 30th frame: 29 leave the object alive and one
  // more ends it.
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
  // The template stays inactive after the spawn, though its copy is an ordinary object.
  EXPECT_FALSE(templ->activeInHierarchy());
}

// Counts its live instances: a component's destructor runs when its object is destroyed,
// whatever becomes of its memory.
class Counted : public Component {
 public:
  static void describe(TypeBuilder<Counted>&) {}
  static inline int alive = 0;
  Counted() { ++alive; }
  Counted(const Counted& o) : Component(o) { ++alive; }
  ~Counted() override { --alive; }
};

// A spawn made in the room of a destroyed copy (its object's and its components' memory)
// is a fresh copy of its template: nothing of the copy that went is left in it.
TEST_F(Objects, ASpawnInTheRoomOfADestroyedCopyIsAFreshCopyOfItsTemplate) {
  engine.components().add<Counted>("Counted");
  Obj templ = engine.objects().create("Spark", {}, true);
  templ->setTag("Glint");
  templ->add<SpriteRenderer>().color = {1, 0, 0, 1};
  templ->add<Probe>().label = "original";
  templ->add<Counted>();
  Obj dust = engine.objects().create("Dust", templ, true);
  dust->add<ParticleBurst>().count = 4;

  Obj first = engine.spawn(templ, {1, 1, 0}, Quat{});
  testing::stepFrames(engine, 2);  // started, its burst emitted
  first->setName("Renamed");
  first->setTag("Other");
  first->setActive(false);
  first->setLocalScale({3, 3, 3});
  first->get<SpriteRenderer>()->color = {0, 1, 0, 1};
  first->get<Probe>()->label = "changed";
  first->add<Probe>().label = "added";
  engine.objects().create("Extra", first);
  EXPECT_EQ(Counted::alive, 2);
  engine.destroy(first);
  engine.frame(kFrame);
  EXPECT_FALSE(first);
  EXPECT_EQ(Counted::alive, 1) << "the copy's component was not destroyed with it";

  Obj second = engine.spawn(templ, {2, 3, 0}, Quat{});
  ASSERT_TRUE(second);
  EXPECT_FALSE(first) << "the old handle reaches the new copy";
  EXPECT_EQ(second->name(), "Spark(Clone)");
  EXPECT_EQ(second->tag(), "Glint");
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(second->localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(second->position(), (Vec3{2, 3, 0}));
  ASSERT_EQ(second->components().size(), 3u);
  EXPECT_EQ(second->get<SpriteRenderer>()->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(second->get<Probe>()->label, "original");
  EXPECT_FALSE(second->get<Probe>()->started());
  EXPECT_EQ(Counted::alive, 2);
  ASSERT_EQ(second->children().size(), 1u);
  Obj secondDust = second->findChild("Dust");
  ASSERT_TRUE(secondDust);
  ASSERT_NE(secondDust->get<ParticleBurst>(), nullptr);
  EXPECT_EQ(secondDust->get<ParticleBurst>()->count, 4);
  EXPECT_FALSE(secondDust->get<ParticleBurst>()->started());
  engine.objects().clear();
  EXPECT_EQ(Counted::alive, 0);
}

TEST_F(Objects, ACopysReferencesIntoItsOwnHierarchyPointAtTheCopies) {
  Obj templ = engine.objects().create("Button", {}, true);
  Obj label = engine.objects().create("Text", templ, true);
  Obj outside = engine.objects().create("Elsewhere");
  auto& button = templ->add<UIButton>();
  // One call aims at a child of the template, the other at an object outside it. The copy must
  // redirect the first to its own Text and keep the second, or its button would act on the
  // template's label.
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

// A grandparent, a parent and a leaf with a counting probe, between an object earlier and
// one later in scene order whose steps a case may use. The engine keeps who is active and which
// components start and step from frame to frame; each case changes that between frames
// or within one, and says after each frame whether the leaf's probe stepped in it and how
// often it has started.
struct Tree {
  Engine engine;
  Obj earlier, root, mid, leaf, later;
  Probe* first = nullptr;
  Probe* probe = nullptr;
  Probe* last = nullptr;
  int starts = 0, steps = 0;
  Tree() {
    engine.log().setEcho(false);
    engine.components().add<Probe>("Probe");
    earlier = engine.objects().create("Earlier");
    first = &earlier->add<Probe>();
    root = engine.objects().create("Root");
    mid = engine.objects().create("Mid", root);
    leaf = engine.objects().create("Leaf", mid);
    probe = &leaf->add<Probe>();
    probe->start = [this] { ++starts; };
    probe->update = [this] { ++steps; };
    later = engine.objects().create("Later");
    last = &later->add<Probe>();
  }
};

TEST(ActiveTable, WhatStepsFollowsEveryChangeOfTheHierarchyByTheNextFrame) {
  using Change = std::function<void(Tree&)>;
  struct Frame {
    Change before;  // between the last frame and this one (none: nothing)
    bool stepped;   // the leaf's probe stepped in this frame
    int starts;     // its start steps so far
  };
  const Change none;
  const Change rootOff = [](Tree& t) { t.root->setActive(false); };
  const Change rootOn = [](Tree& t) { t.root->setActive(true); };
  const Change midOff = [](Tree& t) { t.mid->setActive(false); };
  const Change midOn = [](Tree& t) { t.mid->setActive(true); };
  const Change leafOff = [](Tree& t) { t.leaf->setActive(false); };
  const Change leafOn = [](Tree& t) { t.leaf->setActive(true); };
  const Change disable = [](Tree& t) { t.probe->setEnabled(false); };
  const Change enable = [](Tree& t) { t.probe->setEnabled(true); };
  struct Case {
    const char* what;
    Change setup;  // before the first frame
    std::vector<Frame> frames;
  } cases[] = {
      {"the grandparent off stops the leaf; on again it steps, without a second start",
       none,
       {{none, true, 1}, {rootOff, false, 1}, {none, false, 1}, {rootOn, true, 1}}},
      {"the parent off, then the leaf off too, then the parent on: still off",
       none,
       {{none, true, 1},
        {midOff, false, 1},
        {leafOff, false, 1},
        {midOn, false, 1},
        {leafOn, true, 1}}},
      {"setting a flag to what it is changes nothing",
       none,
       {{rootOn, true, 1}, {leafOn, true, 1}, {enable, true, 1}}},
      {"a disabled probe neither steps nor stops its object; enabled again it steps",
       none,
       {{none, true, 1}, {disable, false, 1}, {none, false, 1}, {enable, true, 1}}},
      {"under an inactive grandparent from the start: no start until it is active",
       rootOff,
       {{none, false, 0},
        {none, false, 0},
        {midOff, false, 0},
        {rootOn, false, 0},
        {midOn, true, 1},
        {none, true, 1}}},
      {"disabled from the start: no start until it is enabled, frames later",
       disable,
       {{none, false, 0}, {none, false, 0}, {enable, true, 1}, {none, true, 1}}},
      {"deactivated by an earlier object's frame step: it misses that very frame",
       none,
       {{none, true, 1},
        {[](Tree& t) { t.first->update = [&t] { t.mid->setActive(false); }; }, false, 1},
        {[](Tree& t) {
           t.first->update = nullptr;
           t.mid->setActive(true);
         },
         true, 1}}},
      {"activated by an earlier object's frame step: it steps from the next frame on",
       none,
       // The frame's steps are those of the components running when they began.
       {{none, true, 1},
        {midOff, false, 1},
        {[](Tree& t) { t.first->update = [&t] { t.mid->setActive(true); }; }, false, 1},
        {none, true, 1}}},
      {"its grandparent turned on by an earlier start step: it starts in that frame",
       [](Tree& t) {
         t.root->setActive(false);
         t.first->start = [&t] { t.root->setActive(true); };
       },
       {{none, true, 1}, {none, true, 1}}},
      {"its grandparent turned on by a later start step: it starts in the next frame",
       [](Tree& t) {
         t.root->setActive(false);
         t.last->start = [&t] { t.root->setActive(true); };
       },
       // The leaf's start was refused before the later object's start ran.
       {{none, false, 0}, {none, true, 1}, {none, true, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree t;
    if (c.setup) c.setup(t);
    for (size_t f = 0; f < c.frames.size(); ++f) {
      const Frame& frame = c.frames[f];
      if (frame.before) frame.before(t);
      const int before = t.steps;
      t.engine.frame(kFrame);
      EXPECT_EQ(t.steps > before, frame.stepped) << "frame " << f;
      EXPECT_EQ(t.starts, frame.starts) << "frame " << f;
      EXPECT_EQ(t.leaf->activeInHierarchy(),
                t.root->activeSelf() && t.mid->activeSelf() && t.leaf->activeSelf())
          << "frame " << f;
    }
  }
}

TEST_F(Objects, AComponentAddedDuringAFrameStepStartsAndStepsInTheNextFrame) {
  Obj host = engine.objects().create("Host");
  Obj other = engine.objects().create("Other");
  auto& adder = host->add<Probe>();
  int addedStarts = 0, addedSteps = 0;
  int frame = 0;
  adder.update = [&] {
    if (frame != 2) return;
    for (Obj target : {host, other}) {
      auto& added = target->add<Probe>();
      added.start = [&] { ++addedStarts; };
      added.update = [&] { ++addedSteps; };
    }
  };
  for (frame = 1; frame <= 4; ++frame) {
    engine.frame(kFrame);
    // Added in frame 2's steps: started and stepped from frame 3 on, on both objects (the
    // one whose step added it, and one later in scene order).
    EXPECT_EQ(addedStarts, frame >= 3 ? 2 : 0) << "frame " << frame;
    EXPECT_EQ(addedSteps, frame >= 3 ? 2 * (frame - 2) : 0) << "frame " << frame;
  }
}

// The engine learns of new components from the store's newcomers, not from a walk of the
// scene: whatever comes and goes, what starts and what steps in a frame, and in which
// order, is what a walk would find. Every enabled probe of an active object steps in the
// frame, in creation order of the objects (a probe added to an old object takes that
// object's place), those not started before it starting first in the same order.
TEST_F(Objects, WhatStartsAndStepsIsWhatAWalkOfTheSceneFindsWhateverComesAndGoes) {
  struct Still : Component {  // no frame step
    static void describe(TypeBuilder<Still>&) {}
  };
  engine.components().add<Still>("Still");
  std::vector<std::string> starts, steps;
  int made = 0;
  auto wire = [&](Probe& p) {
    p.label = "p" + std::to_string(made++);
    p.start = [&starts, &p] { starts.push_back(p.label); };
    p.update = [&steps, &p] { steps.push_back(p.label); };
  };
  auto live = [&] { return engine.objects().all(); };
  std::mt19937 rng(7);
  auto pick = [&](const std::vector<Obj>& from) { return from[rng() % from.size()]; };
  std::set<std::string> started;
  Obj templ = engine.objects().create("Template", {}, true);
  wire(templ->add<Probe>());
  engine.objects().create("Child", templ, true)->add<Still>();
  for (int frame = 0; frame < 400; ++frame) {
    for (int op = static_cast<int>(rng() % 4); op > 0; --op) {
      std::vector<Obj> all = live();  // the template's own two left out: its copies stay alike
      std::erase_if(all, [](const Obj& o) { return o->isTemplate(); });
      switch (rng() % 7) {
        case 0: {  // a new object, under another one now and then
          Obj parent = !all.empty() && rng() % 3 == 0 ? pick(all) : Obj{};
          Obj o = engine.objects().create("New", parent);
          if (rng() % 2) o->add<Still>();
          for (int n = static_cast<int>(rng() % 3); n > 0; --n) wire(o->add<Probe>());
          break;
        }
        case 1: {  // a copy of the template: its probes are wired afresh
          Obj copy = engine.spawn(templ, {}, {});
          for (Obj o : {copy, copy->children().empty() ? Obj{} : copy->children().front()})
            if (o)
              for (auto& c : o->components())
                if (auto* p = dynamic_cast<Probe*>(c.get())) wire(*p);
          break;
        }
        case 2:  // a probe added to an object made long ago
          if (!all.empty()) wire(all[rng() % std::min<size_t>(all.size(), 5)]->add<Probe>());
          break;
        case 3:
          if (!all.empty()) engine.destroy(pick(all));
          break;
        case 4:
          if (!all.empty()) {
            Obj o = pick(all);
            o->setActive(!o->activeSelf());
          }
          break;
        default:
          if (!all.empty())
            for (auto& c : pick(all)->components())
              if (auto* p = dynamic_cast<Probe*>(c.get())) {
                p->setEnabled(!p->enabled());
                break;
              }
          break;
      }
    }
    std::vector<std::string> wantSteps, wantStarts;
    engine.objects().each([&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      for (auto& c : o.components())
        if (auto* p = dynamic_cast<Probe*>(c.get()); p && p->enabled()) {
          wantSteps.push_back(p->label);
          if (!started.count(p->label)) wantStarts.push_back(p->label);
        }
    });
    starts.clear();
    steps.clear();
    engine.frame(kFrame);
    ASSERT_EQ(starts, wantStarts) << "frame " << frame;
    ASSERT_EQ(steps, wantSteps) << "frame " << frame;
    started.insert(starts.begin(), starts.end());
  }
  EXPECT_GT(started.size(), 100u) << "the scene came and went a good deal";
}

TEST_F(Objects, OnlyFrameStepsAreCalledButAComponentOfNoRegisteredTypeStepsToo) {
  // The frame calls the components whose type has a frame step; a class the registry
  // does not know may have one, so it is called as well.
  struct Unlisted : Component {
    int steps = 0;
    void onUpdate() override { ++steps; }
  };
  Obj o = engine.objects().create("O");
  o->add<SpriteRenderer>();
  auto& unlisted = o->add<Unlisted>();
  int probed = 0;
  o->add<Probe>().update = [&] { ++probed; };
  testing::stepFrames(engine, 3);
  EXPECT_EQ(unlisted.steps, 3);
  EXPECT_EQ(probed, 3);
}

TEST_F(Objects, ACopyOfATemplateWithAnInactiveChildKeepsTheChildStill) {
  Obj templ = engine.objects().create("Panel", {}, true);
  Obj child = engine.objects().create("Label", templ, true);
  child->setActive(false);
  int steps = 0;
  child->add<Probe>().update = [&] { ++steps; };
  engine.frame(kFrame);
  Obj copy = engine.spawn(templ, {}, Quat{});
  Obj label = copy->findChild("Label");
  ASSERT_TRUE(label);
  testing::stepFrames(engine, 2);
  EXPECT_FALSE(label->activeInHierarchy());
  EXPECT_EQ(steps, 0);
  label->setActive(true);
  testing::stepFrames(engine, 2);
  EXPECT_TRUE(label->activeInHierarchy());
  EXPECT_EQ(steps, 2);
}

TEST_F(Objects, WorldPositionRoundTripsThroughAScaledTurnedParent) {
  Obj parent = engine.objects().create("P");
  parent->setLocalPosition({1, 2, -3});
  // With a z scale of 0, dividing by the parent's scale gives no usable depth, yet the world z of
  // -6 must still read back.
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
    // The interval of 1000 is far longer than the frames run here, so "repeat" appears once in the
    // expected order.
    p.invokeRepeating([&] { order.push_back("repeat"); }, 0, 1000);
  };
  p.update = [&] {
    order.push_back("update");
    // Three frames leave 8 entries: 4, then 2 and 2. The fourth frame's update adds the ninth, so
    // the destroy is not requested until the order has been compared.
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
