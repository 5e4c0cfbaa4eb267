// The engine: services, scene loading and the frame loop.
#include "platform/engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/scene_loader.h"

namespace gt {

namespace fs = std::filesystem;

Engine::Engine(EngineConfig config)
    : random_(config.seed),
      prefs_(std::make_unique<Prefs>()),
      assets_(config.assets),
      objects_(*this),
      scheduler_(clock_, tweens_, input_),
      physics_(std::make_unique<Physics>(*this)) {
  registerRenderComponents(registry_);
  registerUIComponents(registry_);
  registerPhysicsComponents(registry_);
  registerAudioComponents(registry_);
}

Engine::~Engine() {
  // Components may use any service while they go, so they go first.
  objects_.clear();
  scheduler_.clear();
  tweens_.clear();
}

void Engine::setPrefs(std::unique_ptr<Prefs> prefs) {
  if (!prefs) prefs = std::make_unique<Prefs>();
  prefs->countOnFrom(*prefs_);
  prefs_ = std::move(prefs);
  audio_.setSettings(SoundSettings::read(*prefs_));
}

// ---- Scenes ----------------------------------------------------------------

std::vector<std::string> Engine::sceneNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  fs::path dir = assets_.root() / "scenes";
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Engine::hasScene(std::string_view name) const {
  auto names = sceneNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

void Engine::requestScene(std::string_view name, const std::vector<FieldOverride>& overrides) {
  if (!hasScene(name)) {
    log_.write("scene \"" + std::string(name) + "\" is not in the scene registry; staying in \"" +
               sceneName_ + "\"");
    return;
  }
  requested_ = SceneRequest{std::string(name), {}, false, overrides};
}

bool Engine::loadScene(std::string_view name, const std::vector<FieldOverride>& overrides,
                       std::string* error) {
  auto fail = [&](const std::string& msg) {
    log_.write(msg);
    if (error) *error = msg;
    return false;
  };
  if (!hasScene(name))
    return fail("scene \"" + std::string(name) + "\" is not in the scene registry");
  if (inFrame_) {
    requestScene(name, overrides);
    return true;
  }
  fs::path file = assets_.root() / "scenes" / (std::string(name) + ".json");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(file.string() + ": cannot be read");
  std::stringstream buf;
  buf << in.rdbuf();
  std::string shown = "assets/scenes/" + std::string(name) + ".json";
  if (!instantiate(shown, buf.str(), overrides, error)) return false;
  sceneName_ = std::string(name);
  return true;
}

bool Engine::loadSceneText(std::string_view fileName, std::string_view json,
                           const std::vector<FieldOverride>& overrides, std::string* error) {
  if (inFrame_) {
    requested_ = SceneRequest{std::string(fileName), std::string(json), true, overrides};
    return true;
  }
  if (!instantiate(fileName, json, overrides, error)) return false;
  fs::path p(fileName);
  sceneName_ = p.stem().string();
  return true;
}

bool Engine::instantiate(std::string_view fileName, std::string_view json,
                         const std::vector<FieldOverride>& overrides, std::string* error) {
  // The old scene stays alive while the new one is built, so that a bad file leaves it
  // untouched; only a complete new scene replaces it.
  std::vector<Obj> before = objects_.all();
  std::vector<FieldOverride> all = overrides;
  all.insert(all.end(), standing_.begin(), standing_.end());
  std::vector<Obj> created;
  SceneSettings settings;
  std::string message;
  if (!buildScene(*this, fileName, json, all, created, settings, &message)) {
    log_.write(message);
    if (error) *error = message;
    return false;
  }
  // Tear down the old scene: its objects, components, routines and tweens end here.
  for (Obj& o : before)
    if (o && !o->parent()) objects_.requestDestroy(o);
  objects_.flush();
  delayed_.clear();
  physics_->clear();
  camera_.position = settings.cameraPosition;
  camera_.size = settings.cameraSize;
  camera_.background = settings.background;
  physics_->gravity = settings.gravity;
  pointerDownTarget_ = {};
  ++scenesLoaded_;
  return true;
}

void Engine::carryOutSceneRequest() {
  if (!requested_) return;
  const SceneRequest r = *std::exchange(requested_, std::nullopt);
  if (r.fromText)
    loadSceneText(r.name, r.text, r.overrides);
  else
    loadScene(r.name, r.overrides);
}

// ---- Objects ---------------------------------------------------------------

Obj Engine::spawn(Obj templ, Vec3 position, Quat rotation) {
  return objects_.clone(templ, position, rotation);
}

void Engine::destroy(Obj o, float delaySeconds) {
  if (!o) return;
  if (delaySeconds <= 0) {
    objects_.requestDestroy(o);
    return;
  }
  delayed_.push_back({o, clock_.time() + delaySeconds});
}

Obj Engine::find(std::string_view name) const {
  for (const Obj& o : objects_.all())
    if (!o->isTemplate() && o->name() == name) return o;
  return {};
}

Obj Engine::findTemplate(std::string_view name) const {
  for (const Obj& o : objects_.all())
    if (o->isTemplate() && !o->parent() && o->name() == name) return o;
  return {};
}

// ---- The frame -------------------------------------------------------------

void Engine::startNewComponents() {
  // Components added while this runs (spawns in load or start steps) wait for the next
  // frame, as do components of objects created later in the frame. The lists are kept
  // between frames so that a frame at rest allocates nothing.
  std::vector<Component*>& toLoad = scratch_.toLoad;
  std::vector<Component*>& toStart = scratch_.toStart;
  toLoad.clear();
  // Nothing came, went, woke or started since the last walk of the waiting components:
  // each was refused then and would be again, for the same reason.
  if (scratch_.startActivity == objects_.activity()) return;
  if (scratch_.startVersion != objects_.version()) {
    // What a walk of every object in creation order would find: the objects that can have
    // a component waiting, in that order.
    noteNewcomers();
    toStart.clear();
    std::vector<Scratch::Held>& waiting = scratch_.waiting;
    size_t kept = 0;
    for (const auto& held : waiting) {
      GameObject* o = held.second.get();
      if (!o || o->isTemplate()) continue;
      bool waits = false;
      for (auto& c : o->components()) {
        if (!c->loaded_) toLoad.push_back(c.get());
        if (!c->started_) {
          toStart.push_back(c.get());
          waits = true;
        }
      }
      if (waits) waiting[kept++] = held;
    }
    waiting.resize(kept);
    scratch_.startVersion = objects_.version();
  } else {
    // No object or component came or went since the last walk, which loaded all it
    // found: what waits to start (an inactive object's) is what waited then.
    std::erase_if(toStart, [](const Component* c) { return c->started_; });
  }
  for (size_t i = 0; i < toLoad.size(); ++i) {
    Component* c = toLoad[i];
    c->loaded_ = true;
    c->onLoad();
  }
  const uint64_t before = objects_.activity();
  for (size_t i = 0; i < toStart.size(); ++i) {
    Component* c = toStart[i];
    GameObject& g = c->gameObject();
    if (!g.activeInHierarchy() || !c->enabled()) continue;  // starts once it is active
    c->markStarted();
    c->onStart();
  }
  // A start, or anything a start step changed, moved activity() past this: the next
  // frame walks again, as what changed may let a component refused here start.
  scratch_.startActivity = before;
}

void Engine::dispatchUI() {
  const InputFrame& in = input_.current();
  auto send = [&](Obj target, UIEvent::Kind kind) {
    GameObject* g = target.get();
    if (!g || !g->activeInHierarchy()) return;
    // Copy the list: a handler may add components.
    std::vector<Component*> comps;
    for (auto& c : g->components()) comps.push_back(c.get());
    for (Component* c : comps) {
      if (!c->enabled()) continue;
      switch (kind) {
        case UIEvent::Kind::PointerDown:
          c->onPointerDown();
          break;
        case UIEvent::Kind::PointerUp:
          c->onPointerUp();
          break;
        case UIEvent::Kind::Click:
          c->onClick();
          break;
      }
    }
  };
  // Events aimed at named elements (the driver).
  for (const UIEvent& e : in.ui) send(e.target, e.kind);
  // Pointer events hit the topmost UI element under the pointer.
  if (!in.pointerDown && !in.pointerUp) return;
  Obj hit;
  Vec2 p = input_.pointerPosition();
  for (const Obj& o : objects_.all()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (auto* ui = dynamic_cast<UIElement*>(c.get());
          ui && ui->enabled() && ui->raycastTarget && ui->rect.contains(p))
        hit = o;
  }
  if (in.pointerDown) {
    pointerDownTarget_ = hit;
    if (hit) send(hit, UIEvent::Kind::PointerDown);
  }
  if (in.pointerUp) {
    // The pointer-up goes to the element that took the pointer-down, like a captured pointer.
    Obj down = pointerDownTarget_;
    if (down) send(down, UIEvent::Kind::PointerUp);
    if (down && down == hit) send(down, UIEvent::Kind::Click);
    pointerDownTarget_ = {};
  }
}

namespace {

bool hasFrameStep(const Component& c) {
  return !c.type() || c.type()->stepsEachFrame;
}

// The held objects still alive, each once, by creation serial.
void tidy(std::vector<std::pair<uint64_t, Obj>>& held) {
  std::erase_if(held, [](const auto& h) { return !h.second; });
  const auto bySerial = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(held.begin(), held.end(), bySerial))
    std::sort(held.begin(), held.end(), bySerial);
  held.erase(std::unique(held.begin(), held.end(),
                         [](const auto& a, const auto& b) { return a.first == b.first; }),
             held.end());
}

}  // namespace

void Engine::noteNewcomers() {
  objects_.takeAdded(scratch_.added);
  if (scratch_.added.empty()) return;
  for (const Obj& o : scratch_.added) {
    const GameObject* g = o.get();
    if (!g) continue;
    scratch_.waiting.emplace_back(g->serial(), o);
    for (const auto& c : g->components())
      if (hasFrameStep(*c)) {
        scratch_.stepping.emplace_back(g->serial(), o);
        break;
      }
  }
  tidy(scratch_.waiting);
  tidy(scratch_.stepping);
}

void Engine::runningComponents(std::vector<Component*>& out, bool stepping) const {
  out.clear();
  const auto take = [&](const GameObject& o) {
    if (!o.activeInHierarchy()) return;
    for (auto& c : o.components())
      if (c->started_ && c->enabled() && (!stepping || hasFrameStep(*c))) out.push_back(c.get());
  };
  if (!stepping) {
    objects_.each(take);
    return;
  }
  // A started component's object came through noteNewcomers() before it started: the
  // objects with a frame step are all on the list (those gone since wait there for the
  // next newcomers to be let go).
  for (const auto& held : scratch_.stepping)
    if (const GameObject* o = held.second.get()) take(*o);
}

void Engine::updateComponents() {
  std::vector<Component*>& comps = scratch_.update;
  // The list is what a walk would find as long as nothing came, went, woke or started.
  // A sprite, a collider or a text has no frame step: their empty calls were most of it.
  if (scratch_.updateActivity != objects_.activity()) {
    runningComponents(comps, true);
    scratch_.updateActivity = objects_.activity();
  }
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    // An earlier frame step may have deactivated this object.
    if (c->gameObject().activeInHierarchy() && c->enabled()) c->onUpdate();
  }
}

