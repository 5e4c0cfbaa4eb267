// The monkey: picks events by weight, plays them through the driver, checks every frame.
#include "monkey/monkey.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

#include "board/main.h"
#include "board/moves.h"
#include "driver/record.h"
#include "driver/session.h"
#include "monkey/heap.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace gt {

namespace {

using driver::Json;

// The special gems that fire when tapped (the joker only matches).
constexpr Obj Main::*kSpecials[] = {
    &Main::_theRandomizeGem, &Main::_theChangeFateGem,   &Main::_theFlappyBirdGem,
    &Main::_theResetimeGem,  &Main::_theBlackHoleGem,    &Main::_theBombGem,
    &Main::_theFreezeGem,    &Main::_theIncreasetimeGem, &Main::_theBlindnessGem,
};

// The four neighbours of a cell.
constexpr int kNeighbours[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Timer speeds of the games the monkey starts: the designer's, and faster ones, so that
// time-up, the score board and the records come often.
constexpr double kTimerCoefs[] = {0, 0, 1, 3};

class Monkey {
 public:
  explicit Monkey(const MonkeyOptions& o)
      : options_(o),
        rng_(o.seed),
        session_(driverOptions(o)),
        recorder_(o.record),
        invariants_(o.limits) {
    result_.seed = o.seed;
    session_.setFrameHook([this] { return afterFrame(); });
    recorder_.header(
        {{"gemtap_replay", 1}, {"source", "monkey"}, {"seed", o.seed}, {"events", o.events}});
    scenes_ = session_.engine().sceneNames();
  }

  MonkeyResult run() {
    const auto start = std::chrono::steady_clock::now();
    result_.heapStart = heapInUse();
    loadGame();
    while (result_.events < options_.events && !halted()) {
      ++result_.events;
      oneEvent();
      settle(1 + rng_.range(0, 3));
      if (options_.progress && options_.progressEvery &&
          result_.events % options_.progressEvery == 0)
        options_.progress(figures(start));
      if (broken_) {
        // Going on: the broken game is left for a fresh one.
        broken_ = false;
        loadGame();
      }
    }
    recorder_.finish();
    figures(start);
    return std::move(result_);
  }

 private:
  using Action = void (Monkey::*)();
  struct Choice {
    int weight;  // in thousandths
    Action act;
  };
  static const Choice kChoices[13];

  static DriverOptions driverOptions(const MonkeyOptions& o) {
    DriverOptions d;
    d.assets = o.assets;
    d.seed = o.seed;
    d.echoLog = false;
    d.host.setup = o.setup;
    return d;
  }

  Engine& engine() { return session_.engine(); }
  // The scene's first Main, kept while its object lives: looking for it among every
  // object's components is the costliest part of a check.
  Main* firstMain() {
    if (!boardObject_ || boardObject_->destroyRequested()) {
      auto mains = engine().findAll<Main>();
      boardObject_ = mains.empty() ? Obj{} : mains.front()->gameObject().handle();
      return mains.empty() ? nullptr : mains.front();
    }
    return boardObject_->get<Main>();
  }
  // The board of a game that has started.
  Main* board() {
    Main* m = firstMain();
    return m && !m->_arrayOfShapes.empty() ? m : nullptr;
  }

  bool afterFrame() {
    ++result_.frames;
    Main* m = firstMain();
    recorder_.frame(driver::boardDigest(engine(), m));
    std::string broke = invariants_.check(engine(), m);
    if (broke.empty()) return true;
    ++result_.kinds[kindOf(broke)];
    broken_ = true;
    if (result_.violations++) return false;
    result_.violation = std::move(broke);
    result_.violationFrame = engine().clock().frame();
    result_.violationEvent = result_.events;
    result_.violationScene = engine().sceneName();
    recorder_.violation(result_.violationFrame, result_.violation);
    if (!options_.record) {
      std::ostringstream out;
      recorder_.write(out);
      result_.replay = out.str();
    }
    return false;
  }

  const MonkeyResult& figures(std::chrono::steady_clock::time_point start) {
    result_.heapEnd = heapInUse();
    result_.heapMax = std::max(invariants_.heapMax(), result_.heapEnd);
    result_.checkedFrames = invariants_.checkedFrames();
    result_.maxObjects = invariants_.maxObjectsSeen();
    result_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result_;
  }

  bool halted() const { return result_.violations && !options_.keepGoing; }

  // A violation's message without its numbers and the names in brackets after them:
  // "cell [#,#] is at rest at (#, #, #), not at its place (#, #, #)".
  static std::string kindOf(const std::string& what) {
    std::string out;
    const size_t named = what.rfind(" (");
    const size_t end = named != std::string::npos && what.back() == ')' &&
                               what.find_first_of("0123456789", named) == std::string::npos
                           ? named
                           : what.size();
    for (size_t i = 0; i < end; ++i) {
      const char c = what[i];
      const bool number = std::isdigit(static_cast<unsigned char>(c)) ||
                          ((c == '-' || c == '.') && i + 1 < what.size() &&
                           std::isdigit(static_cast<unsigned char>(what[i + 1])));
      if (!number)
        out += c;
      else if (out.empty() || out.back() != '#')
        out += '#';
    }
    return out;
  }

  // Carries out one driver command, as a driver script line would be.
  void send(const Json& command) {
    if (halted()) return;
    const std::string line = command.dump();
    const bool isLoad = command["cmd"] == "load";
    recorder_.command(line, isLoad);
    if (isLoad) {
      invariants_.reset();  // its first frame is a new game's
      boardObject_ = {};    // a handle into the engine the load replaces
    }
    const std::string reply = driver::replyTo(session_, line);
    if (reply.compare(0, 10, "{\"ok\":true") != 0) {
      if (!result_.refused++) result_.firstRefusal = line + " -> " + reply;
    }
  }

  void settle(int frames) { send({{"cmd", "step"}, {"frames", frames}}); }

  void oneEvent() {
    ++sinceDrain_;
    if (sinceDrain_ >= 200) {
      // What the log and the sound model kept: a long run reads them now and then, as a
      // script would.
      sinceDrain_ = 0;
      send({{"cmd", "log"}});
      send({{"cmd", "sounds"}});
    }
    Main* m = board();
    if (!m) {
      // Away from the board: mostly find a way back by the menus' own buttons.
      if (rng_.range(0, 100) < 8) return loadGame();
    } else if (!m->isPaused && !m->isEnded && !m->isCountingDown && rng_.range(0, 100) < 80 &&
               fireSpecial(*m)) {
      return;
    }
    int pick = rng_.range(0, totalWeight());
    for (const Choice& c : kChoices) {
      if (pick < c.weight) return (this->*c.act)();
      pick -= c.weight;
    }
  }

  static int totalWeight();

  // ---- Events --------------------------------------------------------------

  void loadGame() {
    Json load = {{"cmd", "load"}, {"scene", "Game"}, {"seed", rng_.range(0, 1 << 30)}};
    if (rng_.range(0, 2)) load["prefs"] = {{"Tutorial", 1}};
    if (const double coef = kTimerCoefs[rng_.range(0, std::size(kTimerCoefs))]; coef > 0)
      load["set"] = {{"Main._timerCoef", coef}};
    ++result_.loads;
    send(withOverrides(std::move(load)));
  }

  // The options' fields added to a load's "set" (they win over the monkey's own).
  Json withOverrides(Json load) const {
    for (const FieldOverride& f : options_.overrides)
      load["set"][(f.object.empty() ? "" : f.object + "/") + f.component + "." + f.field] =
          Json::parse(f.json, nullptr, false);
    return load;
  }

  void reloadGame() { loadGame(); }

  void otherScene() {
    if (scenes_.empty()) return;
    ++result_.loads;
    send(withOverrides({{"cmd", "load"},
                        {"scene", scenes_[size_t(rng_.range(0, int32_t(scenes_.size())))]},
                        {"seed", rng_.range(0, 1 << 30)}}));
  }

  Json tapWorld(float x, float y) { return {{"cmd", "tap"}, {"world", {x, y}}}; }

  // A random point of the board, a little beyond its edges too.
  Json randomCellTap() {
    Main* m = board();
    const float w = m ? float(m->_gridWidth) : 7, h = m ? float(m->_gridHeight) : 9;
    return tapWorld(rng_.range(-1.0f, w), rng_.range(-1.0f, h));
  }

  Json randomScreenTap() {
    const Camera& c = engine().camera();
    return {{"cmd", "tap"},
            {"screen",
             {rng_.range(-50.0f, float(c.screenWidth()) + 50),
              rng_.range(-50.0f, float(c.screenHeight()) + 50)}}};
  }

  void tapCell() { send(randomCellTap()); }
  void tapScreen() { send(randomScreenTap()); }

  // Two neighbouring cells one after the other: a swap, matching or not.
  void tapTwoCells() {
    Main* m = board();
    if (!m) return tapScreen();
    const int x = rng_.range(0, m->_gridWidth), y = rng_.range(0, m->_gridHeight);
    const auto& d = kNeighbours[rng_.range(0, 4)];
    send(tapWorld(float(x), float(y)));
    settle(1);
    send(tapWorld(float(x + d[0]), float(y + d[1])));
  }

  // A swap that makes a run, found by the board's move finder once the board is at rest.
  void playMove() {
    if (!board()) return tapTwoCells();
    send({{"cmd", "step"}, {"frames", 120}, {"until", "settled"}});
    Main* m = board();
    if (!m || m->isPaused || m->isEnded || m->isCountingDown) return tapTwoCells();
    const std::vector<Swap> swaps = ListSwaps(m->CellKinds(), m->_canTransitDiagonally);
    if (swaps.empty()) return tapTwoCells();
    const Swap& s = swaps[size_t(rng_.range(0, int32_t(swaps.size())))];
    ++result_.moves;
    send(tapWorld(float(s.ax), float(s.ay)));
    settle(1);
    send(tapWorld(float(s.bx), float(s.by)));
  }

  bool fireSpecial(Main& m) {
    const Grid& g = m._arrayOfShapes;
    for (int x = 0; x < g.width(); ++x)
      for (int y = 0; y < g.height(); ++y) {
        const Obj& o = g.at(x, y);
        if (!o || engine().tweens().isMoving(o)) continue;
        for (auto special : kSpecials)
          if (m.IsCopyOf(o, m.*special)) {
            ++result_.powers;
            send(tapWorld(float(x), float(y)));
            return true;
          }
      }
    return false;
  }

  // Anything one can press: UI elements that take the pointer, and objects with a
  // collider that are not cells of the board.
  std::vector<Obj> buttons() {
    std::vector<Obj> out;
    for (const Obj& o : engine().objects().all()) {
      if (o->isTemplate() || !o->activeInHierarchy()) continue;
      if (auto* ui = o->get<UIElement>(); ui && ui->raycastTarget)
        out.push_back(o);
      else if (o->get<Collider2D>() && !o->name().ends_with("(Clone)"))
        out.push_back(o);
    }
    return out;
  }

  void tapButton() {
    const std::vector<Obj> all = buttons();
    if (all.empty()) return tapScreen();
    const Obj o = all[size_t(rng_.range(0, int32_t(all.size())))];
    if (auto* ui = o->get<UIElement>()) {
      if (rng_.range(0, 2)) return send({{"cmd", "tap"}, {"ui", o->name()}});
      const Rect r = ui->rect;
      return send(
          {{"cmd", "tap"}, {"screen", {r.x + rng_.range(0.0f, r.w), r.y + rng_.range(0.0f, r.h)}}});
    }
    send({{"cmd", "tap"}, {"object", o->name()}});
  }

  // Several taps gathered into one frame.
  void burst() {
    const int n = 2 + rng_.range(0, 5);
    for (int i = 0; i < n; ++i) send(rng_.range(0, 3) ? randomCellTap() : randomScreenTap());
  }

  void idle() { settle(10 + rng_.range(0, 50)); }
  void longIdle() { settle(300 + rng_.range(0, 1200)); }

  void pauseResume() {
    Main* m = board();
    if (!m || !m->_PauseButton || !m->_PlayButton) return tapButton();
    const std::string play = m->_PlayButton->name();
    send({{"cmd", "tap"}, {"object", m->_PauseButton->name()}});
    settle(1 + rng_.range(0, 120));
    if (engine().find(play)) send({{"cmd", "tap"}, {"object", play}});
  }

  void pressRelease() {
    std::vector<Obj> ui;
    for (const Obj& o : buttons())
      if (o->get<UIElement>()) ui.push_back(o);
    if (ui.empty()) return tapScreen();
    const std::string name = ui[size_t(rng_.range(0, int32_t(ui.size())))]->name();
    send({{"cmd", rng_.range(0, 2) ? "press" : "release"}, {"ui", name}});
  }

  // Escape and the back key; where they quit the game, the player starts it again.
  void key() {
    send({{"cmd", "key"}, {"key", rng_.range(0, 2) ? "Escape" : "Back"}});
    settle(1);
    if (engine().quitRequested()) loadGame();
  }

  const MonkeyOptions& options_;
  Random rng_;
  driver::Session session_;
  driver::Recorder recorder_;
  Invariants invariants_;
  MonkeyResult result_;
  std::vector<std::string> scenes_;
  int sinceDrain_ = 0;
  Obj boardObject_;
  bool broken_ = false;  // a violation in this game (keepGoing)
};

const Monkey::Choice Monkey::kChoices[13] = {
    {300, &Monkey::tapCell},     {180, &Monkey::playMove},    {90, &Monkey::tapScreen},
    {130, &Monkey::tapButton},   {60, &Monkey::burst},        {20, &Monkey::idle},
    {20, &Monkey::pauseResume},  {15, &Monkey::pressRelease}, {2, &Monkey::longIdle},
    {5, &Monkey::key},           {5, &Monkey::reloadGame},    {5, &Monkey::otherScene},
    {140, &Monkey::tapTwoCells},
};

int Monkey::totalWeight() {
  int t = 0;
  for (const Choice& c : kChoices) t += c.weight;
  return t;
}

}  // namespace

MonkeyResult runMonkey(const MonkeyOptions& options) {
  return Monkey(options).run();
}

std::string monkeySummary(const MonkeyResult& r) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "monkey: seed %llu, %lld events, %lld frames (%lld checked in play), %lld loads, "
                "%lld moves, %lld specials tapped, %lld refused, at most %zu objects, heap %zu "
                "KB at start, %zu KB at end (max %zu KB), %.1f s: ",
                static_cast<unsigned long long>(r.seed), static_cast<long long>(r.events),
                static_cast<long long>(r.frames), static_cast<long long>(r.checkedFrames),
                static_cast<long long>(r.loads), static_cast<long long>(r.moves),
                static_cast<long long>(r.powers), static_cast<long long>(r.refused), r.maxObjects,
                r.heapStart / 1024, r.heapEnd / 1024, r.heapMax / 1024, r.seconds);
  std::string line = buf;
  if (!r.violations) return line + "every check held";
  line += std::to_string(r.violations) + (r.violations == 1 ? " VIOLATION" : " VIOLATIONS");
  if (r.violations > 1) {
    line += " (";
    bool first = true;
    for (const auto& [kind, count] : r.kinds) {
      line += (first ? "" : "; ") + std::to_string(count) + " x " + kind;
      first = false;
    }
    line += ")";
  }
  return line + ", the first at frame " + std::to_string(r.violationFrame) + " of event " +
         std::to_string(r.violationEvent) + " in scene \"" + r.violationScene +
         "\": " + r.violation;
}

}  // namespace gt
