// Driver commands on the board of the first Main: reading the grid and its moves, placing gems.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/main.h"
#include "driver/session.h"

namespace gt::driver {

// Works directly on the grid held by the scene's first Main, which firstMain() finds or reports as
// a command error. grid() and moves() only read, and moves() can also take a board written as
// text, which needs no scene. place() replaces one cell's object with a copy of a template, while
// stepUntilSettled() runs frames until the board is at rest. A board reference must not be kept
// across frames, since a frame may change the scene.
Main& Session::firstMain(const Args& a) {
  auto all = engine_->findAll<Main>();
  if (all.empty()) a.fail("scene \"" + engine_->sceneName() + "\" has no Main");
  return *all.front();
}

bool Session::stepUntilSettled(const Args& a, int64_t frames) {
  firstMain(a);  // a scene without a board never settles: say so at once
  // Two still frames in a row are needed, so still, moving, still, still settles on the fourth. A
  // budget of 0 or 1 frames therefore returns false even on a resting board.
  int stillFrames = 0;
  for (int64_t i = 0; i < frames && stillFrames < 2; ++i) {
    if (!runFrame()) break;
    // Looked up again every frame: the game may have changed the scene.
    auto mains = engine_->findAll<Main>();
    // A paused board runs no match check, so it is not at rest, only held.
    const bool still =
        !mains.empty() && !mains.front()->isPaused && !mains.front()->AnyCellMoving();
    stillFrames = still ? stillFrames + 1 : 0;
  }
  return stillFrames >= 2;
}

Json Session::grid(const Args& a) {
  a.allowOnly({});
  const Main& m = firstMain(a);
  const Grid& g = m._arrayOfShapes;
  // Cells go out column by column, so a reader indexes them as cells[x][y]. An empty cell is null,
  // which keeps the positions of those after it.
  Json columns = Json::array();
  for (int x = 0; x < g.width(); ++x) {
    Json rows = Json::array();
    for (int y = 0; y < g.height(); ++y) {
      const Obj& o = g.at(x, y);
      if (!o) {
        rows.push_back(nullptr);
        continue;
      }
      rows.push_back({{"name", o->name()},
                      {"tag", o->tag()},
                      {"moving", engine_->tweens().isMoving(o)},
                      {"position", toJson(o->position())}});
    }
    columns.push_back(std::move(rows));
  }
  return {{"width", g.width()}, {"height", g.height()}, {"cells", std::move(columns)}};
}

Json Session::moves(const Args& a) {
  a.allowOnly({"rows", "diagonal"});
  KindGrid kinds;
  bool diagonal = false;
  if (a.has("rows")) {
    // A board of its own, written as rows: no scene is needed.
    const std::vector<std::string> rows = a.texts("rows", true);
    // The views point into the strings of `rows`, which must stay alive and unchanged while
    // FromRows reads them.
    const std::vector<std::string_view> views(rows.begin(), rows.end());
    std::optional<KindGrid> read = KindGrid::FromRows(views);
    if (!read)
      a.fail("\"rows\" " + shown(a.raw("rows")) +
             " is no board: rows of one length of letters (gems), '*' (the joker), digits "
             "(gems that fire) and '.' (empty)");
    kinds = std::move(*read);
    if (a.has("diagonal")) {
      if (!a.raw("diagonal").is_boolean()) a.mistyped("diagonal", "true or false");
      diagonal = a.raw("diagonal").get<bool>();
    }
  } else {
    if (a.has("diagonal")) a.fail("\"diagonal\" goes with \"rows\"; the board has its own rule");
    const Main& m = firstMain(a);
    kinds = m.CellKinds();
    diagonal = m._canTransitDiagonally;
  }
  Json swaps = Json::array();
  for (const Swap& s : ListSwaps(kinds, diagonal))
    swaps.push_back(Json::array({Json::array({s.ax, s.ay}), Json::array({s.bx, s.by})}));
  return {{"swaps", std::move(swaps)}};
}

Json Session::place(const Args& a) {
  a.allowOnly({"cell", "template"});
  Main& m = firstMain(a);
  const auto cell = a.numbers("cell", 2, 2);
  const std::string name = a.text("template");
  Grid& g = m._arrayOfShapes;
  // On a board 8 wide, 7 passes while 7.5, -1 and 8 are refused. This makes the later casts to int
  // exact and in range.
  auto whole = [](double v, int size) { return v == std::floor(v) && v >= 0 && v < size; };
  if (!whole(cell[0], g.width()) || !whole(cell[1], g.height()))
    a.fail("\"cell\" " + shown(a.raw("cell")) + " is not a cell of the " +
           std::to_string(g.width()) + " by " + std::to_string(g.height()) + " board");
  // Looked up before the slot is touched, so an unknown template name leaves the board as it was.
  Obj templ = engine_->findTemplate(name);
  if (!templ)
    a.fail("no template named \"" + name + "\" in scene \"" + engine_->sceneName() + "\"");
  const int x = int(cell[0]), y = int(cell[1]);
  // A reference into the grid: assigning to it below is what puts the new object on the board.
  Obj& slot = g.at(x, y);
  if (slot) {
    // Tweens on the old object are ended while the slot still refers to it, before it is
    // destroyed.
    engine_->tweens().killAll(slot);
    engine_->destroy(slot);
  }
  slot = engine_->spawn(templ, {float(x), float(y), -1}, m.BoardRotation());
  if (!slot) a.fail("template \"" + name + "\" could not be copied");
  return {{"name", slot->name()}};
}

}  // namespace gt::driver
