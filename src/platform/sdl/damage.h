// The parts of the screen a new frame changes: rectangles of output pixels, merged.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace gt {

/// A rectangle of output pixels: [x, x + w) by [y, y + h).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  long area() const { return empty() ? 0 : static_cast<long>(w) * h; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

bool overlaps(const PixelRect& a, const PixelRect& b);
PixelRect unite(const PixelRect& a, const PixelRect& b);
PixelRect intersect(const PixelRect& a, const PixelRect& b);
/// The parts of `a` outside `in` (within `a`): above it, below it, left and right of it;
/// some may be empty. All of `a` when `in` is empty.
std::array<PixelRect, 4> around(const PixelRect& a, const PixelRect& in);

/// What to draw again.
struct Damage {
  bool full = false;             ///< the whole output (most of it changed)
  std::vector<PixelRect> rects;  ///< else these, disjoint, inside the output
};

/// Merges changed rectangles into a few disjoint ones inside a `width` by `height` output:
/// rectangles that touch or lie within `gap` pixels of each other become one, too many
/// become their union, and when the result covers more than `fullShare` of the output the
/// answer is a full redraw.
Damage mergeDamage(std::vector<PixelRect> rects, int width, int height, int gap = 8,
                   std::size_t maxRects = 12, double fullShare = 0.6);
/// The same into `into`, whose storage is kept (a painter's frame allocates nothing).
/// `rects` may not be `into.rects`.
void mergeDamageInto(Damage& into, const std::vector<PixelRect>& rects, int width, int height,
                     int gap = 8, std::size_t maxRects = 12, double fullShare = 0.6);

}  // namespace gt
