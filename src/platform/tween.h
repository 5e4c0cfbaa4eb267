// Tween engine: properties of scene objects eased towards end values on game time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/easing.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/slots.h"

namespace gt {

/// The animatable properties. The first four belong to the object's transform and
/// make it "move"; the colour and font-size ones target its renderer or its world text.
enum class TweenProp {
  Position,       ///< world position (Vec3)
  LocalPosition,  ///< local position (Vec3)
  LocalScale,     ///< local scale (Vec3)
  LocalRotation,  ///< local rotation (Quat; the end value is normalised, the path is a slerp)
  Color,          ///< the material colour of the object's Renderer (Color)
  TextColor,      ///< the text colour of the object's TextMesh (Color)
  FontSize,       ///< the font size of the object's TextMesh (float in value[0])
};

inline bool isTransformProp(TweenProp p) {
  return p <= TweenProp::LocalRotation;
}

using TweenValue = std::array<float, 4>;

/// Slot index plus generation: a completed or killed tween's id tests as dead.
struct TweenId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(TweenId, TweenId) = default;
};

/// One step of a tween or a sequence.
struct TweenSpec {
  Obj target;
  TweenProp prop = TweenProp::Position;
  TweenValue end{};   ///< Vec3 in [0..2], Quat/Color in [0..3], font size in [0]
  float seconds = 0;  ///< duration in seconds of game time; 0 completes at the next advance
  Ease ease = Ease::OutQuart;
  /// Steps a second of game time the value moves in (0: every frame). Decoration may
  /// move in steps no player sees; the frames in between then show nothing new. The
  /// steps fall on one grid of game time for every tween of a rate (multiples of
  /// 1/steps s), so that decorations of one rate step together.
  float steps = 0;
};

TweenValue toValue(Vec3 v);
TweenValue toValue(Quat q);
TweenValue toValue(Color c);

/// The tween engine.
///
/// A tween starts from the property's value at the moment it is created and advances in
/// step 5 of every later frame by that frame's game time (so a tween made in frame n has
/// moved by one frame's time in frame n+1). When it reaches its end it sets the end
/// value and is removed; waiters resume in the next frame. A tween whose target is
/// destroyed dies with it.
///
/// The per-target queries use an index by object, so asking for the tweens of every
/// cell each frame costs the number of cells, not the number of tweens.
class Tweens {
 public:
  TweenId start(const TweenSpec& def);
  TweenId move(Obj target, Vec3 to, float seconds, Ease ease = Ease::OutQuart);
  TweenId moveLocal(Obj target, Vec3 to, float seconds, Ease ease = Ease::OutQuart);
  TweenId scaleLocal(Obj target, Vec3 to, float seconds, Ease ease = Ease::OutQuart);
  TweenId rotateLocal(Obj target, Quat to, float seconds, Ease ease = Ease::OutQuart);
  TweenId color(Obj target, Color to, float seconds, Ease ease = Ease::OutQuart);
  TweenId textColor(Obj target, Color to, float seconds, Ease ease = Ease::OutQuart);
  TweenId fontSize(Obj target, float to, float seconds, Ease ease = Ease::OutQuart);

  /// A sequence playing `steps` one after another. `loops` < 0 loops without end with a
  /// restart loop: each pass starts from the values each step had when it first began.
  /// The steps are nested tweens: they do not count in transformTweens().
  TweenId sequence(std::vector<TweenSpec> steps, int loops = -1);

  /// The tween (or sequence) is still running or paused.
  bool alive(TweenId id) const;
  /// Whether the engine holds any tween at all, paused ones included.
  bool any() const { return tweens_.liveCount() > 0; }
  /// Live top-level tweens and sequences.
  size_t size() const { return tweens_.liveCount(); }
  /// Top-level tweens of the target's transform (position, local position, scale,
  /// rotation), not counting steps nested in sequences.
  int transformTweens(Obj target) const;
  bool isMoving(Obj target) const { return transformTweens(target) > 0; }
  /// Whether some live top-level tween animates a transform, whatever its target: false
  /// means that no object isMoving(), at the cost of one load.
  bool anyMoving() const { return transformCount_ > 0; }

  /// Kills every tween of the target's transform, nested steps included (a sequence
  /// left without steps dies). Returns the number of tweens killed.
  int killTransform(Obj target);
  /// Kills every tween of the target, whatever its property, nested steps included.
  int killAll(Obj target);
  void kill(TweenId id);

  /// Pauses every tween held now; tweens started later run.
  void pauseAll();
  /// Resumes every paused tween from where it stood.
  void playAll();

  /// Step 1 of the frame: tweens made from now until advance() are this frame's.
  void beginFrame() { inFrame_ = true; }
  /// Advances every running tween by `seconds` of game time (step 5 of the frame). A tween
  /// made during this frame's steps 1 to 4 waits for the next frame; one made between
  /// frames (by a test or the driver) moves in the next frame's advance.
  void advance(float seconds);
  void clear();

  /// Seconds of game time from now over which no running tween changes its property by
  /// more than kStillBy, as the next advances would leave it: 0 when one moves in the next
  /// frame (a tween that moves every frame, one made this frame), the time to its next
  /// visible step for one that moves in steps, kForever when none runs (paused ones wait).
  ///
  /// `reach`, when given, says how far in output pixels the farthest point a target draws
  /// (its children's too) lies from its origin: a step of a LocalScale tween then counts
  /// only once that point would move by a whole output pixel (0 from `reach`: the kStillBy
  /// rule).
  float idleSeconds(const std::function<float(const GameObject&)>& reach = {}) const;
  /// A change of a tweened value smaller than this (in scale, world units, colour channel
  /// or quaternion component) is taken as no change by idleSeconds().
  static constexpr float kStillBy = 0.001f;

 private:
  struct Step {
    TweenSpec def;
    TweenValue from{};
    bool begun = false;
  };
  struct Tween {
    bool paused = false;
    bool fresh = true;  // created during the current frame: first advance is skipped
    bool isSequence = false;
    std::vector<Step> steps;
    size_t current = 0;
    float elapsed = 0;
    double stepBegan = 0;  // the game time the current step began, for stepped values
    int loops = 0;         // < 0: endless
  };
  TweenId allocate(std::vector<Step> steps, int loops);
  void release(uint32_t index);
  template <class Pred>
  int removeSteps(uint32_t index, Pred pred);
  void index(uint32_t tweenIndex);
  void unindex(uint32_t tweenIndex);
  /// Sets the step's value `t` of the way (0..1); a stepped one shows the value of the
  /// last grid step it passed, the step having begun at game time `began`.
  void apply(Step& s, float t, double began);
  void begin(Step& s);

  Slots<Tween> tweens_;
  size_t transformCount_ = 0;  // live top-level tweens of a transform property
  bool inFrame_ = false;
  double time_ = 0;  // the game time the advances add up to
  // By object slot index: the live tweens that have a step on that object. A flat table
  // rather than a hash map, so a query is one indexed load and a short scan.
  struct Targeted {
    uint32_t generation = 0;
    std::vector<uint32_t> tweens;
  };
  std::vector<Targeted> byTarget_;
  Targeted* entry(Obj o);
  const Targeted* entry(Obj o) const;
};

}  // namespace gt
