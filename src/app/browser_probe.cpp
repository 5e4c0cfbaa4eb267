// A read-only look at the running game for the page's tests: scene, board, named objects.
#include "app/browser_probe.h"

#include <nlohmann/json.hpp>

#include "board/main.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace gt {

namespace {

using Json = nlohmann::json;

// Gathers engine state into one JSON object and returns it as text. browserProbe splits the
// requested names, looks each one up and hands the result to describeObject, then gives the first
// Main found to describeBoard. Both describers turn world positions into points through
// screenPoint, so all these points follow the engine's current camera.
Json screenPoint(const Engine& engine, Vec3 world) {
  const Vec2 p = engine.camera().worldToScreen(world);
  return {p.x, p.y};
}

Json describeObject(const Engine& engine, const Obj& o) {
  if (!o) return nullptr;
  Json out = {{"active", o->activeInHierarchy()}, {"screen", screenPoint(engine, o->position())}};
  // World text wins over UI text; an object with neither gets no "text" key at all.
  if (const auto* t = o->get<TextMesh>())
    out["text"] = t->text;
  else if (const auto* u = o->get<UIText>())
    out["text"] = u->text;
  return out;
}

Json describeBoard(const Engine& engine, const Main& m) {
  const Grid& g = m._arrayOfShapes;
  Json columns = Json::array();
  for (int x = 0; x < g.width(); ++x) {
    Json rows = Json::array();
    for (int y = 0; y < g.height(); ++y) {
      const Obj& o = g.at(x, y);
      // A cell without an object still gets a point, with its column and row as world x and y:
      // cell [2, 3] is projected from (2, 3, -1).
      const Vec3 at = o ? o->position() : Vec3{float(x), float(y), -1};
      const Json p = screenPoint(engine, at);
      rows.push_back({o ? Json(o->name()) : Json(nullptr), p[0], p[1]});
    }
    columns.push_back(std::move(rows));
  }
  return {{"paused", m.isPaused},       {"ended", m.isEnded}, {"countingDown", m.isCountingDown},
          {"score", m._scoreTotal},     {"level", m.level},   {"moving", m.AnyCellMoving()},
          {"cells", std::move(columns)}};
}

}  // namespace

std::string browserProbe(Engine& engine, std::string_view names) {
  Json prefs = Json::object();
  for (const auto& [key, value] : engine.prefs().all()) prefs[key] = value;
  Json objects = Json::object();
  while (!names.empty()) {
    const size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    if (!name.empty()) objects[std::string(name)] = describeObject(engine, engine.find(name));
    // Without a comma, npos + 1 would wrap to 0 and the same name would be read forever, so the
    // list is emptied instead. "a,,b" gives "a", an empty piece that is skipped, then "b".
    names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
  }
  const auto mains = engine.findAll<Main>();
  const Camera& camera = engine.camera();
  Json out = {{"scene", engine.sceneName()},
              {"timeScale", engine.clock().timeScale()},
              {"screen", {camera.screenWidth(), camera.screenHeight()}},
              {"prefs", std::move(prefs)},
              {"objects", std::move(objects)},
              {"board", mains.empty() ? Json(nullptr) : describeBoard(engine, *mains.front())}};
  return out.dump();
}

}  // namespace gt
