// Match detection: FindMatch.
#include <algorithm>
#include <string>
#include <vector>

#include "board/main.h"

namespace gt {

namespace {

/// The result list with a membership test by object identity that costs one indexed
/// load: a flag per object slot, beside the list that keeps the order of first appends.
class MatchList {
 public:
  // `flags`: storage kept between searches, cleared here.
  MatchList(uint32_t slots, std::vector<uint8_t>& flags) : member_(flags) {
    member_.assign(slots, 0);
  }
  bool contains(const Obj& o) const { return member_[o.id().index] != 0; }
  /// Appends `o` unless it is already listed.
  bool add(const Obj& o) {
    uint8_t& flag = member_[o.id().index];
    if (flag) return false;
    flag = 1;
    list_.push_back(o);
    return true;
  }
  std::vector<Obj> take() { return std::move(list_); }

 private:
  std::vector<uint8_t>& member_;
  std::vector<Obj> list_;
};

/// What the search needs of a cell, read once: its object (none for a slot without a
/// live object) and its name.
struct CellView {
  Obj object;
  const std::string* name = nullptr;  // null for none
  bool empty = false;                 // an empty placeholder
  bool joker = false;
};

// The two passes: along increasing row within each column, then along increasing column
// within each row. Only the first one makes the claims of the playing power.
struct Pass {
  int dx, dy;
  bool claims;
};
constexpr Pass kPasses[] = {{0, 1, true}, {1, 0, false}};

}  // namespace

struct Main::MatchScratch {
  std::vector<CellView> view;
  std::vector<uint8_t> flags;
  std::vector<const Collider2D*> birdShapes;
};

std::vector<Obj> Main::FindMatch(const Grid& cells) {
  const int w = cells.width(), h = cells.height();
  const bool changeFate = _thePlayingEffect == thePlayingEffect::ChangeFate;
  const bool bird = bool(_currentFlappyBirdCharacter);
  // A board at rest is searched every frame; while it is the board last searched in vain,
  // a search for runs would be in vain again. The claims of a power tag gems and ask the
  // physics: with the bird in play they are looked for every frame, and the runs only
  // when the board is not the one last searched in vain.
  const bool board = !changeFate && &cells == &_arrayOfShapes;
  const BoardSeen seen{cells.version(), engine().objects().version(), _theJokerGem.id()};
  const bool runsInVain = board && noRunSeen_ == seen;
  if (runsInVain && !bird) return {};

  if (!matchScratch_) matchScratch_ = std::make_shared<MatchScratch>();
  std::vector<CellView>& view = matchScratch_->view;
  view.assign(size_t(w) * h, CellView{});
  uint32_t slots = 0;
  const GameObject* joker = _theJokerGem.get();
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      CellView& v = view[size_t(x) * h + y];
      const Obj& o = cells.at(x, y);
      const GameObject* g = o.get();
      if (!g) continue;
      v.object = o;
      v.name = &g->name();
      v.empty = *v.name == "Empty(Clone)";
      v.joker = joker && NamesCopyOf(*v.name, joker->name());
      slots = std::max(slots, o.id().index + 1);
    }
  }
  auto at = [&](int x, int y) -> const CellView& { return view[size_t(x) * h + y]; };
  // N continues the run of the first cell F: N is a gem (not empty) and the names are
  // equal, or either of them is the joker.
  auto continues = [](const CellView& f, const CellView& n) {
    return n.name && !n.empty && (f.joker || n.joker || *n.name == *f.name);
  };

  const std::string_view birdName =
      bird ? std::string_view(_currentFlappyBirdCharacter->name()) : std::string_view();
  auto& physics = engine().physics();
  // Only a cell under one of the bird's own shapes can be hit by it: the query, which
  // also weighs whatever lies nearer the camera there, is asked for those cells alone.
  std::vector<const Collider2D*>& shapes = matchScratch_->birdShapes;
  shapes.clear();
  if (bird)
    for (auto& c : _currentFlappyBirdCharacter->components())
      if (auto* shape = dynamic_cast<const Collider2D*>(c.get()); shape && shape->enabled())
        shapes.push_back(shape);
  auto underBird = [&](Vec2 p) {
    return std::any_of(shapes.begin(), shapes.end(),
                       [&](const Collider2D* shape) { return shape->containsPoint(p); });
  };

  MatchList result(slots, matchScratch_->flags);
  bool anyRun = false;
  for (const Pass& pass : kPasses) {
    if (runsInVain && !pass.claims) continue;  // the claims were all it could find
    // The outer loop runs across the runs, the inner one along them.
    const int outer = pass.dx ? h : w, inner = pass.dx ? w : h;
    for (int a = 0; a < outer; ++a) {
      for (int b = 0; b < inner; ++b) {
        const int x = pass.dx ? b : a, y = pass.dx ? a : b;
        const CellView& f = at(x, y);
        if (!f.name || f.empty) continue;
        if (pass.claims) {
          if (changeFate) {
            if (!result.contains(f.object)) {
              f.object->setTag("ChangeFateMatch");
              result.add(f.object);
            }
          } else if (bird) {
            const Vec3 p = f.object->position();
            const Obj hit = underBird({p.x, p.y}) ? physics.pointQuery({p.x, p.y}) : Obj{};
            if (hit && hit->name() == birdName && !result.contains(f.object)) {
              f.object->setTag("FlappyBirdCollision");
              result.add(f.object);
            }
          }
        }
        if (runsInVain) continue;
        int k = 0;
        while (b + k + 1 < inner && continues(f, at(x + pass.dx * (k + 1), y + pass.dy * (k + 1))))
          ++k;
        if (k >= 2) {
          anyRun = true;
          for (int i = 0; i <= k; ++i) result.add(at(x + pass.dx * i, y + pass.dy * i).object);
        }
      }
    }
  }
  if (board && !anyRun) noRunSeen_ = seen;
  return result.take();
}

}  // namespace gt
