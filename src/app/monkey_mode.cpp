// The command line's monkey and replay runs: options in, one summary line out.
#include "app/monkey_mode.h"

#include <fstream>
#include <ostream>
#include <random>

#include "app/demo.h"
#include "app/registry.h"
#include "monkey/monkey.h"
#include "monkey/replay.h"

namespace gt {

namespace {

void addDemo(Engine& engine) {
  registerGameComponents(engine);
  registerDemoComponents(engine.components());
}

}  // namespace

int runMonkeyMode(const AppOptions& o, const std::filesystem::path& assets, std::ostream& out,
                  std::ostream& err) {
  MonkeyOptions m;
  m.events = o.monkey;
  m.seed = o.seed ? *o.seed : std::random_device{}();
  m.assets = assets;
  m.setup = addDemo;
  m.keepGoing = o.keepGoing;
  m.overrides = o.overrides;
  // A long run says how far it got now and then (on stderr; the summary stays one line).
  m.progressEvery = 100000;
  m.progress = [&err](const MonkeyResult& r) {
    err << "so far: " << monkeySummary(r) << std::endl;
  };
  std::ofstream record;
  if (!o.record.empty()) {
    record.open(o.record, std::ios::binary);
    if (!record) {
      err << "gemtap: --record " << o.record.string() << ": cannot be written\n";
      return 1;
    }
    m.record = &record;
  }
  const MonkeyResult r = runMonkey(m);
  out << monkeySummary(r) << std::endl;
  if (r.refused) err << "gemtap: the first command refused: " << r.firstRefusal << "\n";
  if (!r.violations) return 0;
  std::filesystem::path file = o.record;
  if (file.empty()) {
    // Not asked for a file: the replay goes to the temporary folder, never beside the caller.
    std::error_code ec;
    file = std::filesystem::temp_directory_path(ec);
    file /= "gemtap-monkey-" + std::to_string(r.seed) + ".replay";
    std::ofstream replay(file, std::ios::binary);
    replay << r.replay;
    if (!replay) {
      err << "gemtap: the replay could not be written to " << file.string() << "\n";
      return 1;
    }
  }
  err << "gemtap: replay written to " << file.string() << "; gemtap --replay " << file.string()
      << " plays it again\n";
  return 1;
}

int runReplayMode(const AppOptions& o, const std::filesystem::path& assets, std::ostream& out,
                  std::ostream& err) {
  std::ifstream in(o.replay, std::ios::binary);
  if (!in) {
    err << "gemtap: --replay " << o.replay.string() << ": cannot be read\n";
    return 1;
  }
  ReplayOptions r;
  r.assets = assets;
  r.setup = addDemo;
  const ReplayResult result = runReplay(in, r);
  out << result.message << std::endl;
  return result.matched ? 0 : 1;
}

}  // namespace gt
