// The board's grid of cell objects, indexed [column, row] with row 0 at the bottom.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/object.h"

namespace gt {

/// The column or row of a world coordinate: its integer part, truncated towards zero (so
/// -0.5 still lies in column 0), as the cell of an object is found. A coordinate far off
/// the board is held at +-1e6 and one that is not a number gives -1: a column or row that
/// no grid holds, so the callers' bounds tests skip it, while an offset from a centre just
/// off the board can still reach it.
inline int CellIndex(float world) {
  constexpr float kFar = 1.0e6f;
  if (!std::isfinite(world)) return -1;
  if (world > kFar) return static_cast<int>(kFar);
  if (world < -kFar) return -static_cast<int>(kFar);
  return static_cast<int>(world);
}

/// The cells, with a version that moves on with every access that may change one: the
/// non-const at() and taking another grid's cells. A reader that saw the grid at some
/// version saw the same handles in every cell while the version is the same.
class Grid {
 public:
  Grid() = default;
  Grid(int width, int height) : w_(width), h_(height), cells_(size_t(width) * height) {}
  Grid(const Grid&) = default;
  /// The grid moved from is left empty, at a new version.
  Grid(Grid&& other) noexcept
      : w_(std::exchange(other.w_, 0)),
        h_(std::exchange(other.h_, 0)),
        cells_(std::move(other.cells_)),
        version_(other.version_++) {
    other.cells_.clear();
  }
  Grid& operator=(const Grid& other) { return take(Grid(other)); }
  Grid& operator=(Grid&& other) noexcept { return take(std::move(other)); }
  ~Grid() = default;
  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  /// Precondition: inside(x, y). The version moves on: the caller may write the cell.
  Obj& at(int x, int y) {
    ++version_;
    return cells_[size_t(x) * h_ + y];
  }
  const Obj& at(int x, int y) const { return cells_[size_t(x) * h_ + y]; }
  bool empty() const { return cells_.empty(); }
  uint64_t version() const { return version_; }

 private:
  Grid& take(Grid&& other) {
    if (&other == this) {
      ++version_;
      return *this;
    }
    // Past both versions, so that neither grid's earlier version names these cells.
    const uint64_t v = std::max(version_, other.version_) + 1;
    Grid moved(std::move(other));
    w_ = moved.w_;
    h_ = moved.h_;
    cells_ = std::move(moved.cells_);
    version_ = v;
    return *this;
  }
  int w_ = 0, h_ = 0;
  std::vector<Obj> cells_;  // column-major: all rows of column 0, then column 1, ...
  uint64_t version_ = 0;
};

}  // namespace gt
