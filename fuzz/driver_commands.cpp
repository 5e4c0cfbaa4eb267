// Fuzzes the driver's command parser: any bytes as command lines, each answered with
// exactly one JSON reply whose "ok" comes first.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "driver/session.h"
#include "fuzz_support.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr int64_t kMaxFrames = 8;

// Commands that would write files where the input says (screenshots, a records file) are
// left out, and long runs of frames cut short, so that every input stays fast and harmless.
bool tame(std::string& line) {
  Json j = Json::parse(line, nullptr, false);
  if (!j.is_object()) return true;
  bool changed = false;
  if (auto c = j.find("cmd"); c != j.end() && *c == "screenshot") return false;
  if (j.erase("prefs_path")) changed = true;
  if (auto f = j.find("frames"); f != j.end() && f->is_number() && *f > kMaxFrames) {
    *f = kMaxFrames;
    changed = true;
  }
  if (changed) line = j.dump();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gt::DriverOptions options;
  options.assets = gt::fuzz::assets();
  options.echoLog = false;
  options.host.setup = [](gt::Engine& engine) {
    gt::registerGameComponents(engine);
    gt::registerDemoComponents(engine.components());
  };
  gt::driver::Session session(options);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  while (std::getline(in, line) && !session.exitRequested()) {
    if (!tame(line)) continue;
    const std::string reply = gt::driver::replyTo(session, line);
    const Json j = Json::parse(reply, nullptr, false);
    if (!j.is_object() || j.empty() || j.begin().key() != "ok" || !j.begin()->is_boolean())
      __builtin_trap();
  }
  return 0;
}
