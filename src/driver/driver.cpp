// The driver's loop: one command a line in, exactly one JSON reply a line out.
#include "driver/driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "driver/record.h"
#include "driver/session.h"
#include "platform/json_guard.h"
#include "platform/json_message.h"

namespace gt {
namespace driver {
namespace {

// Answers each command line with one JSON line and keeps going after a bad one. runDriver() reads
// the lines, records them if asked and passes them to replyTo(), where handle() parses the
// command, runs it on the session and turns what it throws into a failure reply. roundNumbers()
// then tidies the whole reply before it is printed. The session lasts for the whole run, so each
// command sees the state left by those before it.
Json failure(const std::string& message) {
  return {{"ok", false}, {"error", message}};
}

// Engine values are floats: 0.1f would print as 0.10000000149011612. Seven significant
// digits are what a float holds. Game time is a double that grows without bound, so it is
// kept to the microsecond instead.
void roundNumbers(Json& j, bool isTime = false) {
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (!std::isfinite(d)) {
      // JSON has no way to write infinity or NaN, so they become null.
      j = nullptr;
      return;
    }
    double r;
    if (isTime) {
      // 12.3456789 becomes 12.345679.
      r = std::round(d * 1e6) / 1e6;
    } else {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.7g", d);
      r = std::strtod(buf, nullptr);
    }
    // Whole values print as integers ("timeScale":1, "position":[0,0,-1]); no "-0".
    if (r == std::floor(r) && std::fabs(r) < 9007199254740992.0)
      j = int64_t(r);
    else
      j = r;
  } else if (j.is_object()) {
    // The time rule is chosen by key alone and reaches only a number directly under "time";
    // numbers nested deeper get the seven-digit rule.
    for (auto& [key, value] : j.items()) roundNumbers(value, key == "time");
  } else if (j.is_array()) {
    for (Json& e : j) roundNumbers(e);
  }
}

Json handle(Session& session, const std::string& line) {
  Json command;
  // Checked on the raw text, before the parser builds anything from it. The offset counts from 0
  // and the message from 1.
  if (size_t deep = tooDeepAt(line); deep != std::string::npos)
    return failure("bad JSON: nested deeper than " + std::to_string(kMaxJsonNesting) +
                   " levels at byte " + std::to_string(deep + 1));
  try {
    command = Json::parse(line);
  } catch (const Json::exception& e) {
    return failure("bad JSON: " + withoutJsonPrefix(e.what()));
  }
  if (!command.is_object())
    return failure("a command must be a JSON object, got " + shown(command));
  auto it = command.find("cmd");
  if (it == command.end()) return failure("missing \"cmd\"");
  if (!it->is_string()) return failure("\"cmd\" must be a string, got " + shown(*it));
  const std::string name = it->get<std::string>();
  try {
    Json result = session.run(name, Args(name, command));
    // Set first so that "ok" leads the reply; the result's own fields follow in their order.
    Json reply = {{"ok", true}};
    for (auto& [key, value] : result.items()) reply[key] = std::move(value);
    return reply;
  } catch (const CommandError& e) {
    // The message already carries the command's name. This handler must stay above the one for
    // std::exception, which is a base of CommandError and would label it an internal error.
    return failure(e.what());
  } catch (const std::exception& e) {
    return failure(name + ": internal error: " + e.what());
  } catch (...) {
    return failure(name + ": internal error");
  }
}

}  // namespace

std::string replyTo(Session& session, const std::string& line) {
  Json reply = handle(session, line);
  roundNumbers(reply);
  // An indent of -1 keeps the reply on one line. Invalid UTF-8 is replaced because dump() would
  // otherwise throw, and here no handler would catch it.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace driver

int runDriver(std::istream& in, std::ostream& out, const DriverOptions& options) {
  driver::Session session(options);
  driver::Recorder recorder(options.record);
  if (options.record) {
    recorder.header({{"gemtap_replay", 1}, {"source", "driver"}, {"seed", options.seed}});
    session.setFrameHook([&] {
      recorder.frame(driver::boardDigest(session.engine()));
      return true;
    });
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // Recorded before it runs, so the digests of its frames come after it in the file.
    if (options.record) recorder.command(line, driver::isLoadLine(line));
    // Flushed each time, so a client that waits for the reply before sending more is not left
    // hanging.
    out << driver::replyTo(session, line) << '\n' << std::flush;
    if (session.exitRequested()) break;
  }
  recorder.finish();
  return 0;
}

}  // namespace gt