void Engine::appHidden() {
  std::vector<Component*> comps;
  runningComponents(comps, false);
  for (Component* c : comps)
    if (c->gameObject().activeInHierarchy() && c->enabled()) c->onAppHidden();
}

bool Engine::runDelayedDestroys() {
  double now = clock_.time();
  // The due ones are requested in the order they were asked for; the rest keep theirs.
  size_t kept = 0;
  for (size_t i = 0; i < delayed_.size(); ++i) {
    if (delayed_[i].at > now + 1e-6)
      delayed_[kept++] = delayed_[i];
    else
      objects_.requestDestroy(delayed_[i].object);
  }
  const bool any = kept < delayed_.size();
  delayed_.resize(kept);
  objects_.flush();
  return any;
}

void Engine::frame(float realSeconds) {
  // 1. input, scene request
  clock_.beginFrame(realSeconds);
  inFrame_ = false;  // the requested load below runs outside any component's step
  input_.beginFrame();
  tweens_.beginFrame();
  carryOutSceneRequest();
  inFrame_ = true;
  // 2. load and start steps
  frameVersion_ = objects_.version();
  startNewComponents();
  // 3. UI events, frame steps
  dispatchUI();
  updateComponents();
  // 4. routines and repeating calls
  const bool stillSoFar = objects_.version() == frameVersion_ && !objects_.destroysPending();
  scheduler_.run();
  // 5. tweens
  tweens_.advance(clock_.deltaTime());
  // 6. physics
  physics_->step(clock_.deltaTime());
  // 7. destroys
  const bool timedDestroys = runDelayedDestroys();
  const bool decorated = stillSoFar && scheduler_.ranOnlyDecoration() && !timedDestroys;
  quietVersion_ = decorated ? objects_.version() : frameVersion_;
  inFrame_ = false;
}

