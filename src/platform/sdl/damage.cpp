// The parts of the screen a new frame changes: rectangles of output pixels, merged.
#include "platform/sdl/damage.h"

#include <algorithm>

namespace gt {

// Edges are half-open, so neighbours that only share an edge do not overlap: one ending at x 10
// and one starting there fail 10 < 10.
bool overlaps(const PixelRect& a, const PixelRect& b) {
  return !a.empty() && !b.empty() && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  // An empty rectangle adds nothing, not even its corner, so a union can be built up from a
  // default PixelRect.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// The strips above and below take the full width, those beside only the height of `in`, so no
// pixel is in two. For a 10 by 10 `a` at 0,0 and a 4 by 5 `in` at 2,3 they cover 30, 20, 10 and 20
// pixels.
std::array<PixelRect, 4> around(const PixelRect& a, const PixelRect& in) {
  if (in.empty()) return {a, {}, {}, {}};
  return {PixelRect{a.x, a.y, a.w, in.y - a.y},
          {a.x, in.y + in.h, a.w, a.y + a.h - (in.y + in.h)},
          {a.x, in.y, in.x - a.x, in.h},
          {in.x + in.w, in.y, a.x + a.w - (in.x + in.w), in.h}};
}

Damage mergeDamage(std::vector<PixelRect> rects, int width, int height, int gap,
                   std::size_t maxRects, double fullShare) {
  Damage d;
  mergeDamageInto(d, rects, width, height, gap, maxRects, fullShare);
  return d;
}

void mergeDamageInto(Damage& d, const std::vector<PixelRect>& rects, int width, int height, int gap,
                     std::size_t maxRects, double fullShare) {
  d.full = false;
  const PixelRect screen{0, 0, width, height};
  std::vector<PixelRect>& out = d.rects;
  out.clear();
  for (const PixelRect& r : rects)
    if (PixelRect c = intersect(r, screen); !c.empty()) out.push_back(c);
  // Unite any two that come within `gap` of each other until none do; the union of two
  // may reach a third, hence the repeat.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < out.size() && !merged; ++i)
      for (size_t j = i + 1; j < out.size(); ++j) {
        // Growing one of the pair is enough. With gap 8, a rectangle ending at x 10 reaches 18:
        // one starting at 17 joins it, one at 18 stays apart.
        const PixelRect grown{out[i].x - gap, out[i].y - gap, out[i].w + 2 * gap,
                              out[i].h + 2 * gap};
        if (overlaps(grown, out[j])) {
          out[i] = unite(out[i], out[j]);
          out.erase(out.begin() + static_cast<long>(j));
          // The erase shifts the indices, so both loops end and the scan starts over; each merge
          // removes one rectangle, so this finishes.
          merged = true;
          break;
        }
      }
  }
  if (out.size() > maxRects) {
    PixelRect all;
    for (const PixelRect& r : out) all = unite(all, r);
    out.assign(1, all);
  }
  // The rectangles are disjoint by now, so the sum counts no pixel twice.
  long area = 0;
  for (const PixelRect& r : out) area += r.area();
  if (area > fullShare * static_cast<double>(screen.area())) {
    d.full = true;
    out.clear();
  }
}

}  // namespace gt
