// Sliced sprites: one raster at the picture's own shape, drawn in up to nine pieces.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sdl/painter_impl.h"

namespace gt {

using namespace paint;

namespace {

// One axis of a sliced picture of `texels`, with edges of `lo` and `hi` texels, drawn over
// [at, at + len] output pixels. `exact`: copied texel for texel on whole pixels, centred
// (an SVG's shorter side, rasterised at the length it is drawn). Otherwise the ends run
// from the whole pixels nearest the two ends: the edges keep their texels and the middle
// stretches, or, when the length is shorter than both edges, the edges shrink to share it.
SliceAxis sliceAxis(int texels, int lo, int hi, float at, float len, bool exact, bool flipped) {
  SliceAxis a;
  const auto span = [&](int from, int n, int to, int out) {
    if (n > 0 && out > 0) a.spans[a.count++] = {from, n, to, out};
  };
  if (exact) {
    span(0, texels,
         static_cast<int>(std::floor(at + (len - static_cast<float>(texels)) / 2 + 0.5f)), texels);
    return a;
  }
  const int x0 = static_cast<int>(std::floor(at + 0.5f));
  const int x3 = static_cast<int>(std::floor(at + len + 0.5f));
  const int d = x3 - x0;
  lo = std::clamp(lo, 0, texels);
  hi = std::clamp(hi, 0, texels - lo);
  if (d == texels) {
    span(0, texels, x0, d);
  } else if (lo + hi == 0) {
    span(0, texels, x0, d);
    a.stretched = true;
  } else if (d > lo + hi) {
    // Edges that cover the whole picture leave the middle a texel of the larger one.
    if (lo + hi == texels) (lo >= hi ? lo : hi) -= 1;
    span(0, lo, x0, lo);
    span(lo, texels - lo - hi, x0 + lo, d - lo - hi);
    span(texels - hi, hi, x3 - hi, hi);
    a.stretched = true;
  } else {
    const int near = static_cast<int>(std::lround(static_cast<double>(d) * lo / (lo + hi)));
    span(0, lo, x0, near);
    span(texels - hi, hi, x0 + near, d - near);
    a.stretched = true;
  }
  if (flipped)  // mirrored inside [x0, x3): the far edge comes first
    for (int i = 0; i < a.count; ++i) a.spans[i].at = x0 + x3 - (a.spans[i].at + a.spans[i].len);
  return a;
}

// A piece of a turned item one pixel longer towards the piece after it in the raster
// (before it on the screen when mirrored), taking one texel more where the raster has it.
void overlapNext(int& from, int& texels, float& at, float& len, bool next, int size, bool flipped) {
  if (!next) return;
  if (from + texels < size) ++texels;
  len += 1;
  if (flipped) at -= 1;
}

int texelsOf(float border, int texels, float own) {
  return static_cast<int>(std::lround(border * static_cast<float>(texels) / own));
}

// What a span of an axis shows at each of its output pixels, as two frames may compare it:
// a span copied texel for texel shows texel `key` + x (or `key` - x, mirrored); a stretched
// span whose lines are alike shows its first line, `key`, at every pixel.
struct SpanLook {
  int kind = 0;  // 0: nothing there; 1: texel for texel; 2: texel for texel, mirrored; 3: one line
  int key = 0;
  friend bool operator==(const SpanLook&, const SpanLook&) = default;
};

SpanLook lookAt(const SliceAxis& a, int x, bool flipped) {
  for (int i = 0; i < a.count; ++i) {
    const SliceAxis::Span& s = a.spans[i];
    if (x < s.at || x >= s.at + s.len) continue;
    if (s.texels != s.len) return {3, s.from};
    return flipped ? SpanLook{2, s.from + s.texels - 1 + s.at} : SpanLook{1, s.from - s.at};
  }
  return {};
}

// The output pixels [lo, hi) outside which two frames of an axis show the same (lo == hi:
// nowhere different). Both frames' stretched spans must be alike along the axis.
void differsOn(const SliceAxis& p, const SliceAxis& q, bool flipped, int& lo, int& hi) {
  int edges[12];
  int n = 0;
  const auto add = [&](int x) {  // kept in order: a dozen at most
    int k = n++;
    for (; k > 0 && edges[k - 1] > x; --k) edges[k] = edges[k - 1];
    edges[k] = x;
  };
  for (const SliceAxis* a : {&p, &q})
    for (int i = 0; i < a->count && i < 3; ++i) {
      add(a->spans[i].at);
      add(a->spans[i].at + a->spans[i].len);
    }
  lo = hi = 0;
  bool any = false;
  for (int i = 0; i + 1 < n; ++i) {
    if (edges[i] == edges[i + 1]) continue;
    if (lookAt(p, edges[i], flipped) == lookAt(q, edges[i], flipped)) continue;
    if (!any) lo = edges[i];
    hi = edges[i + 1];
    any = true;
  }
}

}  // namespace

bool Painter::Impl::sliced(const DrawItem& item, const Entry& e) {
  return item.kind == DrawItem::Kind::Sprite && item.sprite && !item.border.none() && e.texture &&
         !e.uniform && e.w > 0 && e.h > 0;
}

paint::Slices Painter::Impl::slicesOf(const DrawItem& item, const Entry& e) {
  // The picture's own units: an SVG's declared size, a PNG's pixels.
  float ownW = static_cast<float>(e.w), ownH = static_cast<float>(e.h);
  bool exactX = false, exactY = false;
  if (item.sprite->svg) {
    const OwnSize& own = ownOf(item.sprite);
    if (own.w > 0 && own.h > 0) {
      ownW = own.w;
      ownH = own.h;
      (own.h <= own.w ? exactY : exactX) = true;
    }
  }
  const float w = std::fabs(item.size.x) * pxScale, h = std::fabs(item.size.y) * pxScale;
  const float x = offX + item.center.x * pxScale - w / 2;
  const float y = offY + item.center.y * pxScale - h / 2;
  const Border& b = item.border;
  Slices s;
  s.x = sliceAxis(e.w, texelsOf(b.left, e.w, ownW), texelsOf(b.right, e.w, ownW), x, w, exactX,
                  item.size.x < 0);
  // Rows run down the screen: the top edge comes first.
  s.y = sliceAxis(e.h, texelsOf(b.top, e.h, ownH), texelsOf(b.bottom, e.h, ownH), y, h, exactY,
                  item.size.y < 0);
  return s;
}

void Painter::Impl::drawSliced(const DrawItem& item, const Entry& e) {
  const Slices s = slicesOf(item, e);
  const float cx = offX + item.center.x * pxScale, cy = offY + item.center.y * pxScale;
  const float x0 = view.x, y0 = view.y, x1 = view.x + view.w, y1 = view.y + view.h;
  const float limit = 2 * std::max(view.w, view.h);
  const bool turned = std::fmod(item.angle, 360.0f) != 0;
  if (turned) {
    const float r = std::hypot(item.size.x, item.size.y) * pxScale / 2 + 2;
    if (cx + r < x0 || cx - r > x1 || cy + r < y0 || cy - r > y1) return;
    if (2 * r > limit) {
      once("a turned picture of " + std::to_string(static_cast<int>(std::fabs(item.size.x))) + "x" +
           std::to_string(static_cast<int>(std::fabs(item.size.y))) +
           " pixels is too large to draw; skipped");
      return;
    }
  }
  tint(e.texture, item.color);
  SDL_SetTextureBlendMode(e.texture,
                          e.opaque && item.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int flip =
      (item.size.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (item.size.y < 0 ? SDL_FLIP_VERTICAL : 0);
  const auto how = static_cast<SDL_RendererFlip>(flip);
  for (int j = 0; j < s.y.count; ++j) {
    const SliceAxis::Span& row = s.y.spans[j];
    for (int i = 0; i < s.x.count; ++i) {
      const SliceAxis::Span& col = s.x.spans[i];
      SDL_Rect src{col.from, row.from, col.texels, row.texels};
      SDL_FRect dst{static_cast<float>(col.at), static_cast<float>(row.at),
                    static_cast<float>(col.len), static_cast<float>(row.len)};
      if (turned) {
        // Turned copies land on whole pixels each: a piece reaches a pixel (and a texel)
        // into the next one, or a seam of background would show between them.
        overlapNext(src.x, src.w, dst.x, dst.w, i + 1 < s.x.count, e.w, flip & SDL_FLIP_HORIZONTAL);
        overlapNext(src.y, src.h, dst.y, dst.h, j + 1 < s.y.count, e.h, flip & SDL_FLIP_VERTICAL);
        const SDL_FPoint pivot{cx - dst.x, cy - dst.y};
        if (!turnedCopy(e.texture, src, dst, -item.angle, pivot, flip))
          SDL_RenderCopyExF(renderer, e.texture, &src, &dst, -item.angle, &pivot, how);
        continue;
      }
      if (dst.x > x1 || dst.y > y1 || dst.x + dst.w < x0 || dst.y + dst.h < y0) continue;
      if (dst.w > limit || dst.h > limit) {
        // The software renderer cannot stretch to tens of thousands of pixels: the piece
        // is cut to the whole texels that cover the screen first.
        SDL_FRect cut = dst;
        int at = 0, n = 0;
        clipAxis(dst.x, dst.w, x0, x1, src.w, flip & SDL_FLIP_HORIZONTAL, at, n, cut.x, cut.w);
        src.x += at;
        src.w = n;
        clipAxis(dst.y, dst.h, y0, y1, src.h, flip & SDL_FLIP_VERTICAL, at, n, cut.y, cut.h);
        src.y += at;
        src.h = n;
        dst = cut;
      }
      if (how != SDL_FLIP_NONE || (!blitDirect(e.texture, src, dst) && !repeatedCopy(e, src, dst)))
        SDL_RenderCopyExF(renderer, e.texture, &src, &dst, 0, nullptr, how);
    }
  }
}

// A piece stretched along its rows alone, whose texels are alike along them (a bar's
// middle; asked of its whole column, as the repairs ask): each row is its one colour
// however long, as SDL's linear stretch of equal texels gives it. The rows are written so
// into the scratch texture and copied plainly, at a fraction of the cost of SDL's
// stretching blit (a time bar's middle, 430 texels squeezed into the few pixels it fills,
// cost as much as the rest of a repair).
bool Painter::Impl::repeatedCopy(const Entry& e, const SDL_Rect& src, const SDL_FRect& dst) {
  const SDL_Rect out{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                     static_cast<int>(dst.h)};
  if (!software || out.w <= 0 || out.h != src.h || out.w > kMaxTextureSide ||
      static_cast<float>(out.x) != dst.x || static_cast<float>(out.y) != dst.y ||
      static_cast<float>(out.w) != dst.w || static_cast<float>(out.h) != dst.h ||
      !alikeAlong(e, 0, {src.x, 0, src.w, e.h}) || !stretchRoom(out, {0, 0}))
    return false;
  const SDL_Rect column{src.x, src.y, 1, src.h}, into{0, 0, out.w, out.h};
  void *from = nullptr, *to = nullptr;
  int fromPitch = 0, toPitch = 0;
  // (Locking a texture that a queued copy reads sends the queue first.)
  if (SDL_LockTexture(e.texture, &column, &from, &fromPitch) != 0) return false;
  const bool ok = SDL_LockTexture(stretched.texture, &into, &to, &toPitch) == 0;
  if (ok) {
    for (int y = 0; y < out.h; ++y) {
      const Uint32 colour = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from) +
                                                             static_cast<ptrdiff_t>(y) * fromPitch);
      auto* row =
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(to) + static_cast<ptrdiff_t>(y) * toPitch);
      std::fill(row, row + out.w, colour);
    }
    SDL_UnlockTexture(stretched.texture);
  }
  SDL_UnlockTexture(e.texture);
  if (!ok) return false;
  return putStretched(e.texture, into, dst);
}