float Engine::idleSeconds() {
  // Objects that came or went since the last frame began its start step: new ones start
  // in the next frame, and the frame steps and waits below do not know them yet. What
  // came or went in the frames before it was started, and stepped, in it (a window that
  // woke for several steps at once asks after the last).
  const bool objectsChanged = objects_.version() != quietVersion_;
  if (objectsChanged || requested_ || quit_ || !input_.current().empty() ||
      physics_->bodyCount() > 0)
    return 0;
  const auto reach = [this](const GameObject& g) { return drawnReach(g); };
  float idle = std::min(tweens_.idleSeconds(reach), scheduler_.idleSeconds());
  const double now = clock_.time();
  for (const DelayedDestroy& d : delayed_)
    idle = std::min(idle, static_cast<float>(std::max(d.at - now, 0.0)));
  // The components with a frame step that run now: those of the last frame's steps, unless
  // a decorating call made or let go objects since (then the list is walked again; what it
  // made is not started yet and answers from the next frame).
  if (scratch_.updateActivity != objects_.activity()) {
    runningComponents(scratch_.update, true);
    scratch_.updateActivity = objects_.activity();
  }
  for (const Component* c : scratch_.update) {
    if (!(idle > 0)) break;
    idle = std::min(idle, c->idleSeconds());
  }
  if (!(idle > 0)) return 0;
  const float scale = clock_.timeScale();
  return scale > 0 ? idle / scale : kForever;
}

