// Tween engine: properties of scene objects eased towards end values on game time.
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace gt {

// Packs vectors, rotations, colours and font sizes into one four-float value, so a single path can
// animate them. Creation probes the target with read, then allocate fills a slot with steps that
// play in order; on each advance, begin captures a step's start once, apply eases between start
// and end, and write stores the result. A per-object index of slot numbers backs the target
// queries and must change together with the slots, so tweens end through release. The inFrame_
// flag, cleared by advance, decides whether a new tween skips its first advance.
TweenValue toValue(Vec3 v) {
  return {v.x, v.y, v.z, 0};
}
TweenValue toValue(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
TweenValue toValue(Color c) {
  return {c.r, c.g, c.b, c.a};
}

namespace {

Vec3 vec(const TweenValue& v) {
  return {v[0], v[1], v[2]};
}
Quat quat(const TweenValue& v) {
  return {v[0], v[1], v[2], v[3]};
}

// The value `k` of the way from `from` to the step's end (k past 1 overshoots).
TweenValue blend(const TweenSpec& def, const TweenValue& from, float k) {
  TweenValue v;
  if (def.prop == TweenProp::LocalRotation) {
    v = toValue(slerpUnclamped(quat(from).normalized(), quat(def.end), k));
  } else {
    for (int i = 0; i < 4; ++i) v[i] = from[i] + (def.end[i] - from[i]) * k;
  }
  return v;
}
// The time into a stepped step, begun at game time `began`, that its value shows after
// `elapsed` seconds: the last multiple of 1/steps s of game time passed, never before
// the step's start.
float gridElapsed(const TweenSpec& def, double began, float elapsed) {
  const double passed = beatAt(began + elapsed, def.steps) / def.steps;
  return static_cast<float>(std::max(passed - began, 0.0));
}

Color color(const TweenValue& v) {
  return {v[0], v[1], v[2], v[3]};
}

// Reads the property now; false when the target lacks what the property needs.
bool read(GameObject& g, TweenProp p, TweenValue& out) {
  switch (p) {
    case TweenProp::Position:
      out = toValue(g.position());
      return true;
    case TweenProp::LocalPosition:
      out = toValue(g.localPosition());
      return true;
    case TweenProp::LocalScale:
      out = toValue(g.localScale());
      return true;
    case TweenProp::LocalRotation:
      out = toValue(g.localRotation());
      return true;
    case TweenProp::Color:
      // The comma operator stores the value first and then yields true as the result.
      if (auto* r = g.get<Renderer>()) return out = toValue(r->color), true;
      return false;
    case TweenProp::TextColor:
      if (auto* t = g.get<TextMesh>()) return out = toValue(t->textColor), true;
      return false;
    case TweenProp::FontSize:
      if (auto* t = g.get<TextMesh>()) return out = {t->fontSize, 0, 0, 0}, true;
      return false;
  }
  return false;
}

// A Renderer or TextMesh removed after the tween started makes the write a silent no-op; the tween
// still runs to its end.
void write(GameObject& g, TweenProp p, const TweenValue& v) {
  switch (p) {
    case TweenProp::Position:
      g.setPosition(vec(v));
      break;
    case TweenProp::LocalPosition:
      g.setLocalPosition(vec(v));
      break;
    case TweenProp::LocalScale:
      g.setLocalScale(vec(v));
      break;
    case TweenProp::LocalRotation:
      g.setLocalRotation(quat(v));
      break;
    case TweenProp::Color:
      if (auto* r = g.get<Renderer>()) r->color = color(v);
      break;
    case TweenProp::TextColor:
      if (auto* t = g.get<TextMesh>()) t->textColor = color(v);
      break;
    case TweenProp::FontSize:
      if (auto* t = g.get<TextMesh>()) t->fontSize = v[0];
      break;
  }
}

}  // namespace

// Grows the table on demand, so the returned pointer holds only until another call resizes it.
// Generation 0 means no object and gets no entry.
Tweens::Targeted* Tweens::entry(Obj o) {
  ObjectId id = o.id();
  if (id.generation == 0) return nullptr;
  if (id.index >= byTarget_.size()) byTarget_.resize(id.index + 1);
  Targeted& t = byTarget_[id.index];
  if (t.generation != id.generation) {
    // The slot held another object before; its tweens died with it.
    t.generation = id.generation;
    t.tweens.clear();
  }
  return &t;
}

// The read-only lookup neither grows nor resets anything: an object beyond the table, or one whose
// slot still carries another generation, simply has no tweens.
const Tweens::Targeted* Tweens::entry(Obj o) const {
  ObjectId id = o.id();
  if (id.generation == 0 || id.index >= byTarget_.size()) return nullptr;
  const Targeted& t = byTarget_[id.index];
  return t.generation == id.generation ? &t : nullptr;
}

TweenId Tweens::allocate(std::vector<Step> steps, int loops) {
  const uint32_t index = tweens_.acquire();
  Tween& t = tweens_[index];
  t.paused = false;
  // Made between beginFrame and advance, the tween sits out that one advance; made outside, it
  // moves at the next.
  t.fresh = inFrame_;
  t.steps = std::move(steps);
  t.current = 0;
  t.elapsed = 0;
  t.loops = loops;
  t.isSequence = false;
  // Only the first step's start value is captured now. Later steps read theirs when they are first
  // reached, after the steps before them have moved things.
  begin(t.steps[0]);
  this->index(index);
  return {index, tweens_.generation(index)};
}

void Tweens::index(uint32_t i) {
  for (auto& s : tweens_[i].steps) {
    Targeted* e = entry(s.def.target);
    // A sequence with three steps on one object is listed there once, so queries and kills visit
    // it once.
    if (e && std::find(e->tweens.begin(), e->tweens.end(), i) == e->tweens.end())
      e->tweens.push_back(i);
  }
}

// Finds the lists through the steps' targets, so it has to run while the steps are still in place.
// A reused object slot is skipped, as its list belongs to another object.
void Tweens::unindex(uint32_t i) {
  for (auto& s : tweens_[i].steps) {
    ObjectId id = s.def.target.id();
    if (id.index >= byTarget_.size() || byTarget_[id.index].generation != id.generation) continue;
    auto& list = byTarget_[id.index].tweens;
    list.erase(std::remove(list.begin(), list.end(), i), list.end());
  }
}

void Tweens::release(uint32_t i) {
  if (!tweens_.live(i)) return;
  const Tween& t = tweens_[i];
  if (!t.isSequence && isTransformProp(t.steps[0].def.prop)) --transformCount_;
  unindex(i);
  tweens_[i].steps.clear();
  tweens_.release(i);
}

// Runs once per step: the begun flag keeps the first start value through later loops, which is
// what a restart loop returns to.
void Tweens::begin(Step& s) {
  if (s.begun) return;
  s.begun = true;
  if (GameObject* g = s.def.target.get()) read(*g, s.def.prop, s.from);
  if (s.def.prop == TweenProp::LocalRotation) {
    // The end value may be any quaternion; the path runs to its unit form.
    Quat e = quat(s.def.end).normalized();
    s.def.end = toValue(e);
  }
}

void Tweens::apply(Step& s, float t, double began) {
  GameObject* g = s.def.target.get();
  if (!g) return;
  if (s.def.steps > 0 && t < 1) t = gridElapsed(s.def, began, t * s.def.seconds) / s.def.seconds;
  write(*g, s.def.prop, blend(s.def, s.from, ease(s.def.ease, t)));
}

TweenId Tweens::start(const TweenSpec& def) {
  GameObject* g = def.target.get();
  TweenValue probe;
  if (!g || !read(*g, def.prop, probe)) return {};  // nothing to animate
  if (isTransformProp(def.prop)) ++transformCount_;
  return allocate({Step{def, {}, false}}, 0);
}

TweenId Tweens::move(Obj o, Vec3 to, float s, Ease e) {
  return start({o, TweenProp::Position, toValue(to), s, e});
}
TweenId Tweens::moveLocal(Obj o, Vec3 to, float s, Ease e) {
  return start({o, TweenProp::LocalPosition, toValue(to), s, e});
}
TweenId Tweens::scaleLocal(Obj o, Vec3 to, float s, Ease e) {
  return start({o, TweenProp::LocalScale, toValue(to), s, e});
}
TweenId Tweens::rotateLocal(Obj o, Quat to, float s, Ease e) {
  return start({o, TweenProp::LocalRotation, toValue(to), s, e});
}
TweenId Tweens::color(Obj o, Color to, float s, Ease e) {
  return start({o, TweenProp::Color, toValue(to), s, e});
}
TweenId Tweens::textColor(Obj o, Color to, float s, Ease e) {
  return start({o, TweenProp::TextColor, toValue(to), s, e});
}
TweenId Tweens::fontSize(Obj o, float to, float s, Ease e) {
  return start({o, TweenProp::FontSize, {to, 0, 0, 0}, s, e});
}

// Specs whose target or component is missing now are dropped and the rest still play; with none
// left the id is empty.
TweenId Tweens::sequence(std::vector<TweenSpec> defs, int loops) {
  std::vector<Step> steps;
  for (auto& s : defs) {
    TweenValue probe;
    GameObject* g = s.target.get();
    if (g && read(*g, s.prop, probe)) steps.push_back({s, {}, false});
  }
  if (steps.empty()) return {};
  TweenId id = allocate(std::move(steps), loops);
  // Has to follow allocate, which resets the flag to false.
  tweens_[id.index].isSequence = true;
  return id;
}

bool Tweens::alive(TweenId id) const {
  return tweens_.live(id.index, id.generation);
}

int Tweens::transformTweens(Obj target) const {
  const Targeted* e = entry(target);
  if (!e) return 0;
  int n = 0;
  for (uint32_t i : e->tweens) {
    // A tween outside a sequence has exactly one step, so the first one tells its property.
    const Tween& t = tweens_[i];
    // Steps of a sequence are nested tweens and do not count.
    if (!t.isSequence && isTransformProp(t.steps[0].def.prop)) ++n;
  }
  return n;
}

// Returns the number of steps removed, not of slots: a sequence losing three steps counts 3.
template <class Pred>
int Tweens::removeSteps(uint32_t i, Pred pred) {
  Tween& t = tweens_[i];
  if (!t.isSequence) {
    if (!pred(t.steps[0])) return 0;
    release(i);
    return 1;
  }
  // A sequence loses the matching steps and dies when none is left.
  unindex(i);
  size_t before = t.steps.size();
  t.steps.erase(std::remove_if(t.steps.begin(), t.steps.end(), pred), t.steps.end());
  int n = int(before - t.steps.size());
  if (t.steps.empty()) {
    release(i);
    return n;
  }
  // If the current index fell off the end, say 2 when one step is left, play restarts at the first
  // remaining step, keeping steps[current] valid in advance.
  if (n > 0 && t.current >= t.steps.size()) {
    t.current = 0;
    t.elapsed = 0;
  }
  index(i);
  return n;
}

int Tweens::killAll(Obj target) {
  const Targeted* e = entry(target);
  if (!e || e->tweens.empty()) return 0;
  // A copy is needed because removeSteps edits this very list through unindex and index while the
  // loop runs.
  auto list = e->tweens;
  int n = 0;
  for (uint32_t i : list)
    n += removeSteps(i, [&](const Step& s) { return s.def.target == target; });
  return n;
}

// Steps on other objects or of other properties stay: a sequence that moves and then recolours the
// target keeps its recolouring.
int Tweens::killTransform(Obj target) {
  const Targeted* e = entry(target);
  if (!e || e->tweens.empty()) return 0;
  auto list = e->tweens;
  int n = 0;
  for (uint32_t i : list)
    n += removeSteps(
        i, [&](const Step& s) { return s.def.target == target && isTransformProp(s.def.prop); });
  return n;
}

void Tweens::kill(TweenId id) {
  if (alive(id)) release(id.index);
}

void Tweens::pauseAll() {
  for (uint32_t i = 0; i < tweens_.size(); ++i)
    if (tweens_.live(i)) tweens_[i].paused = true;
}

void Tweens::playAll() {
  for (uint32_t i = 0; i < tweens_.size(); ++i)
    if (tweens_.live(i)) tweens_[i].paused = false;
}

void Tweens::advance(float seconds) {
  inFrame_ = false;
  for (uint32_t i = 0; i < tweens_.size(); ++i) {
    if (!tweens_.live(i)) continue;
    Tween& t = tweens_[i];
    if (t.fresh) {  // a tween made during this frame starts moving in the next one
      t.fresh = false;
      continue;
    }
    if (t.paused || seconds <= 0) {
      // Zero-length steps still complete at the next advance, even when time stands.
      if (t.paused || t.steps[t.current].def.seconds > 0) continue;
    }
    float left = seconds;
    bool done = false;
    while (true) {
      Step& s = t.steps[t.current];
      if (s.def.target.get() == nullptr) {
        done = true;
        break;
      }
      begin(s);
      // This step starts its pass at this moment of the frame.
      if (t.elapsed == 0) t.stepBegan = time_ + (seconds - left);
      float remaining = s.def.seconds - t.elapsed;
      // Frame times are floats: twelve frames of 1/60 s must finish a 0.2 s tween.
      if (left < remaining - 1e-6f) {
        t.elapsed += left;
        apply(s, s.def.seconds > 0 ? t.elapsed / s.def.seconds : 1, t.stepBegan);
        break;
      }
      apply(s, 1, t.stepBegan);
      left -= std::max(remaining, 0.0f);
      t.elapsed = 0;
      if (++t.current < t.steps.size()) continue;
      if (t.loops == 0) {
        done = true;
        break;
      }
      if (t.loops > 0) --t.loops;
      // Restart loop: every pass starts from the values the steps first began with.
      t.current = 0;
      if (GameObject* g = t.steps[0].def.target.get())
        write(*g, t.steps[0].def.prop, t.steps[0].from);
      if (left <= 0) break;
      // Guard against a sequence of zero-length steps spinning forever.
      float total = 0;
      for (auto& st : t.steps) total += st.def.seconds;
      if (total <= 0) break;
    }
    if (done) release(i);
  }
  time_ += std::max(seconds, 0.0f);
}

namespace {

bool differs(const TweenValue& a, const TweenValue& b) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > Tweens::kStillBy) return true;
  return false;
}

}  // namespace

