// Replaying a recorded run: the same commands, the same boards frame by frame, the same end.
#include "monkey/replay.h"

#include <istream>
#include <vector>

#include "driver/record.h"
#include "driver/session.h"

namespace gt {

namespace {

using driver::Json;

// Holds one command with the frames it ran. The recording is first read whole into a list of
// these, so that every command has its boards before anything is played. Each line then goes
// through one fresh driver session, while a frame hook compares the digest of each new frame with
// the next recorded one and checks the invariants. The hook can only stop a command by returning
// false, so it leaves its reason in shared variables, which the command loop reads after each
// reply.
struct Recorded {
  std::string line;                 // the command
  std::vector<std::string> boards;  // the digests of the frames it ran
};

// A flag says whether there was a violation, since frame 0 and an empty text are also what a
// violation line without those fields gives.
struct RecordedViolation {
  bool present = false;
  int64_t frame = 0;
  std::string what;
};

std::string lineNo(size_t n) {
  return "line " + std::to_string(n);
}

}  // namespace

ReplayResult runReplay(std::istream& in, const ReplayOptions& options) {
  ReplayResult r;
  // Returns a copy of the result with the counts gathered so far, so a failed replay still tells
  // how far it came.
  auto fail = [&](std::string message) {
    r.matched = false;
    r.message = "replay: " + std::move(message);
    return r;
  };

  // The whole file first: a command's boards come on the line after it.
  std::string text;
  if (!std::getline(in, text)) return fail("the file is empty");
  const Json header = Json::parse(text, nullptr, false);
  // Parsing is told not to throw, so broken JSON ends up here as a non-object. Only the key's
  // presence is tested, not its value.
  if (!header.is_object() || !header.contains("gemtap_replay"))
    return fail(lineNo(1) + " is not a replay header ({\"gemtap_replay\":1,...})");
  std::vector<Recorded> commands;
  RecordedViolation recorded;
  for (size_t n = 2; std::getline(in, text); ++n) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return fail(lineNo(n) + " is not a JSON object");
    if (j.contains("cmd")) {
      commands.push_back({text, {}});
    } else if (j.contains("boards") && j["boards"].is_array() && !commands.empty()) {
      // Boards join the latest command, and several boards lines in a row add up. One before any
      // command is an error.
      for (const Json& b : j["boards"])
        if (b.is_string()) commands.back().boards.push_back(b.get<std::string>());
    } else if (j.contains("violation") && j["violation"].is_object()) {
      const Json& v = j["violation"];
      recorded.present = true;
      recorded.frame = v.value("frame", int64_t(0));
      recorded.what = v.value("what", std::string());
    } else {
      return fail(lineNo(n) + " is neither a command, a boards line nor a violation");
    }
  }

  DriverOptions d;
  d.assets = options.assets;
  d.seed = header.value("seed", uint64_t(1));
  d.echoLog = false;
  d.host.setup = options.setup;
  driver::Session session(d);
  Invariants invariants(options.limits);
  const std::vector<std::string>* expected = nullptr;
  size_t at = 0;
  std::string parted;
  // Frames run only inside a command, after the loop below has set the expected boards.
  session.setFrameHook([&] {
    ++r.frames;
    const int64_t frame = session.engine().clock().frame();
    const std::string digest = driver::digestText(driver::boardDigest(session.engine()));
    if (at >= expected->size()) {
      parted = "command " + std::to_string(r.commands) + " ran frame " + std::to_string(frame) +
               ", which the recording does not have";
      return false;
    }
    // Boards are compared before the invariants are checked, so a run that has already parted is
    // reported as that and not as a violation.
    if (digest != (*expected)[at]) {
      parted = "the board of frame " + std::to_string(frame) + " (command " +
               std::to_string(r.commands) + ") differs from the recording (" + digest +
               ", recorded " + (*expected)[at] + ")";
      return false;
    }
    ++at;
    r.violation = invariants.check(session.engine());
    // With a violation recorded at frame 120, a sound frame 119 goes on, but a sound frame 120
    // ends the replay.
    if (r.violation.empty()) {
      // The recording stopped at its violation: a run that goes past it held where it broke.
      if (!recorded.present || frame < recorded.frame) return true;
      parted = "frame " + std::to_string(frame) + " held: the recorded violation at frame " +
               std::to_string(recorded.frame) + " (" + recorded.what + ") did not come again";
      return false;
    }
    r.violationFrame = frame;
    return false;
  });

  for (const Recorded& c : commands) {
    ++r.commands;
    expected = &c.boards;
    at = 0;
    // The monkey resets its checks before a load too, so the new game's first frame is not judged
    // against the old game.
    if (driver::isLoadLine(c.line)) invariants.reset();
    driver::replyTo(session, c.line);
    if (!parted.empty()) return fail(parted);
    if (!r.violation.empty()) break;
    // Too many frames are caught in the hook, so this finds too few: 2 run where 3 were recorded.
    // It comes after the violation test, because a violation cuts a command short.
    if (at != c.boards.size())
      return fail("command " + std::to_string(r.commands) + " ran " + std::to_string(at) +
                  " frames, the recording " + std::to_string(c.boards.size()));
    if (session.exitRequested()) break;
  }

  const std::string counts =
      std::to_string(r.commands) + " commands, " + std::to_string(r.frames) + " frames";
  if (recorded.present) {
    if (r.violation.empty())
      return fail(counts + ": the recorded violation at frame " + std::to_string(recorded.frame) +
                  " (" + recorded.what + ") did not come again");
    // Both the frame and the whole message must agree, numbers included.
    if (r.violationFrame != recorded.frame || r.violation != recorded.what)
      return fail(counts + ": a different violation at frame " + std::to_string(r.violationFrame) +
                  " (" + r.violation + "); the recording had frame " +
                  std::to_string(recorded.frame) + " (" + recorded.what + ")");
    r.matched = true;
    r.message = "replay: " + counts +
                ", every board as recorded; the violation came again at frame " +
                std::to_string(r.violationFrame) + ": " + r.violation;
    return r;
  }
  if (!r.violation.empty())
    return fail(counts + ": VIOLATION at frame " + std::to_string(r.violationFrame) +
                ", which the recording does not have: " + r.violation);
  r.matched = true;
  r.message = "replay: " + counts + ", every board as recorded";
  return r;
}

}  // namespace gt
