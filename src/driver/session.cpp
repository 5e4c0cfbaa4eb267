// The driver's session: fresh engines for loads, frames, and the commands about the run.
#include "driver/session.h"

#include <limits>

#include "platform/override_target.h"

namespace gt::driver {

// Owns the current engine and routes each command name to its handler through the table in run().
// A load builds a second engine beside the current one and takes its place only once the scene has
// loaded, so a failed load leaves the running game alone. Log lines and sounds of an engine about
// to go are carried over, and log() and sounds() hand them out ahead of the current engine's.
// Frames run through runFrame(), so the frame hook sees each one and can stop a longer run.
Json toJson(Vec3 v) {
  return Json::array({v.x, v.y, v.z});
}
Json toJson(Color c) {
  return Json::array({c.r, c.g, c.b, c.a});
}

Session::Session(const DriverOptions& options) : options_(options) {
  engine_ = freshEngine(options_.seed);
}

Session::~Session() = default;

std::unique_ptr<Engine> Session::freshEngine(uint64_t seed) {
  auto e = std::make_unique<Engine>(EngineConfig{options_.assets, seed});
  e->log().setEcho(options_.echoLog);
  e->log().setVerbose(options_.verbose);
  // The host registers its components here, before any scene is loaded into the engine. Skipping
  // this would leave scene data naming types that the engine does not know.
  if (options_.host.setup) options_.host.setup(*e);
  // A store with no file path, so a fresh engine starts without one; load() replaces it with its
  // own before the scene loads.
  e->setPrefs(std::make_unique<Prefs>());
  return e;
}

bool Session::runFrame() {
  engine_->frame(kFrameSeconds);
  // The hook is asked after the frame has run, so a false from it stops the frames that would
  // follow, not this one. Without a hook the answer is true.
  return !frameHook_ || frameHook_();
}

Json Session::run(const std::string& cmd, const Args& a) {
  using Handler = Json (Session::*)(const Args&);
  // The table is also the source of the list in the error message below, so a command added here
  // is both runnable and listed.
  static const std::pair<std::string_view, Handler> kCommands[] = {
      {"load", &Session::load},         {"step", &Session::step},
      {"tap", &Session::tap},           {"press", &Session::press},
      {"release", &Session::release},   {"key", &Session::key},
      {"grid", &Session::grid},         {"moves", &Session::moves},
      {"get", &Session::get},           {"set", &Session::set},
      {"objects", &Session::objects},   {"log", &Session::log},
      {"sounds", &Session::sounds},     {"prefs", &Session::prefs},
      {"setpref", &Session::setpref},   {"place", &Session::place},
      {"call", &Session::call},         {"find", &Session::find},
      {"platform", &Session::platform}, {"screenshot", &Session::screenshot},
      {"scenes", &Session::scenes},     {"describe", &Session::describe},
      {"exit", &Session::exit},
  };
  for (const auto& [name, handler] : kCommands)
    if (name == cmd) return (this->*handler)(a);
  std::string known;
  for (const auto& c : kCommands) known += (known.empty() ? "" : ", ") + std::string(c.first);
  // Thrown directly rather than through fail(), which would put the unknown name in front as if it
  // were a command. shown() quotes the name and cuts a long one.
  throw CommandError("unknown command " + shown(Json(cmd)) + " (known: " + known + ")");
}

// "Component.field" or "Object/Path/Component.field", read as the command line reads it.
static FieldOverride parseOverride(const Args& a, const std::string& key, const Json& value) {
  FieldOverride o;
  switch (splitOverrideTarget(key, o)) {
    case OverrideTargetError::None:
      break;
    case OverrideTargetError::Shape:
      a.fail("\"set\" key \"" + key +
             "\" must be \"Component.field\" or \"Object/Component.field\"");
    case OverrideTargetError::MissingName:
      a.fail("\"set\" key \"" + key + "\" is missing the component or object name");
  }
  // Kept as JSON text, since the type of the target field is not known here.
  o.json = value.dump();
  return o;
}

Json Session::load(const Args& a) {
  a.allowOnly({"scene", "seed", "prefs", "prefs_path", "set"});
  // Every argument is checked before anything changes.
  const std::string scene = a.text("scene");
  // The default seed passes through int64_t and back, which keeps its bits, so a default above the
  // signed maximum survives even though the "seed" argument itself stops there.
  const uint64_t seed = uint64_t(a.optInteger("seed", 0, std::numeric_limits<int64_t>::max())
                                     .value_or(int64_t(options_.seed)));
  const Json& given = a.object("prefs", false);
  std::vector<std::pair<std::string, int32_t>> records;
  for (const auto& [key, value] : given.items()) {
    // The parser stores whole numbers without a minus sign as unsigned, so 3000000000 is refused
    // by the first test, while -5 goes to the signed one. Unlike integer(), this takes no 5.0,
    // because a float is neither kind.
    const bool fits = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                          : value.is_number_integer() &&
                                value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
    if (!fits)
      a.fail("\"prefs\" value of \"" + key + "\" must be a 32-bit integer, got " + shown(value));
    records.emplace_back(key, int32_t(value.get<int64_t>()));
  }
  const std::optional<std::string> prefsPath = a.optText("prefs_path");
  if (prefsPath && prefsPath->empty()) a.fail("\"prefs_path\" must not be empty");
  std::vector<FieldOverride> overrides;
  for (const auto& [key, value] : a.object("set", false).items())
    overrides.push_back(parseOverride(a, key, value));

  auto fresh = freshEngine(seed);
  // The store logs to the new engine, not the current one, so its messages belong to the engine
  // that will own it.
  auto store =
      prefsPath ? std::make_unique<Prefs>(*prefsPath, &fresh->log()) : std::make_unique<Prefs>();
  // Set after the store is opened, so the given records win over any of the same key already in
  // it, and before the scene loads.
  for (const auto& [key, value] : records) store->setInt(key, value);
  fresh->setPrefs(std::move(store));

  std::string error;
  if (!fresh->loadScene(scene, overrides, &error)) {
    // The scene loaded before stays, as in the game; the failed engine's log is kept.
    for (auto& l : fresh->log().take()) carriedLog_.push_back(std::move(l));
    // The loader's own message is passed on unchanged; the "load:" prefix is added only to the
    // fallback text.
    throw CommandError(error.empty() ? "load: scene \"" + scene + "\" could not be loaded" : error);
  }
  // Must come before the assignment to engine_, which destroys the old engine along with any log
  // lines and sounds not yet collected.
  for (auto& l : engine_->log().take()) carriedLog_.push_back(std::move(l));
  for (auto& c : engine_->audio().takePlayed()) carriedSounds_.push_back(std::move(c));
  engine_ = std::move(fresh);
  // The new engine is already in place, so the frame hook looks at the new scene. The reply's
  // frame number includes this first frame.
  runFrame();
  return {{"scene", engine_->sceneName()}, {"frame", engine_->clock().frame()}};
}

Json Session::step(const Args& a) {
  a.allowOnly({"frames", "until"});
  // Zero is allowed and runs nothing, which makes it a way to read the frame and time.
  const int64_t frames = a.optInteger("frames", 0, 1'000'000).value_or(1);
  const std::optional<std::string> until = a.optText("until");
  if (until && *until != "settled") a.mistyped("until", "\"settled\"");
  std::optional<bool> settled;
  if (until)
    settled = stepUntilSettled(a, frames);
  else
    for (int64_t i = 0; i < frames && runFrame(); ++i) {
    }
  Json reply = {{"frame", engine_->clock().frame()},
                {"time", engine_->clock().time()},
                {"scene", engine_->sceneName()}};
  // Present only when "until" was given; false means the frames ended before the board came to
  // rest.
  if (settled) reply["settled"] = *settled;
  return reply;
}

Json Session::platform(const Args& a) {
  a.allowOnly({});
  size_t objects = 0, templates = 0;
  // The conditional picks which of the two counters is incremented, so each object is counted in
  // exactly one.
  for (const Obj& o : engine_->objects().all()) ++(o->isTemplate() ? templates : objects);
  return {{"scene", engine_->sceneName()},
          {"frame", engine_->clock().frame()},
          {"time", engine_->clock().time()},
          {"timeScale", engine_->clock().timeScale()},
          {"tweens", engine_->tweens().size()},
          {"objects", objects},
          {"templates", templates},
          {"quit", engine_->quitRequested()}};
}

Json Session::scenes(const Args& a) {
  a.allowOnly({});
  return {{"scenes", engine_->sceneNames()}};
}

Json Session::exit(const Args& a) {
  a.allowOnly({});
  // Only sets a flag: the driver loop tests it after writing the reply, so "exit" is answered too.
  exit_ = true;
  return Json::object();
}

Json Session::log(const Args& a) {
  a.allowOnly({});
  std::vector<std::string> lines = std::move(carriedLog_);
  // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly;
  // otherwise old lines could appear in a later reply.
  carriedLog_.clear();
  for (auto& l : engine_->log().take()) lines.push_back(std::move(l));
  return {{"lines", lines}};
}

Json Session::sounds(const Args& a) {
  a.allowOnly({});
  std::vector<std::string> clips = std::move(carriedSounds_);
  carriedSounds_.clear();
  // Appended after the carried clips, which were played on earlier engines, so the list stays in
  // playing order.
  for (auto& c : engine_->audio().takePlayed()) clips.push_back(std::move(c));
  return {{"clips", clips}};
}

Json Session::screenshot(const Args& a) {
  a.allowOnly({"path"});
  const std::string path = a.text("path");
  if (path.empty()) a.fail("\"path\" must not be empty");
  // The writer is supplied by the host and may be absent; calling an empty std::function would
  // throw and be reported as an internal error.
  if (!options_.host.writePng) a.fail("screenshots are not available in this driver");
  std::string error;
  if (!options_.host.writePng(engine_->draw(), path, &error))
    a.fail(error.empty() ? "could not write \"" + path + "\"" : error);
  return Json::object();
}

}  // namespace gt::driver