float Tweens::idleSeconds(const std::function<float(const GameObject&)>& reach) const {
  // A scan of at most this many steps ahead per tween bounds the cost of the question.
  constexpr int kLookAhead = 256;
  float idle = kForever;
  for (uint32_t i = 0; i < tweens_.size() && idle > 0; ++i) {
    if (!tweens_.live(i)) continue;
    const Tween& t = tweens_[i];
    if (t.paused) continue;
    const Step& s = t.steps[t.current];
    if (t.fresh || !s.begun || s.def.steps <= 0 || !(s.def.seconds > 0)) return 0;
    const TweenSpec& def = s.def;
    auto valueAt = [&](float elapsed) {
      return blend(def, s.from, ease(def.ease, std::min(elapsed / def.seconds, 1.0f)));
    };
    const double now = t.stepBegan + t.elapsed;
    const TweenValue shown = valueAt(gridElapsed(def, t.stepBegan, t.elapsed));
    // A scale step shows once the farthest point drawn moves a whole output pixel: the
    // share of the scale it changes by, times that point's distance from the origin.
    float pixelsPerShare = 0;
    if (reach && def.prop == TweenProp::LocalScale && def.target) {
      const float scale = std::max(std::fabs(shown[0]), std::fabs(shown[1]));
      if (scale > kStillBy) pixelsPerShare = reach(*def.target) / scale;
    }
    auto shows = [&](const TweenValue& v) {
      if (!(pixelsPerShare > 0)) return differs(v, shown);
      return std::max(std::fabs(v[0] - shown[0]), std::fabs(v[1] - shown[1])) * pixelsPerShare >= 1;
    };
    const double base = beatAt(now, def.steps);
    // The step's end by default, on the grid too: its end value, or the next step of a
    // sequence, shows from the first grid step at or after it. A step begun between two
    // grid steps (a hint shown at a tap's moment) ends between two as well, and what the
    // last hair of it changes waits for the grid with everything else of its rate.
    const double end = -beatAt(-(t.stepBegan + def.seconds), def.steps) / def.steps;
    float next = static_cast<float>(end - now);
    for (int r = 1; r <= kLookAhead; ++r) {
      const double at = (base + r) / def.steps;  // the r-th grid step from now
      const float into = static_cast<float>(at - t.stepBegan);
      if (into >= def.seconds) break;
      if (r == kLookAhead || shows(valueAt(into))) {
        next = static_cast<float>(at - now);
        break;
      }
    }
    idle = std::min(idle, std::max(next, 0.0f));
  }
  return idle;
}

// Goes slot by slot through release so the object index empties too and old ids test as dead.
void Tweens::clear() {
  for (uint32_t i = 0; i < tweens_.size(); ++i)
    if (tweens_.live(i)) release(i);
}

}  // namespace gt
