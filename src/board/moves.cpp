// The move finder: the match rule on cell kinds, and the search for swaps that make a run.
#include "board/moves.h"

#include <utility>

namespace gt {

namespace {

/// The directions a run grows in: up a column, right along a row.
struct Step {
  int dx, dy;
};
constexpr Step kRunDirections[] = {{0, 1}, {1, 0}};

/// The neighbours a cell can swap with, each pair reached once from its first cell
/// (by column, then row): straight ones, then the two diagonal ones.
constexpr Step kStraightNeighbours[] = {{0, 1}, {1, 0}};
constexpr Step kDiagonalNeighbours[] = {{1, 1}, {1, -1}};

bool IsGem(const CellKind& k) {
  return k.gem != CellKind::kNoGem;
}

bool Swappable(const CellKind& k) {
  return IsGem(k) && !k.fires;
}

/// Whether a run along `d` covers (x, y): some start s on that line, at or before (x, y),
/// whose run reaches it and is three or more long.
bool RunAlong(const KindGrid& kinds, int x, int y, Step d) {
  // Walk back to the line's start, then try every start up to (x, y).
  int sx = x, sy = y;
  while (kinds.inside(sx - d.dx, sy - d.dy)) sx -= d.dx, sy -= d.dy;
  for (; sx != x + d.dx || sy != y + d.dy; sx += d.dx, sy += d.dy) {
    const CellKind& first = kinds.at(sx, sy);
    if (!IsGem(first)) continue;
    int length = 1;
    while (kinds.inside(sx + d.dx * length, sy + d.dy * length) &&
           Continues(first, kinds.at(sx + d.dx * length, sy + d.dy * length)))
      ++length;
    const int reach = (x - sx) * d.dx + (y - sy) * d.dy;  // steps from the start to (x, y)
    if (length >= 3 && reach < length) return true;
  }
  return false;
}

void Exchange(KindGrid& kinds, const Swap& s) {
  std::swap(kinds.at(s.ax, s.ay), kinds.at(s.bx, s.by));
}

/// Calls `found` for each swap that makes a run, in ListSwaps' order, until it returns false.
/// The cells of `kinds` are swapped and swapped back in place.
template <typename Found>
void EachSwap(KindGrid& kinds, bool diagonal, Found found) {
  auto tryPair = [&](int x, int y, Step n) {
    const Swap s{x, y, x + n.dx, y + n.dy};
    if (!kinds.inside(s.bx, s.by)) return true;
    const CellKind &a = kinds.at(s.ax, s.ay), &b = kinds.at(s.bx, s.by);
    if (!Swappable(a) || !Swappable(b) || a == b) return true;
    Exchange(kinds, s);
    const bool makesRun = RunThrough(kinds, s.ax, s.ay) || RunThrough(kinds, s.bx, s.by);
    Exchange(kinds, s);
    return !makesRun || found(s);
  };
  for (int x = 0; x < kinds.width(); ++x)
    for (int y = 0; y < kinds.height(); ++y) {
      for (Step n : kStraightNeighbours)
        if (!tryPair(x, y, n)) return;
      if (diagonal)
        for (Step n : kDiagonalNeighbours)
          if (!tryPair(x, y, n)) return;
    }
}

}  // namespace

std::optional<KindGrid> KindGrid::FromRows(const std::vector<std::string_view>& rows) {
  const int h = int(rows.size()), w = rows.empty() ? 0 : int(rows.front().size());
  KindGrid kinds(w, h);
  for (int r = 0; r < h; ++r) {
    const std::string_view line = rows[size_t(r)];
    if (int(line.size()) != w) return std::nullopt;
    for (int x = 0; x < w; ++x) {
      const char c = line[size_t(x)];
      CellKind& k = kinds.at(x, h - 1 - r);
      if (c >= 'A' && c <= 'Z') {
        k.gem = c - 'A';
      } else if (c >= 'a' && c <= 'z') {
        k.gem = c - 'a';
      } else if (c >= '0' && c <= '9') {
        k.gem = 100 + (c - '0');
        k.fires = true;
      } else if (c == '*') {
        k.gem = 99;
        k.joker = true;
      } else if (c != '.') {
        return std::nullopt;
      }
    }
  }
  return kinds;
}

bool Continues(const CellKind& first, const CellKind& next) {
  return IsGem(next) && (first.joker || next.joker || next.gem == first.gem);
}

bool RunThrough(const KindGrid& kinds, int x, int y) {
  if (!kinds.inside(x, y) || !IsGem(kinds.at(x, y))) return false;
  for (Step d : kRunDirections)
    if (RunAlong(kinds, x, y, d)) return true;
  return false;
}

bool HasRun(const KindGrid& kinds) {
  for (int x = 0; x < kinds.width(); ++x)
    for (int y = 0; y < kinds.height(); ++y)
      if (RunThrough(kinds, x, y)) return true;
  return false;
}

std::vector<Swap> ListSwaps(const KindGrid& board, bool diagonal) {
  KindGrid kinds = board;
  std::vector<Swap> all;
  EachSwap(kinds, diagonal, [&](const Swap& s) {
    all.push_back(s);
    return true;
  });
  return all;
}

std::optional<Swap> FindSwap(const KindGrid& board, bool diagonal) {
  KindGrid kinds = board;
  return FindSwap(kinds, diagonal);
}

std::optional<Swap> FindSwap(KindGrid& kinds, bool diagonal) {
  std::optional<Swap> first;
  EachSwap(kinds, diagonal, [&](const Swap& s) {
    first = s;
    return false;
  });
  return first;
}

bool AnyFiringGem(const KindGrid& kinds) {
  for (int x = 0; x < kinds.width(); ++x)
    for (int y = 0; y < kinds.height(); ++y)
      if (kinds.at(x, y).fires) return true;
  return false;
}

std::string ToRows(const KindGrid& kinds) {
  std::string out;
  for (int y = kinds.height() - 1; y >= 0; --y) {
    for (int x = 0; x < kinds.width(); ++x) {
      const CellKind& k = kinds.at(x, y);
      char c = '.';
      if (k.joker)
        c = '*';
      else if (k.fires && IsGem(k))
        c = char('0' + (k.gem % 10));
      else if (IsGem(k))
        c = char('A' + (k.gem % 26));
      out += c;
    }
    out += '\n';
  }
  return out;
}

}  // namespace gt
