// Cell arithmetic shared by the powers: direction tables and cells at an offset.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "board/grid.h"
#include "platform/object.h"

namespace gt::powers {

/// A step from a centre cell: column and row deltas.
struct Offset {
  int dx = 0, dy = 0;
};

/// The object of cell [x + r * dx, y + r * dy], or none when the cell lies outside the grid.
inline Obj CellAt(const Grid& grid, int x, int y, Offset o, int64_t r) {
  const int64_t cx = int64_t(x) + int64_t(o.dx) * r;
  const int64_t cy = int64_t(y) + int64_t(o.dy) * r;
  if (cx < 0 || cy < 0 || cx >= grid.width() || cy >= grid.height()) {
    return {};
  }
  return grid.at(int(cx), int(cy));
}

/// The four arms of a cross, in the order the bomb explodes them and the freeze holds
/// them: left, up, down, right. At distance 0 all four are the centre.
constexpr std::array<Offset, 4> kCross{{{-1, 0}, {0, 1}, {0, -1}, {1, 0}}};

/// The objects of the cells at distance r from [x, y] along each of `offsets`, in their
/// order; none for a cell outside the grid.
template <size_t N>
std::array<Obj, N> CellsAt(const Grid& grid, int x, int y, const std::array<Offset, N>& offsets,
                           int64_t r) {
  std::array<Obj, N> cells;
  for (size_t i = 0; i < N; ++i) {
    cells[i] = CellAt(grid, x, y, offsets[i], r);
  }
  return cells;
}

/// Finds the cell that holds `o`; leaves x and y as they are when no cell does.
inline bool FindInGrid(const Grid& grid, const Obj& o, int& x, int& y) {
  for (int cx = 0; cx < grid.width(); ++cx)
    for (int cy = 0; cy < grid.height(); ++cy)
      if (grid.at(cx, cy) == o) {
        x = cx;
        y = cy;
        return true;
      }
  return false;
}

/// Whether a ring of radius r around [x, y] can still touch the grid; once it cannot, no
/// larger ring can either.
inline bool RingCanReach(const Grid& grid, int x, int y, int64_t r) {
  const int64_t reach =
      int64_t(grid.width()) + grid.height() + std::abs(int64_t(x)) + std::abs(int64_t(y));
  return r <= reach;
}

}  // namespace gt::powers
