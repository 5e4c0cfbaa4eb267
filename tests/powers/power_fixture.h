// The board fixture held still for the power tests, with a few ways to look at the result.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/board_fixture.h"

namespace gt {
// Names objects in test messages.
inline void PrintTo(const Obj& o, std::ostream* os) {
  *os << (o ? o->name() + "@" + std::to_string(o->serial()) : std::string("none"));
}
}  // namespace gt

namespace gt::testing {

class PowerFixture : public BoardFixture {
 protected:
  /// Runs the first frame, makes sure the grid exists and fills it without runs. The
  /// game is held paused (as during the opening countdown), so the frame step neither
  /// matches nor runs the timer while the powers' routines go on by themselves.
  void begin() {
    start();
    if (main->_arrayOfShapes.empty())
      main->_arrayOfShapes = Grid(main->_gridWidth, main->_gridHeight);
    fillWithoutMatches();
    main->isPaused = true;
  }

  /// Live objects (not templates) of this name.
  std::vector<Obj> live(const std::string& name) {
    std::vector<Obj> out;
    for (const Obj& o : engine.objects().all())
      if (!o->isTemplate() && o->name() == name) out.push_back(o);
    return out;
  }
  size_t count(const std::string& name) { return live(name).size(); }

  bool inGrid(const Obj& o) const {
    const Grid& g = main->_arrayOfShapes;
    for (int x = 0; x < g.width(); ++x)
      for (int y = 0; y < g.height(); ++y)
        if (g.at(x, y) == o) return true;
    return false;
  }
  /// Placeholders that no cell holds and that nothing is about to destroy yet.
  size_t strayPlaceholders() {
    size_t n = 0;
    for (const Obj& o : live("Empty(Clone)"))
      if (!o->destroyRequested() && !inGrid(o)) ++n;
    return n;
  }

  bool running(RoutineId id) { return engine.scheduler().alive(id); }
  /// Steps until the routine has ended (at most `maxFrames`).
  void finish(RoutineId id, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames && running(id); ++i) step();
  }
  /// Steps frames for `seconds` of game time.
  void stepSeconds(float seconds) { step(int(seconds / kFrame + 0.5f)); }

  /// The points the level bar has taken in, in units of the score increment.
  float levelCalls(float scoreByLevelBefore) const {
    return (main->ScoreByLevel - scoreByLevelBefore) / float(main->_scoreIncrement);
  }
};

}  // namespace gt::testing
