// The move finder: which swaps make a run, as pure functions of the cell kinds and the match rule.
//
// The board's objects are read into a KindGrid once (Main::CellKinds()); everything here
// works on that copy and never touches the scene, so it can be tested on boards written
// as rows of letters and used by the hint, the dead-board check and automated players.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gt {

/// What the match rule sees of one cell.
struct CellKind {
  static constexpr int kNoGem = -1;
  int gem = kNoGem;    ///< equal numbers are the same gem; kNoGem: no gem (an empty slot)
  bool joker = false;  ///< the joker: it continues any run, and any gem continues its run
  bool fires = false;  ///< tapping it fires a power, so it cannot take part in a swap
  bool operator==(const CellKind&) const = default;
};

/// The kinds of a board, indexed [column, row] with row 0 at the bottom, like Grid.
class KindGrid {
 public:
  KindGrid() = default;
  KindGrid(int width, int height) : w_(width), h_(height), cells_(size_t(width) * height) {}
  /// Makes this a board of empty slots of the given size, keeping its storage.
  void reset(int width, int height) {
    w_ = width;
    h_ = height;
    cells_.assign(size_t(width) * height, CellKind{});
  }
  /// A board from rows of characters, the top row first, all of one length: a letter is a
  /// gem (equal letters match), '*' the joker, '.' an empty slot, a digit a gem that fires
  /// a power when tapped (equal digits match). Returns nothing for rows of unequal lengths
  /// or another character.
  static std::optional<KindGrid> FromRows(const std::vector<std::string_view>& rows);

  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  /// Precondition: inside(x, y).
  CellKind& at(int x, int y) { return cells_[size_t(x) * h_ + y]; }
  const CellKind& at(int x, int y) const { return cells_[size_t(x) * h_ + y]; }

 private:
  int w_ = 0, h_ = 0;
  std::vector<CellKind> cells_;  // column-major, as in Grid
};

/// The match rule: whether `next` continues a run that `first` starts. A run is three or
/// more cells in a column (upwards) or a row (rightwards), each continuing the first.
bool Continues(const CellKind& first, const CellKind& next);

/// Whether some run passes through cell (x, y).
bool RunThrough(const KindGrid& kinds, int x, int y);

/// Whether the board holds a run anywhere.
bool HasRun(const KindGrid& kinds);

/// Two neighbouring cells that change places.
struct Swap {
  int ax = 0, ay = 0, bx = 0, by = 0;
  bool operator==(const Swap&) const = default;
};

/// Every swap a player can make that leaves a run through one of its two cells: both
/// cells hold gems that do not fire, of different kinds, side by side or one above the
/// other (or corner to corner when `diagonal`). Each pair is listed once, with a the cell
/// that comes first by column, then by row.
std::vector<Swap> ListSwaps(const KindGrid& kinds, bool diagonal);

/// The first swap of ListSwaps, or nothing when there is none.
std::optional<Swap> FindSwap(const KindGrid& kinds, bool diagonal);
/// The same search on a board it may swap cells of while it looks; the board is left as
/// it was. Unlike the one above it makes no copy of the board.
std::optional<Swap> FindSwap(KindGrid& kinds, bool diagonal);

/// Whether some cell holds a gem that fires a power when tapped.
bool AnyFiringGem(const KindGrid& kinds);

/// The board drawn as FromRows reads it (gem numbers as letters from 'A', firing gems as
/// digits): for messages of tests and tools.
std::string ToRows(const KindGrid& kinds);

}  // namespace gt