void Engine::setOutputScale(float outputPixelsPerScreenPixel) {
  if (outputPixelsPerScreenPixel > 0 && std::isfinite(outputPixelsPerScreenPixel))
    outputScale_ = outputPixelsPerScreenPixel;
}

float Engine::drawnReach(const GameObject& g) const {
  const Vec3 origin = g.position();
  float reach = 0;  // world units
  bool bounded = true;
  auto visit = [&](auto& self, const GameObject& o) -> void {
    if (!bounded || !o.activeInHierarchy()) return;
    const Vec3 at = o.position(), scale = o.lossyScale();
    const float away = std::hypot(at.x - origin.x, at.y - origin.y);
    if (const auto* s = o.get<SpriteRenderer>())
      reach = std::max(reach, away + 0.5f * std::hypot(s->size.x * scale.x, s->size.y * scale.y));
    if (const auto* t = o.get<TextMesh>()) {
      // No font here: every glyph taken as wide as the widest letter of our fonts, the
      // bold W (1.1 em; the bold m is 1.04), so that a text's reach is never short of it.
      constexpr float kWidestGlyph = 1.1f;  // em
      const TextLines shape = textLines(t->text);
      const float em = t->fontSize * t->characterSize * std::fabs(scale.y);
      TextAnchor a = TextAnchor::Center;
      parseTextAnchor(t->anchor, a);
      const Vec2 share = anchorShare(a);
      const float w = kWidestGlyph * em * static_cast<float>(shape.longest);
      const float h = em * static_cast<float>(shape.lines);
      reach = std::max(reach, away + std::hypot(std::max(share.x, 1 - share.x) * w,
                                                std::max(share.y, 1 - share.y) * h));
    }
    if (o.get<ParticleBurst>()) bounded = false;
    for (const Obj& child : o.children())
      if (const GameObject* c = child.get()) self(self, *c);
  };
  visit(visit, g);
  return bounded ? reach * camera_.pixelsPerUnit() * outputScale_ : 0;
}

