// The board's grid of cell objects, indexed [column, row] with row 0 at the bottom.
#pragma once

#include <cmath>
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

class Grid {
 public:
  Grid() = default;
  Grid(int width, int height) : w_(width), h_(height), cells_(size_t(width) * height) {}
  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  /// Precondition: inside(x, y).
  Obj& at(int x, int y) { return cells_[size_t(x) * h_ + y]; }
  const Obj& at(int x, int y) const { return cells_[size_t(x) * h_ + y]; }
  bool empty() const { return cells_.empty(); }

 private:
  int w_ = 0, h_ = 0;
  std::vector<Obj> cells_;  // column-major: all rows of column 0, then column 1, ...
};

}  // namespace gt
