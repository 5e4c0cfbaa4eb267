// The board's grid of cell objects, indexed [column, row] with row 0 at the bottom.
#pragma once

#include <vector>

#include "platform/object.h"

namespace gt {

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