DrawList Engine::draw() const {
  DrawList list;
  draw(list);
  return list;
}

std::string Engine::spareText() const {
  auto& spare = scratch_.spareTexts;
  if (spare.empty()) return {};
  std::string s = std::move(spare.back());
  spare.pop_back();
  s.clear();
  return s;
}

void Engine::draw(DrawList& list) const {
  list.width = camera_.screenWidth();
  list.height = camera_.screenHeight();
  list.background = camera_.background;
  list.scene = scenesLoaded_;
  // Texts too long to sit inside their string are kept for the renderers of this list.
  auto& spare = scratch_.spareTexts;
  for (auto it = list.items.rbegin(); it != list.items.rend() && spare.size() < kSpareTexts; ++it)
    if (it->text.capacity() > std::string().capacity()) spare.push_back(std::move(it->text));
  list.items.clear();
  auto& world = scratch_.world;
  auto& ui = scratch_.ui;
  world.clear();
  ui.clear();
  auto& drawables = scratch_.drawables;
  if (scratch_.drawablesVersion != objects_.version()) {
    drawables.clear();
    objects_.each([&](GameObject& o) {
      if (o.isTemplate()) return;
      for (auto& c : o.components()) {
        if (c->role() == ComponentRole::Renderer)
          drawables.push_back({&o, static_cast<const Renderer*>(c.get()), nullptr});
        else if (c->role() == ComponentRole::UIElement)
          drawables.push_back({&o, nullptr, static_cast<const UIElement*>(c.get())});
      }
    });
    scratch_.drawablesVersion = objects_.version();
  }
  // The drawables of one object lie side by side.
  for (size_t first = 0, next = 0; first < drawables.size(); first = next) {
    const GameObject& o = *drawables[first].object;
    next = first;
    while (next < drawables.size() && drawables[next].object == &o) ++next;
    if (!o.activeInHierarchy()) continue;
    for (size_t i = first; i < next; ++i) {
      const Drawable& d = drawables[i];
      if (d.r ? !d.r->enabled() : !d.u->enabled()) continue;
      if (d.r)
        world.push_back({o.worldZ(), o.serial(), world.size(), d.r});
      else
        ui.push_back(d.u);
    }
  }
  // Back to front: higher z is farther from the camera; ties in creation order, then in
  // the order found (a plain sort on the whole key needs no buffer, unlike a stable one).
  // The key is unique, so any order that passes the look is the sorted one, however it
  // is reached. A scene at rest finds the same entries as in the last draw, their depths
  // mostly unchanged: the last draw's order, put together and looked at, costs less than
  // a sort (the HUD above the board is not in creation order, so a sort ran every draw).
  const auto backToFront = [](const DrawEntry& a, const DrawEntry& b) {
    if (a.z != b.z) return a.z > b.z;
    return a.serial != b.serial ? a.serial < b.serial : a.found < b.found;
  };
  auto& order = scratch_.order;
  auto& sorted = scratch_.sorted;
  bool held = false;
  if (order.size() == world.size()) {
    sorted.clear();
    for (const size_t i : order) sorted.push_back(world[i]);
    held = std::is_sorted(sorted.begin(), sorted.end(), backToFront);
  }
  if (!held) {
    sorted.assign(world.begin(), world.end());
    std::sort(sorted.begin(), sorted.end(), backToFront);
    order.clear();
    for (const DrawEntry& e : sorted) order.push_back(e.found);
  }
  for (auto& e : sorted) e.r->draw(camera_, list.items);
  for (auto* u : ui) u->draw(list.items);
}

}  // namespace gt
