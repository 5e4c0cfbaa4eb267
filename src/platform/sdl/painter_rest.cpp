// The rest layer: the items still for a while over the base, in the box they cover.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/painter_impl.h"

namespace gt {

using namespace paint;

namespace {

// Fewer are drawn over the base faster than a picture is kept of them (a board of gems
// is worth one: a sparkle over it would blend every gem it touches).
constexpr size_t kMinRestItems = 8;
// Repairs the leading items stay the same before they become a picture: a board at rest
// is drawn four times a second, and a player's move changes it again within a second or two.
constexpr int kRestRepairs = 6;
// The most of the output's area the layer may cover: it is memory beside the base's.
constexpr long kMostOfTheOutputPercent = 65;

}  // namespace

void Painter::Impl::dropRest() {
  const bool held = !rest.pixels.empty();
  rest = Rest{};
  restSteadyFor = 0;
  if (held) giveBack();  // a board's worth of pixels, back to the system
}

bool Painter::Impl::restHolds(const DrawList& list, size_t under) const {
  return !rest.pixels.empty() && rest.under == under && rest.w == outW && rest.h == outH &&
         rest.items.size() <= list.items.size() &&
         std::equal(rest.items.begin(), rest.items.end(), list.items.begin());
}

// The items of `now` the rest layer holds for this repair: `under` (the base's) when it
// holds none. `prefix`: the items that lead both lists unchanged. Once more than the
// base's have stayed so over kRestRepairs repairs, they are drawn over the base in the
// box they cover, on the output itself, and that box is kept: `redrawn` is then the box,
// which this repair must show (its items above the rest are drawn over it again).
size_t Painter::Impl::restFor(const DrawList& now, const SDL_Rect& clip, size_t prefix,
                              size_t under, PixelRect& redrawn) {
  redrawn = {};
  SDL_Surface* out = base.pixels.empty() ? nullptr : plainOutput();
  if (!under || !out) {
    if (!rest.pixels.empty()) dropRest();
    return under;
  }
  if (restHolds(now, under)) return rest.items.size();
  if (!rest.pixels.empty()) dropRest();  // an item of it changed: what is still is counted anew
  const size_t lasting = std::min(prefix, now.items.size());
  if (lasting < under + kMinRestItems) {
    restSteadyFor = 0;
    return under;
  }
  restSteadyPrefix = restSteadyFor == 0 ? lasting : std::min(restSteadyPrefix, lasting);
  if (++restSteadyFor < kRestRepairs) return under;
  restSteadyFor = 0;
  // The leading items whose box stays within kMostOfTheOutput (a board, not the panels
  // around it: the picture of the whole output is the base's).
  const long most = static_cast<long>(outW) * outH * kMostOfTheOutputPercent / 100;
  size_t held = under;
  PixelRect box{};
  for (; held < restSteadyPrefix; ++held) {
    const PixelRect b = boundsOf(now.items[held], clip);
    if (b.empty()) continue;
    const PixelRect grown = box.empty() ? b : unite(box, b);
    if (grown.area() > most) break;
    box = grown;
  }
  if (held < under + kMinRestItems || box.empty()) return under;
  // The base and the items over it in the box, drawn where the frame is going anyway.
  const SDL_Rect area{box.x, box.y, box.w, box.h};
  copyBase(&area);
  SDL_RenderSetClipRect(renderer, &area);
  for (size_t i = under; i < held; ++i)
    if (overlaps(boundsOf(now.items[i], clip), box)) drawItem(now.items[i]);
  SDL_RenderFlush(renderer);
  rest.pixels.resize(static_cast<size_t>(box.w) * box.h);
  for (int y = 0; y < box.h; ++y)
    std::memcpy(rest.pixels.data() + static_cast<size_t>(y) * box.w,
                static_cast<const Uint8*>(out->pixels) +
                    static_cast<size_t>(box.y + y) * out->pitch + static_cast<size_t>(box.x) * 4,
                static_cast<size_t>(box.w) * 4);
  rest.items.assign(now.items.begin(), now.items.begin() + static_cast<ptrdiff_t>(held));
  rest.box = box;
  rest.under = under;
  rest.w = outW;
  rest.h = outH;
  redrawn = box;
  return held;
}

// What lies under the items above the layers in `area`: the rest layer's pixels inside
// its box, the base's around it.
void Painter::Impl::copyUnder(const SDL_Rect& area, bool withRest) {
  const PixelRect a{area.x, area.y, area.w, area.h};
  const PixelRect in = withRest ? intersect(a, rest.box) : PixelRect{};
  if (in.empty()) {
    copyBase(&area);
    return;
  }
  // The base above, below, left and right of the box.
  for (const PixelRect& r : around(a, in))
    if (!r.empty()) {
      const SDL_Rect piece{r.x, r.y, r.w, r.h};
      copyBase(&piece);
    }
  if (SDL_Surface* out = plainOutput())  // restFor() keeps a rest layer only where there is one
    putPixels(out, rest.pixels.data(), rest.box.w, rest.box, in);
}

}  // namespace gt
