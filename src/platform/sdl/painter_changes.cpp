// Repairs: what changed between two frames, items' bounds, and frames that look the same.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/sdl/painter_impl.h"

namespace gt {

using namespace paint;

namespace {

// The whole output pixels over [x0, x1) by [y0, y1), far ends kept in range.
PixelRect pixelsOver(float x0, float y0, float x1, float y1) {
  const float lo = -1e6f, hi = 1e6f;
  const int left = static_cast<int>(std::floor(std::clamp(x0, lo, hi)));
  const int top = static_cast<int>(std::floor(std::clamp(y0, lo, hi)));
  return {left, top, static_cast<int>(std::ceil(std::clamp(x1, lo, hi))) - left,
          static_cast<int>(std::ceil(std::clamp(y1, lo, hi))) - top};
}

}  // namespace

// The output pixels an item may touch (see Painter::bounds), for the current layout.
// `whole`, when given, is set for an item whose picture is stretched on the way: SDL's
// software renderer places the texels of a stretched copy differently when a clip cuts
// it, so such an item must be drawn wholly inside a region or not at all.
PixelRect Painter::Impl::boundsOf(const DrawItem& item, const SDL_Rect& clip, bool* whole,
                                  bool shown) {
  if (whole) *whole = false;
  if (!drawable(item)) return {};
  SDL_FRect d;  // logical pixels
  SDL_FPoint pivot;
  int texW = 0, texH = 0;    // the raster's size; 0: a quad, one colour however stretched
  const Ink* ink = nullptr;  // of a raster copied texel for texel, when measured
  if (item.kind == DrawItem::Kind::Text) {
    const Entry* e = placeText(item, d, pivot, shown).entry;
    if (!e) return {};
    texW = e->w;
    texH = e->h;
  } else {
    const float aw = std::fabs(item.size.x), ah = std::fabs(item.size.y);
    if (aw * pxScale < 0.5f || ah * pxScale < 0.5f) return {};
    if (item.kind == DrawItem::Kind::Sprite && !item.sprite) return {};
    // Off the screen: nothing to bound, and its raster is not kept for it.
    if (item.kind == DrawItem::Kind::Sprite && offView(item)) return {};
    if (item.kind == DrawItem::Kind::Sprite) {
      const Entry* e = touch(rasterKey(item));
      texW = e ? e->w : -1;  // not rasterised yet: taken as stretched
      texH = e ? e->h : -1;
      if (e && item.sprite->svg) texW = texH = 0;  // copied texel for texel
      if (e && item.sprite->svg && !e->uniform && e->ink.reach >= 0) ink = &e->ink;
      // Filled as a quad: a turned one is a stretched one-texel picture.
      if (e && e->uniform && std::fmod(item.angle, 360.0f) != 0) texW = texH = 1;
      // Sliced: whole when a piece is stretched unevenly (-1: stretched, whatever the size).
      if (e && sliced(item, *e)) {
        ink = nullptr;
        const Slices s = slicesOf(item, *e);
        texW = texH = stretchesEvenly(item, *e, s) ? 0 : -1;
      }
    }
    d = {item.center.x - aw / 2, item.center.y - ah / 2, aw, ah};
    pivot = {aw / 2, ah / 2};
  }
  float x0 = offX + d.x * pxScale, y0 = offY + d.y * pxScale;
  float x1 = x0 + d.w * pxScale, y1 = y0 + d.h * pxScale;
  // A turned quad is a stretched one-texel picture (see fillQuad).
  if (item.kind == DrawItem::Kind::Quad && std::fmod(item.angle, 360.0f) != 0) texW = texH = 1;
  if (whole && texW != 0)
    *whole = texW != static_cast<int>(d.w * pxScale) || texH != static_cast<int>(d.h * pxScale) ||
             d.w * pxScale > 2 * std::max(view.w, view.h) ||
             d.h * pxScale > 2 * std::max(view.w, view.h);
  if (std::fmod(item.angle, 360.0f) != 0) {
    // The box of the corners turned about the pivot (a sparkle's is a fifth smaller than
    // its turning circle's, on average).
    const float cx = x0 + pivot.x * pxScale, cy = y0 + pivot.y * pxScale;
    const float rad = item.angle * (3.14159265f / 180), c = std::cos(rad), s = std::sin(rad);
    float lx = cx, hx = cx, ly = cy, hy = cy;
    for (float px : {x0, x1})
      for (float py : {y0, y1}) {
        const float tx = cx + c * (px - cx) + s * (py - cy),
                    ty = cy - s * (px - cx) + c * (py - cy);
        lx = std::min(lx, tx), hx = std::max(hx, tx), ly = std::min(ly, ty), hy = std::max(hy, ty);
      }
    x0 = lx, x1 = hx, y0 = ly, y1 = hy;
  }
  constexpr float kMargin = 3;  // truncation, and the snap of a raster to whole pixels
  PixelRect b = pixelsOver(x0 - kMargin, y0 - kMargin, x1 + kMargin, y1 + kMargin);
  if (ink) {
    // Clear pixels touch nothing: only the part of the raster its ink covers, about the
    // centre it is drawn on (within half a pixel of the item's, snapped to whole pixels;
    // a turned copy's filtering spreads it by a pixel more, and half a pixel is to spare).
    // A sparkle's soft round glow, turned, is two thirds of the box of its turned corners.
    const bool turned = std::fmod(item.angle, 360.0f) != 0;
    const float rx = (turned ? ink->reach : ink->halfW) + 2;
    const float ry = (turned ? ink->reach : ink->halfH) + 2;
    const float cx = offX + item.center.x * pxScale, cy = offY + item.center.y * pxScale;
    b = intersect(b, pixelsOver(cx - rx, cy - ry, cx + rx, cy + ry));
  }
  return intersect(b, {clip.x, clip.y, clip.w, clip.h});
}

// Whether `now` would show as `shown` does to within a pixel of the output: the same
// pictures in the same order, the same 8-bit colours, an SVG sprite at the same raster
// size on the same whole pixels, an upright sliced one in the same pieces on the same
// pixels, anything else moved, grown or turned by less than one output pixel at its rim.
bool Painter::Impl::looksSame(const DrawItem& a, const DrawItem& b) {
  if (a.kind != b.kind || a.sprite != b.sprite || a.ui != b.ui || a.bold != b.bold ||
      a.anchor != b.anchor || !(a.border == b.border) || a.text != b.text)
    return false;
  if (drawable(a) && drawable(b) && offView(a) && offView(b)) return true;
  for (auto [x, y] : {std::pair(a.color.r, b.color.r), std::pair(a.color.g, b.color.g),
                      std::pair(a.color.b, b.color.b), std::pair(a.color.a, b.color.a)})
    if (channel(x) != channel(y)) return false;
  if (!drawable(a) || !drawable(b)) return drawable(a) == drawable(b);
  const float s = pxScale;
  float rim = 0;  // output pixels from the centre to the farthest corner
  if (a.kind == DrawItem::Kind::Text) {
    const float want = a.fontPx * s, other = b.fontPx * s;
    if (!(want >= 1) || !(other >= 1)) return (want >= 1) == (other >= 1);
    // The same step is the same raster (a text's raster, of its own step or of a larger
    // one it is scaled from, depends on its step alone until the next frame is noted),
    // drawn at a size its rim shows as within a pixel.
    const int px = textPx(want);
    if (px != textPx(other)) return false;
    const TextPick pick = findText(a, px, true);
    const Entry* e = pick.entry;
    if (!e) return false;
    const float texel = s / static_cast<float>(pick.px);  // output pixels per point of size
    // The rim moves by its share of the growth on each side of the anchor: a centred text
    // shows anew once it has grown by two pixels, one at each edge.
    const float grow = std::fabs(a.fontPx - b.fontPx) * texel;
    const Vec2 share = anchorShare(a.anchor);
    const float reach = std::max(std::max(share.x, 1 - share.x) * static_cast<float>(e->w),
                                 std::max(share.y, 1 - share.y) * static_cast<float>(e->h));
    if (grow * reach >= 1) return false;
    rim = std::hypot(static_cast<float>(e->w), static_cast<float>(e->h)) * a.fontPx * texel;
  } else {
    const float aw = std::fabs(a.size.x) * s, ah = std::fabs(a.size.y) * s;
    const float bw = std::fabs(b.size.x) * s, bh = std::fabs(b.size.y) * s;
    if ((a.size.x < 0) != (b.size.x < 0) || (a.size.y < 0) != (b.size.y < 0)) return false;
    const bool upright = std::fmod(a.angle, 360.0f) == 0 && std::fmod(b.angle, 360.0f) == 0;
    if (a.kind == DrawItem::Kind::Sprite && a.sprite && (a.sprite->svg || !a.border.none()) &&
        upright) {
      // Copied texel for texel on whole pixels, or in slices placed on whole pixels: the
      // same raster at the same place is the same picture, however the size and centre
      // wobble in between.
      const SpriteKey key = rasterKey(a);
      if (!(key == rasterKey(b))) return false;
      const Entry* e = touch(key);
      // One drawn from its master has no raster: an SVG's is its key's size.
      if (!e && !(a.sprite->svg && a.border.none())) return false;
      if (e && sliced(a, *e)) return slicesOf(a, *e) == slicesOf(b, *e);
      if (a.sprite->svg) {
        const SDL_Point texels = e ? SDL_Point{e->w, e->h} : SDL_Point{key.w, key.h};
        const SDL_FRect pa = snapped(
            {offX + a.center.x * s - aw / 2, offY + a.center.y * s - ah / 2, aw, ah}, texels);
        const SDL_FRect pb = snapped(
            {offX + b.center.x * s - bw / 2, offY + b.center.y * s - bh / 2, bw, bh}, texels);
        return pa.x == pb.x && pa.y == pb.y;
      }
    }
    if (std::fabs(aw - bw) >= 1 || std::fabs(ah - bh) >= 1) return false;
    rim = std::hypot(aw, ah) / 2;
  }
  if (std::fabs(a.center.x - b.center.x) * s >= 1 || std::fabs(a.center.y - b.center.y) * s >= 1)
    return false;
  constexpr float kRadians = 3.14159265f / 180;
  return std::fabs(a.angle - b.angle) * kRadians * rim < 1;
}

namespace {

// Calls `changed` with every item of `shown` and `now` outside one common subsequence of
// the two lists (what was taken away, what came), and `changedInPlace` with the two
// frames of an item that differs in place. Every pixel that no such item covers has the
// same items over it, in the same order, in both frames. A gap of a few items (a sparkle
// born or gone in the middle of the list) is stepped over, so it does not make every
// later item count as changed. The first `same` items of the two are known to be equal.
template <class F, class G>
void forEachChange(const std::vector<DrawItem>& shown, const std::vector<DrawItem>& now,
                   size_t same, F&& changed, G&& changedInPlace) {
  constexpr size_t kLookAhead = 32;
  size_t i = same, j = same;
  while (i < shown.size() && j < now.size()) {
    if (shown[i] == now[j]) {
      ++i, ++j;
      continue;
    }
    size_t gone = 0, came = 0;
    for (size_t d = 1; d <= kLookAhead && !gone && !came; ++d) {
      if (i + d < shown.size() && shown[i + d] == now[j])
        gone = d;
      else if (j + d < now.size() && shown[i] == now[j + d])
        came = d;
    }
    if (gone) {
      for (; gone; --gone) changed(shown[i++]);
    } else if (came) {
      for (; came; --came) changed(now[j++]);
    } else {
      changedInPlace(shown[i++], now[j++]);
    }
  }
  for (; i < shown.size(); ++i) changed(shown[i]);
  for (; j < now.size(); ++j) changed(now[j]);
}

}  // namespace

const Damage& Painter::drawChanges(const DrawList& shown, const DrawList& now) {
  Impl& m = *impl_;
  // The lists of a frame are kept in the painter: drawing a frame allocates nothing.
  Damage& damage = m.damage;
  damage.full = false;
  damage.rects.clear();
  m.noteTexts(now);
  size_t prefix = 0;
  while (prefix < shown.items.size() && prefix < now.items.size() &&
         shown.items[prefix] == now.items[prefix])
    ++prefix;
  if (shown.width != now.width || shown.height != now.height ||
      !(shown.background == now.background)) {
    damage.full = true;
    m.survivors = Impl::kAll;  // a new screen: what lasts on it is counted afresh
  } else {
    const SDL_Rect clip = m.layout(now);  // a new scene starts counting what lasts in it
    // The first frame of a scene is compared with the last of the one before: no measure
    // of what lasts.
    if (shown.scene == now.scene) m.survivors = std::min(m.survivors, prefix);
    std::vector<PixelRect>& changed = m.changed;
    changed.clear();
    const DrawItem* const was = shown.items.data();
    const DrawItem* const wasEnd = was + shown.items.size();
    const auto bound = [&](const DrawItem& item) {
      changed.push_back(m.boundsOf(item, clip, nullptr, &item >= was && &item < wasEnd));
    };
    forEachChange(shown.items, now.items, prefix, bound, [&](const DrawItem& a, const DrawItem& b) {
      // A bar that grew or shrank: only the pixels near the end that moved.
      PixelRect r;
      if (m.slicedChange(a, b, clip, r)) {
        changed.push_back(r);
        return;
      }
      bound(a);
      bound(b);
    });
    mergeDamageInto(damage, changed, m.outW, m.outH);
  }
  if (damage.full) {
    m.drawWhole(now);
    return damage;
  }
  if (damage.rects.empty()) return damage;
  ++m.frame;
  const SDL_Rect clip = m.layout(now);
  const size_t base = m.baseFor(now, clip, prefix);  // items the base layer holds
  PixelRect redrawn;
  const size_t under = m.restFor(now, clip, prefix, base, redrawn);  // and the rest layer
  if (!redrawn.empty()) {
    // The rest layer was drawn in its box just now: the box is shown again.
    m.changed.assign(damage.rects.begin(), damage.rects.end());
    m.changed.push_back(redrawn);
    mergeDamageInto(damage, m.changed, m.outW, m.outH);
    if (damage.full) {
      m.drawWhole(now);
      return damage;
    }
  }
  std::vector<PixelRect>& where = m.where;
  std::vector<char>& whole = m.whole;
  where.assign(now.items.size(), PixelRect{});
  whole.assign(now.items.size(), 0);
  m.hiders.clear();
  for (size_t i = under; i < now.items.size(); ++i) {  // the layers' items are drawn
    bool w = false;
    where[i] = m.boundsOf(now.items[i], clip, &w);
    whole[i] = w;
    if (m.mayHide(now.items[i])) m.hiders.push_back(i);
  }
  // A stretched item a region cuts takes the region out to all of it, which may reach
  // more such items: grow until none is cut.
  for (bool grew = true; grew;) {
    grew = false;
    for (PixelRect& r : damage.rects)
      for (size_t i = under; i < where.size(); ++i)
        if (whole[i] && overlaps(where[i], r) && !(intersect(where[i], r) == where[i])) {
          r = unite(r, where[i]);
          grew = true;
        }
    if (grew) {
      m.changed.swap(damage.rects);
      mergeDamageInto(damage, m.changed, m.outW, m.outH);
    }
    if (damage.full) {
      m.drawWhole(now);
      return damage;
    }
  }
  for (const PixelRect& r : damage.rects) {
    const SDL_Rect area{r.x, r.y, r.w, r.h};
    const PixelRect inside = intersect(r, {clip.x, clip.y, clip.w, clip.h});
    if (under) {
      // What an item of the region covers with opaque pixels of its own, the layers are
      // not copied to: its copy would be drawn over whole.
      PixelRect hidden;
      for (size_t i : m.hiders)
        if (overlaps(where[i], inside))
          if (const PixelRect h = intersect(m.hiddenBy(now.items[i]), inside);
              h.area() > hidden.area())
            hidden = h;
      m.hiddenPixels += static_cast<uint64_t>(hidden.area());
      for (const PixelRect& piece : around(r, hidden))
        if (!piece.empty()) m.copyUnder({piece.x, piece.y, piece.w, piece.h}, under > base);
    } else {
      m.clearTo(now.background, &area);
    }
    if (inside.empty()) continue;
    const SDL_Rect itemClip{inside.x, inside.y, inside.w, inside.h};
    SDL_RenderSetClipRect(m.renderer, &itemClip);
    for (size_t i = under; i < now.items.size(); ++i)
      if (overlaps(where[i], inside)) m.drawItem(now.items[i]);
  }
  m.evict();
  return damage;
}

bool Painter::looksSame(const DrawList& shown, const DrawList& now) {
  Impl& m = *impl_;
  if (shown.width != now.width || shown.height != now.height ||
      !(shown.background == now.background) || shown.items.size() != now.items.size())
    return false;
  m.layout(now);
  for (size_t i = 0; i < now.items.size(); ++i)
    if (!(shown.items[i] == now.items[i]) && !m.looksSame(shown.items[i], now.items[i]))
      return false;
  return true;
}

}  // namespace gt
