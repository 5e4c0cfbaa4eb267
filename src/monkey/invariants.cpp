// The checks after every frame of a running game: cells, objects, score, announcements, heap.
#include "monkey/invariants.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/main.h"
#include "monkey/heap.h"
#include "platform/engine.h"

namespace gt {

namespace {

std::string cellName(int x, int y) {
  return "cell [" + std::to_string(x) + "," + std::to_string(y) + "]";
}

std::string shownPosition(Vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g)", p.x, p.y, p.z);
  return buf;
}

// Every cell holds a live object of its own, at its place when at rest.
std::string checkCells(Engine& engine, const Main& m) {
  const Grid& g = m._arrayOfShapes;
  std::vector<std::pair<uint32_t, int>> seen;  // slot index, cell number
  seen.reserve(size_t(g.width()) * g.height());
  for (int x = 0; x < g.width(); ++x)
    for (int y = 0; y < g.height(); ++y) {
      const Obj& o = g.at(x, y);
      if (!o) return cellName(x, y) + " holds no live object";
      seen.emplace_back(o.id().index, x * g.height() + y);
      const Vec3 p = o->position();
      constexpr float kNear = 1e-3f;
      const bool atPlace = std::fabs(p.x - float(x)) <= kNear &&
                           std::fabs(p.y - float(y)) <= kNear && std::fabs(p.z + 1) <= kNear;
      // An empty placeholder only marks a cleared cell until the refill, and is never
      // drawn: when the black hole fires as second choice, the pair step swaps the first
      // choice into the hole's slot and leaves the new placeholder where the hole was.
      if (!atPlace && !engine.tweens().isMoving(o) && !m.IsEmpty(o))
        return cellName(x, y) + " is at rest at " + shownPosition(p) + ", not at its place " +
               shownPosition({float(x), float(y), -1}) + " (" + o->name() + ")";
    }
  std::sort(seen.begin(), seen.end());
  for (size_t i = 1; i < seen.size(); ++i)
    if (seen[i].first == seen[i - 1].first) {
      const int a = seen[i - 1].second, b = seen[i].second;
      return cellName(a / g.height(), a % g.height()) + " and " +
             cellName(b / g.height(), b % g.height()) + " hold the same object (" +
             g.at(a / g.height(), a % g.height())->name() + ")";
    }
  return {};
}

}  // namespace

void Invariants::reset() {
  board_ = {};
  lastScore_ = 0;
}

std::string Invariants::checkHeap() {
  heapLast_ = heapInUse();
  heapMax_ = std::max(heapMax_, heapLast_);
  if (!heapBaseline_) {
    if (checked_ >= limits_.heapWarmup) heapBaseline_ = heapLast_;
    return {};
  }
  if (heapLast_ > heapBaseline_ + limits_.heapSlack)
    return "the heap in use grew from " + std::to_string(heapBaseline_ / 1024) + " KB to " +
           std::to_string(heapLast_ / 1024) + " KB";
  return {};
}

std::string Invariants::check(Engine& engine) {
  auto mains = engine.findAll<Main>();
  return check(engine, mains.empty() ? nullptr : mains.front());
}

std::string Invariants::check(Engine& engine, Main* board) {
  const size_t objects = engine.objects().liveCount();
  maxObjects_ = std::max(maxObjects_, objects);
  if (!board || board->_arrayOfShapes.empty()) return {};
  Main& m = *board;
  ++checked_;
  if (const ObjectId id = m.gameObject().handle().id(); !(id == board_)) {
    board_ = id;  // a new board: a new game, whose score starts afresh
    lastScore_ = 0;
  }
  if (std::string e = checkCells(engine, m); !e.empty()) return e;
  if (objects > limits_.maxObjects)
    return std::to_string(objects) + " scene objects, more than the bound of " +
           std::to_string(limits_.maxObjects);
  if (m._scoreTotal < 0)
    return "the score wrapped to " + std::to_string(m._scoreTotal) + " (it was " +
           std::to_string(lastScore_) + ")";
  if (m._scoreTotal < lastScore_)
    return "the score went down from " + std::to_string(lastScore_) + " to " +
           std::to_string(m._scoreTotal);
  lastScore_ = m._scoreTotal;
  if (m.ListOfMessages.size() > 1) {
    std::string list;
    for (const auto& s : m.ListOfMessages) list += (list.empty() ? "\"" : ", \"") + s + "\"";
    return std::to_string(m.ListOfMessages.size()) + " announcements listed at once: " + list;
  }
  if (checked_ % limits_.heapEvery == 0) return checkHeap();
  return {};
}

}  // namespace gt
