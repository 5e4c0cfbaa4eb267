// Recording a driver run: command lines, per-frame board digests, the violation that ended it.
#include "driver/record.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "board/main.h"
#include "platform/engine.h"

namespace gt::driver {

namespace {

// FNV-1a over 64-bit words: fast, and the same on every machine of one byte order.
struct Hash {
  uint64_t h = 14695981039346656037ull;
  void text(const std::string& s) {
    // Eight bytes at a time: names are most of what a board digest reads.
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      add(w);
    }
    uint64_t rest = 0;
    std::memcpy(&rest, s.data() + i, s.size() - i);
    add(rest ^ (uint64_t(s.size()) << 56));
  }
  void add(uint64_t v) { h = (h ^ v) * 1099511628211ull; }
  void add(float f) { add(uint64_t(std::bit_cast<uint32_t>(f))); }
  void add(Vec3 v) {
    add(v.x);
    add(v.y);
    add(v.z);
  }
};

}  // namespace

uint64_t boardDigest(Engine& engine) {
  auto mains = engine.findAll<Main>();
  return boardDigest(engine, mains.empty() ? nullptr : mains.front());
}

uint64_t boardDigest(Engine& engine, const Main* board) {
  Hash h;
  h.text(engine.sceneName());
  h.add(uint64_t(engine.clock().frame()));
  h.add(uint64_t(engine.objects().liveCount()));
  if (!board) return h.h;
  const Main& m = *board;
  const Grid& g = m._arrayOfShapes;
  for (int x = 0; x < g.width(); ++x)
    for (int y = 0; y < g.height(); ++y) {
      const Obj& o = g.at(x, y);
      if (!o) {
        h.add(uint64_t(0));
        continue;
      }
      h.text(o->name());
      h.text(o->tag());
      h.add(o->position());
    }
  h.add(uint64_t(uint32_t(m._scoreTotal)));
  h.add(uint64_t(uint32_t(m.level)));
  h.add(m.timing);
  h.add(uint64_t(m.isPaused) | uint64_t(m.isEnded) << 1 | uint64_t(m.isCountingDown) << 2);
  return h.h;
}

std::string digestText(uint64_t digest) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(digest));
  return buf;
}

void Recorder::header(const Json& header) {
  header_ = header.dump();
  if (stream_) *stream_ << header_ << '\n';
}

void Recorder::emit(std::string line) {
  if (stream_)
    *stream_ << line << '\n';
  else
    kept_.push_back(std::move(line));
}

void Recorder::flushBoards() {
  if (boards_.empty()) return;
  Json line = {{"boards", boards_}};
  boards_.clear();
  emit(line.dump());
}

bool isLoadLine(const std::string& line) {
  const Json parsed = Json::parse(line, nullptr, false);
  return parsed.is_object() && parsed.contains("cmd") && parsed["cmd"] == std::string("load");
}

void Recorder::command(const std::string& line, bool isLoad) {
  flushBoards();
  loadPending_ = isLoad && !stream_;
  if (loadPending_) loadLine_ = kept_.size();
  emit(line);
}

void Recorder::frame(uint64_t digest) {
  // The first frame of a load means it ran on a fresh engine: nothing before it matters.
  if (loadPending_) {
    kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(loadLine_));
    loadPending_ = false;
  }
  boards_.push_back(digestText(digest));
}

void Recorder::violation(int64_t frame, const std::string& what) {
  flushBoards();
  emit(Json{{"violation", {{"frame", frame}, {"what", what}}}}.dump());
}

void Recorder::finish() {
  flushBoards();
  if (stream_) stream_->flush();
}

void Recorder::write(std::ostream& out) {
  flushBoards();
  out << header_ << '\n';
  for (const auto& l : kept_) out << l << '\n';
  out.flush();
}

}  // namespace gt::driver