bool Painter::Impl::alikeAlong(const Entry& e, int axis, const SDL_Rect& block) {
  Entry::Alike& known = e.alike;
  if (known.axis == axis && SDL_RectEquals(&known.block, &block)) return known.yes;
  bool yes = false;
  void* pixels = nullptr;
  int pitch = 0;
  const SDL_Rect all{0, 0, e.w, e.h};
  SDL_Rect inside{};
  // (A streaming texture of the software renderer holds the raster; any other texture
  // cannot be read back, and is taken as not alike.)
  if (software && e.texture && SDL_IntersectRect(&block, &all, &inside) &&
      SDL_RectEquals(&inside, &block) && SDL_LockTexture(e.texture, &all, &pixels, &pitch) == 0) {
    const auto at = [&](int x, int y) {
      return static_cast<const Uint32*>(pixels)[static_cast<size_t>(y) * (pitch / 4) + x];
    };
    yes = true;
    for (int j = block.y; yes && j < block.y + block.h; ++j)
      for (int i = block.x; yes && i < block.x + block.w; ++i)
        yes = axis == 0 ? at(i, j) == at(block.x, j) : at(i, j) == at(i, block.y);
    SDL_UnlockTexture(e.texture);
  }
  known = {axis, block, yes};
  return yes;
}

