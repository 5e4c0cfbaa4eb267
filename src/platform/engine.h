// The engine: every service of the platform and the frame loop that ties them together.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/component.h"
#include "platform/draw_list.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/scheduler.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace gt {

/// A field value given from outside a scene file (the driver's "set"), applied after the
/// scene's objects are made and before their load steps. `object` may be empty (the
/// first object carrying the component). `json` is the value as JSON text.
struct FieldOverride {
  std::string object;
  std::string component;
  std::string field;
  std::string json;
};

struct EngineConfig {
  std::filesystem::path assets;  ///< the assets folder (scenes/, sprites/, sounds/)
  uint64_t seed = 1;
};

/// The frame, in this order (Engine::frame):
///  1. Input gathered since the last frame becomes current; a scene load requested in
///     the last frame is carried out.
///  2. Load steps of components new since the last frame, then start steps of the
///     components that have not started.
///  3. UI events, then the frame step of every enabled component of an active object,
///     in scene order.
///  4. Routines and repeating calls that are due, in the order they became due.
///  5. Tweens advance by the frame's game time; completed tweens are removed (their
///     waiters resume in the next frame).
///  6. Physics steps on game time.
///  7. Destroys requested this frame, and delayed destroys that are due, take effect.
///  8. Render: draw() gives the list (the caller presents it; headless skips it).
class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Log& log() { return log_; }
  Random& random() { return random_; }
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Prefs& prefs() { return *prefs_; }
  /// The store of records and settings; the sound service takes the player's sound
  /// settings from it. Its revision counts on from the store it replaces, so a reader of
  /// `revision()` sees the change.
  void setPrefs(std::unique_ptr<Prefs> prefs);
  Input& input() { return input_; }
  Camera& camera() { return camera_; }
  const Camera& camera() const { return camera_; }
  Assets& assets() { return assets_; }
  Audio& audio() { return audio_; }
  ComponentRegistry& components() { return registry_; }
  ObjectStore& objects() { return objects_; }
  Tweens& tweens() { return tweens_; }
  Physics& physics() { return *physics_; }
  Scheduler& scheduler() { return scheduler_; }

  // Scenes.
  //
  // One rule for every load, whoever asks. Between frames (the app, the driver, tests)
  // loadScene and loadSceneText load at once and say whether it worked. During a frame
  // (a component's step, a UI event, a routine) they, like requestScene at any time, only
  // note the load with its overrides and return true; it is made in step 1 of the next
  // frame, so that no component is torn down in the middle of its step, and a failure
  // then goes to the log. The last load asked for before a frame is the one made. A
  // failed load leaves the current scene running and reports one message naming the
  // file, object, component and field.

  /// The scene files found under assets/scenes (names without ".json"), sorted.
  std::vector<std::string> sceneNames() const;
  bool hasScene(std::string_view name) const;
  /// Asks for a scene to replace the current one before the next frame. An unknown name
  /// is reported in the log and changes nothing.
  void requestScene(std::string_view name, const std::vector<FieldOverride>& overrides = {});
  /// Loads a scene by name, now or, during a frame, before the next one. An unknown name
  /// fails at once. On failure the message goes to the log and to `error`, and false is
  /// returned.
  bool loadScene(std::string_view name, const std::vector<FieldOverride>& overrides = {},
                 std::string* error = nullptr);
  /// Loads scene data given as JSON text (tests), under the file name `fileName`, by the
  /// same rule.
  bool loadSceneText(std::string_view fileName, std::string_view json,
                     const std::vector<FieldOverride>& overrides = {},
                     std::string* error = nullptr);
  const std::string& sceneName() const { return sceneName_; }
  /// Field overrides applied to every later scene load (the command line's --set), after
  /// those given to loadScene. One whose component the scene does not have is skipped.
  void setStandingOverrides(std::vector<FieldOverride> o) { standing_ = std::move(o); }
  void quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // Objects.
  Obj spawn(Obj templ, Vec3 position, Quat rotation);
  void destroy(Obj o, float delaySeconds = 0);
  /// The first live object with this name (templates excluded), or none.
  Obj find(std::string_view name) const;
  /// The first live template of this name, or none.
  Obj findTemplate(std::string_view name) const;
  /// Components of type T on live, non-template objects, in scene order.
  template <class T>
  std::vector<T*> findAll() const {
    std::vector<T*> out;
    for (const Obj& o : objects_.all())
      if (!o->isTemplate())
        for (auto& c : o->components())
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// Sends a UI event to an object's components in the next frame.
  void sendUIEvent(UIEvent e) { input_.pending().ui.push_back(std::move(e)); }

  // Frames.
  /// Runs steps 1 to 7 of one frame; `realSeconds` is the real time since the last one.
  void frame(float realSeconds);
  /// Step 8: what the frame draws.
  DrawList draw() const;
  /// Tells every started component of an active object that the app left the screen
  /// (Component::onAppHidden). Between frames only.
  void appHidden();
  /// The same into `list`, reusing its storage (a frame at rest then allocates nothing).
  void draw(DrawList& list) const;
  /// An empty string with the storage of a text the last list drawn into held: a
  /// renderer copies its text into it, so that drawing long texts allocates nothing.
  std::string spareText() const;
  /// Real seconds after this frame over which later frames, given no input, draw
  /// nothing new, as far as the engine can tell: 0 when the next frame may (this frame
  /// took input or asked for a scene, objects came or went since the last frame began
  /// its start step, a tween or a body moves, a routine waits for the next frame, or a
  /// component's frame step says so: Component::idleSeconds), else the time to the first
  /// tween step, routine, repeating call or delayed destroy due, or kForever. Game-time
  /// waits never come while the time scale is 0. A window at rest sleeps that long
  /// between the frames it draws.
  float idleSeconds();
  /// Output pixels to a pixel of the logical screen (the window sets it: 2 on a screen of
  /// twice the density): what a whole output pixel of change is for idleSeconds().
  void setOutputScale(float outputPixelsPerScreenPixel);

 private:
  /// Output pixels from `g`'s origin to the farthest point it and its children draw, or 0
  /// when one of them draws what this cannot bound (a burst).
  float drawnReach(const GameObject& g) const;
  void carryOutSceneRequest();
  void startNewComponents();
  void dispatchUI();
  void updateComponents();
  /// The started, enabled components of active objects in scene order, into `out` (its
  /// storage reused); with `stepping`, only those whose type has a frame step (or is not
  /// registered).
  void runningComponents(std::vector<Component*>& out, bool stepping) const;
  /// Takes the store's newcomers (ObjectStore::takeAdded) into the lists of objects whose
  /// components wait to start and of objects with a frame step.
  void noteNewcomers();
  bool runDelayedDestroys();  // true when a timed destroy came due
  bool instantiate(std::string_view fileName, std::string_view json,
                   const std::vector<FieldOverride>& overrides, std::string* error);

  Log log_;
  Random random_;
  Clock clock_;
  std::unique_ptr<Prefs> prefs_;
  Input input_;
  Camera camera_;
  Assets assets_;
  Audio audio_;
  ComponentRegistry registry_;
  ObjectStore objects_;
  Tweens tweens_;
  Scheduler scheduler_;
  std::unique_ptr<Physics> physics_;
  std::string sceneName_;
  /// A load asked for during a frame: a scene by name, or (`fromText`) scene text.
  struct SceneRequest {
    std::string name;  ///< the scene's name, or the file name of `text`
    std::string text;
    bool fromText = false;
    std::vector<FieldOverride> overrides;
  };
  std::optional<SceneRequest> requested_;
  uint32_t scenesLoaded_ = 0;
  // The object store's version as the last frame's start step began (none yet: never a
  // version): objects that came or went after it may wait to start, or be drawn.
  uint64_t frameVersion_ = UINT64_MAX;
  // The version objects that came or went after frameVersion_ are measured from: past
  // what the last frame's decorating calls alone made and let go (sparkles), which show on
  // their beat with the rest of their rate rather than ask for a frame of their own.
  uint64_t quietVersion_ = UINT64_MAX;
  float outputScale_ = 1;
  bool quit_ = false;
  bool inFrame_ = false;
  std::vector<FieldOverride> standing_;
  struct DelayedDestroy {
    Obj object;
    double at;
  };
  std::vector<DelayedDestroy> delayed_;
  Obj pointerDownTarget_;
  struct DrawEntry {
    float z;
    uint64_t serial;
    size_t found;
    const Renderer* r;
  };
  // A renderer or UI element of an object that is no template.
  struct Drawable {
    const GameObject* object;
    const Renderer* r;   ///< a renderer, or else
    const UIElement* u;  ///< a UI element
  };
  // Lists a frame builds, kept so that their storage is reused.
  struct Scratch {
    std::vector<Component*> toLoad, toStart, update;
    // Objects by creation serial: those with a component not loaded or not started at the
    // last look (only they can have one: a component is new with its object or added to
    // it, and both come through ObjectStore::takeAdded), and those with a component of a
    // type with a frame step. A spawn then costs a look at a few objects, not a walk of
    // the scene (a board at rest spawns its sparkles five times a second).
    using Held = std::pair<uint64_t, Obj>;
    std::vector<Held> waiting, stepping;
    std::vector<Obj> added;                // ObjectStore::takeAdded()'s, storage kept
    uint64_t startVersion = ~uint64_t(0);  // the object store's at the last walk for toStart
    // The store's activity() as the last start steps began (0: none yet).
    uint64_t startActivity = 0;
    uint64_t updateActivity = 0;   // the store's activity() when `update` was made
    std::vector<DrawEntry> world;  // in the order found
    // `world` back to front, and where each of its entries was found: the order that
    // the next draw tries first.
    std::vector<DrawEntry> sorted;
    std::vector<size_t> order;
    std::vector<const UIElement*> ui;
    // Everything that can draw, in object and component order, rebuilt only when the
    // object store's version moves on: telling renderers from the other components took
    // a third of a frame at rest.
    std::vector<Drawable> drawables;
    uint64_t drawablesVersion = ~uint64_t(0);
    std::vector<std::string> spareTexts;  // see spareText(); newest last
  };
  static constexpr size_t kSpareTexts = 32;
  mutable Scratch scratch_;
};

}  // namespace gt