bool Painter::Impl::stretchesEvenly(const DrawItem& item, const Entry& e, const Slices& s) {
  if (!s.stretched()) return true;
  if (s.x.stretched == s.y.stretched || std::fmod(item.angle, 360.0f) != 0) return false;
  // An axis that is not stretched is one span of all the raster's lines (see sliceAxis).
  const int axis = s.x.stretched ? 0 : 1;
  const SliceAxis& along = axis == 0 ? s.x : s.y;
  for (int i = 0; i < along.count; ++i) {
    const SliceAxis::Span& span = along.spans[i];
    if (span.texels == span.len) continue;
    const SDL_Rect block = axis == 0 ? SDL_Rect{span.from, 0, span.texels, e.h}
                                     : SDL_Rect{0, span.from, e.w, span.texels};
    if (!alikeAlong(e, axis, block)) return false;
  }
  return true;
}

bool Painter::Impl::slicedChange(const DrawItem& a, const DrawItem& b, const SDL_Rect& clip,
                                 PixelRect& out) {
  if (a.kind != DrawItem::Kind::Sprite || a.sprite != b.sprite || !(a.border == b.border) ||
      !(a.color == b.color) || a.ui != b.ui || (a.size.x < 0) != (b.size.x < 0) ||
      (a.size.y < 0) != (b.size.y < 0) || std::fmod(a.angle, 360.0f) != 0 ||
      std::fmod(b.angle, 360.0f) != 0 || !drawable(a) || !drawable(b) || offView(a) || offView(b))
    return false;
  const SpriteKey key = rasterKey(a);
  if (!(key == rasterKey(b))) return false;
  const Entry* e = touch(key);
  if (!e || !sliced(a, *e)) return false;
  const Slices sa = slicesOf(a, *e), sb = slicesOf(b, *e);
  if (!stretchesEvenly(a, *e, sa) || !stretchesEvenly(b, *e, sb)) return false;
  const bool alongX = sa.y == sb.y;
  if (!alongX && !(sa.x == sb.x)) return false;
  int lo = 0, hi = 0;
  if (alongX)
    differsOn(sa.x, sb.x, a.size.x < 0, lo, hi);
  else
    differsOn(sa.y, sb.y, a.size.y < 0, lo, hi);
  out = {};
  if (lo == hi) return true;
  // Across the axis, as far as either frame reaches; along it, the pixels that differ and
  // one more on each side for the truncation of the pieces' places.
  const PixelRect reach = unite(boundsOf(a, clip), boundsOf(b, clip));
  PixelRect r = alongX ? PixelRect{lo - 1, reach.y, hi - lo + 2, reach.h}
                       : PixelRect{reach.x, lo - 1, reach.w, hi - lo + 2};
  out = intersect(r, {clip.x, clip.y, clip.w, clip.h});
  return true;
}

}  // namespace gt
