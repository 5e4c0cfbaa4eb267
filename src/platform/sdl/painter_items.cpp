// Drawing one item into the output: sprites, quads and texts placed, culled and copied.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "platform/sdl/blend.h"
#include "platform/sdl/painter_impl.h"
#include "platform/sdl/stretch.h"

namespace gt {

using namespace paint;

void paint::clipAxis(float at, float len, float lo, float hi, int texels, bool flipped, int& srcAt,
                     int& srcLen, float& outAt, float& outLen) {
  float u0 = (std::max(at, lo) - at) / len, u1 = (std::min(at + len, hi) - at) / len;
  if (flipped) std::tie(u0, u1) = std::pair(1 - u1, 1 - u0);
  srcAt = std::clamp(static_cast<int>(std::floor(u0 * texels)), 0, texels - 1);
  srcLen = std::clamp(static_cast<int>(std::ceil(u1 * texels)) - srcAt, 1, texels - srcAt);
  float v0 = static_cast<float>(srcAt) / texels, v1 = static_cast<float>(srcAt + srcLen) / texels;
  if (flipped) std::tie(v0, v1) = std::pair(1 - v1, 1 - v0);
  outAt = at + v0 * len;
  outLen = (v1 - v0) * len;
}

void Painter::Impl::drawItem(const DrawItem& item) {
  if (!drawable(item)) return;
  if (item.kind == DrawItem::Kind::Text)
    drawText(item);
  else
    drawSprite(item);
}

void Painter::Impl::tint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
  SDL_SetTextureAlphaMod(t, channel(c.a));
}

Painter::Impl::Tint Painter::Impl::tintOf(SDL_Texture* t) {
  Tint c{255, 255, 255, 255};
  SDL_GetTextureColorMod(t, &c[0], &c[1], &c[2]);
  SDL_GetTextureAlphaMod(t, &c[3]);
  return c;
}

void Painter::Impl::setTint(SDL_Texture* t, const Tint& c) {
  SDL_SetTextureColorMod(t, c[0], c[1], c[2]);
  SDL_SetTextureAlphaMod(t, c[3]);
}

bool Painter::Impl::tinted(SDL_Texture* t) {
  const Tint c = tintOf(t);
  return (c[0] & c[1] & c[2] & c[3]) != 255;
}

void Painter::Impl::drawSprite(const DrawItem& item) {
  const float aw = std::fabs(item.size.x), ah = std::fabs(item.size.y);
  if (aw * pxScale < 0.5f || ah * pxScale < 0.5f) return;
  SDL_Texture* t = white;
  bool solid = true;
  SDL_Point size{1, 1};  // of the raster in its texture
  bool snap = false;
  float reach = -1;
  if (item.kind == DrawItem::Kind::Sprite) {
    if (!item.sprite || offView(item)) return;  // nothing rasterised for what is not seen
    if (drawnFromMaster(item)) return;
    const Entry& e = sprite(rasterKey(item));
    if (e.uniform) {
      DrawItem q = item;
      q.kind = DrawItem::Kind::Quad;
      q.sprite = nullptr;
      q.color = item.color * e.fill;
      drawSprite(q);
      return;
    }
    if (sliced(item, e)) {
      drawSliced(item, e);
      return;
    }
    t = e.texture;
    solid = e.opaque;
    size = {e.w, e.h};
    snap = item.sprite->svg;
    if (snap) reach = e.ink.reach;
  }
  if (!t) return;
  if (item.kind == DrawItem::Kind::Quad && std::fmod(item.angle, 360.0f) == 0) {
    fillQuad(item, aw, ah);
    return;
  }
  tint(t, item.color);
  SDL_SetTextureBlendMode(t, solid && item.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_FRect dst{item.center.x - aw / 2, item.center.y - ah / 2, aw, ah};
  int flip =
      (item.size.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (item.size.y < 0 ? SDL_FLIP_VERTICAL : 0);
  copy(t, size, dst, item.angle, nullptr, flip, snap, reach);
}

// A large sprite at a size it has no raster of, whose master is kept (a pulse, whose sizes
// come one after another and go: the menu's logo), upright, unflipped and untinted: its
// scaling is blended from the master straight onto the screen, a row at a time, where a
// raster of that size would be copied (snapped to whole pixels), and no raster is made.
// The same pixels (see stretchPartOver), without a picture of the logo's size written and
// read back at every step. nullptr: not such a sprite, or not here (the raster is then
// made). Else its master, the size it is scaled to (`key`) and where that lands (`at`).
Painter::Impl::Master* Painter::Impl::masterPlace(const DrawItem& item, SpriteKey& key,
                                                  SDL_Rect& at) {
  SpriteRef s = item.sprite;
  if (!software || !s || !s->svg || !item.border.none() || std::fmod(item.angle, 360.0f) != 0 ||
      item.size.x < 0 || item.size.y < 0 ||
      (channel(item.color.r) & channel(item.color.g) & channel(item.color.b) &
       channel(item.color.a)) != 255)
    return nullptr;
  key = rasterKey(item);
  if (std::max(key.w, key.h) <= kLadderFrom || findSprite(key)) return nullptr;
  OwnSize& own = ownOf(s);
  if (own.plain) return nullptr;
  int mw = 0, mh = 0;
  Master* m = keptMaster(s, own, key.w, key.h, mw, mh);
  if (!m || !m->surface || (mw == key.w && mh == key.h) || !directPixels()) return nullptr;
  const float aw = item.size.x * pxScale, ah = item.size.y * pxScale;
  const SDL_FRect d = snapped(
      {offX + item.center.x * pxScale - aw / 2, offY + item.center.y * pxScale - ah / 2, aw, ah},
      {key.w, key.h});
  const float limit = 2 * std::max(view.w, view.h);
  if (d.w > limit || d.h > limit) return nullptr;
  at = {static_cast<int>(d.x), static_cast<int>(d.y), key.w, key.h};
  return m;
}

bool Painter::Impl::drawnFromMaster(const DrawItem& item) {
  SpriteKey key;
  SDL_Rect at{};
  Master* m = masterPlace(item, key, at);
  if (!m) return false;
  SDL_Surface* out = directPixels();
  // Where a copy of the raster would land, as the renderer's clip and the screen cut it.
  SDL_Rect area{};
  m->lastUsed = frame;
  if (!directArea(out, at, area)) return true;
  SDL_RenderFlush(renderer);  // what was queued is drawn first
  const SDL_Rect part{area.x - at.x, area.y - at.y, area.w, area.h};
  if (!stretchPartOver(m->surface, key.w, key.h, part, pixelAt(out, area.x, area.y), out->pitch,
                       StretchKernel::Widest, &m->inks))
    return false;
  ++fromMaster;
  return true;
}

// Whether hiddenBy() may find a cover: a sprite large enough to be drawn from a master.
// (Asked of every item a repair draws, the board's gems among them.)
bool Painter::Impl::mayHide(const DrawItem& item) const {
  return item.kind == DrawItem::Kind::Sprite && item.sprite && item.sprite->svg &&
         std::max(std::fabs(item.size.x), std::fabs(item.size.y)) * pxScale >= kLadderFrom / 2;
}

// The output pixels an item will cover with opaque pixels of its own, whatever was under
// them (empty: none known). Only a sprite drawn from its master is asked: a pulsing logo's
// plate is most of what each of its steps repairs.
PixelRect Painter::Impl::hiddenBy(const DrawItem& item) {
  if (!mayHide(item) || !drawable(item) || !blendOverAvailable()) return {};
  SpriteKey key;
  SDL_Rect at{};
  const Master* m = masterPlace(item, key, at);
  if (!m || m->core.empty()) return {};
  const PixelRect in = opaqueScaled(m->core, m->surface->w, m->surface->h, key.w, key.h);
  return in.empty() ? PixelRect{} : PixelRect{at.x + in.x, at.y + in.y, in.w, in.h};
}

// An upright quad is a filled rectangle: SDL's software renderer copies a stretched
// one-texel picture cut by a clip as nothing at all, so a veil repaired in part (under
// a pulsing logo) went missing there and the screen showed lighter.
void Painter::Impl::fillQuad(const DrawItem& item, float aw, float ah) {
  const SDL_FRect d{offX + (item.center.x - aw / 2) * pxScale,
                    offY + (item.center.y - ah / 2) * pxScale, aw * pxScale, ah * pxScale};
  const float x0 = view.x, y0 = view.y, x1 = view.x + view.w, y1 = view.y + view.h;
  if (d.x > x1 || d.y > y1 || d.x + d.w < x0 || d.y + d.h < y0) return;
  const SDL_FRect cut{std::max(d.x, x0), std::max(d.y, y0),
                      std::min(d.x + d.w, x1) - std::max(d.x, x0),
                      std::min(d.y + d.h, y1) - std::max(d.y, y0)};
  const Color& c = item.color;
  SDL_SetRenderDrawBlendMode(renderer, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
  SDL_RenderFillRectF(renderer, &cut);
}

// Copies the raster in the top-left `size` texels of a texture into `dst` (logical
// pixels), turned about `pivot` (logical pixels from the destination's corner; the
// centre when null). Whatever lies off the screen
// is culled, and a destination far larger than the screen is cut to the visible part
// first: the software renderer cannot stretch to tens of thousands of pixels.
//
// With `snap` (an SVG raster, made at the drawn size in steps) the picture is copied
// texel for texel on whole pixels, centred where asked: never stretched, so a copy cut
// by a clip gives the same pixels as a whole one, and a wobble of less than a pixel
// draws the same picture. `reach`: of the raster's ink about its centre (see turnedCopy).
void Painter::Impl::copy(SDL_Texture* t, SDL_Point size, SDL_FRect dst, float angle,
                         const SDL_FPoint* pivot, int flip, bool snap, float reach) {
  SDL_FRect d{offX + dst.x * pxScale, offY + dst.y * pxScale, dst.w * pxScale, dst.h * pxScale};
  if (snap) d = snapped(d, size);
  const SDL_Rect all{0, 0, size.x, size.y};
  SDL_FPoint pv{pivot ? pivot->x * pxScale : d.w / 2, pivot ? pivot->y * pxScale : d.h / 2};
  const float x0 = view.x, y0 = view.y, x1 = view.x + view.w, y1 = view.y + view.h;
  const float limit = 2 * std::max(view.w, view.h);
  const auto how = static_cast<SDL_RendererFlip>(flip);
  if (std::fmod(angle, 360.0f) != 0) {
    const float cx = d.x + pv.x, cy = d.y + pv.y, r = std::hypot(d.w, d.h);
    if (cx + r < x0 || cx - r > x1 || cy + r < y0 || cy - r > y1) return;
    if (d.w > limit || d.h > limit) {
      once("a turned picture of " + std::to_string(static_cast<int>(dst.w)) + "x" +
           std::to_string(static_cast<int>(dst.h)) + " pixels is too large to draw; skipped");
      return;
    }
    if (!turnedCopy(t, all, d, -angle, pv, flip, false, pivot ? -1 : reach))
      SDL_RenderCopyExF(renderer, t, &all, &d, -angle, &pv, how);
    return;
  }
  if (d.x > x1 || d.y > y1 || d.x + d.w < x0 || d.y + d.h < y0) return;
  if (d.w <= limit && d.h <= limit) {
    const bool stretch = static_cast<int>(d.w) != size.x || static_cast<int>(d.h) != size.y;
    if (!stretch && tintedCopy(t, size, d, flip)) return;
    if (!stretch && how == SDL_FLIP_NONE && blitDirect(t, all, d)) return;
    if (!stretch || how != SDL_FLIP_NONE || !stretchCopy(t, size, d))
      SDL_RenderCopyExF(renderer, t, &all, &d, 0, nullptr, how);
    return;
  }
  const int tw = size.x, th = size.y;
  SDL_Rect src = all;
  SDL_FRect cut = d;
  clipAxis(d.x, d.w, x0, x1, tw, flip & SDL_FLIP_HORIZONTAL, src.x, src.w, cut.x, cut.w);
  clipAxis(d.y, d.h, y0, y1, th, flip & SDL_FLIP_VERTICAL, src.y, src.h, cut.y, cut.h);
  SDL_RenderCopyExF(renderer, t, &src, &cut, 0, nullptr, how);
}

// SDL's software renderer blends a tinted copy through its slow generic blitter, several
// times the cost of a plain blend. A tint that comes back (the hint's pulse steps, a
// tinted text under repairs) is cheaper made once into a tinted raster. A small picture
// (a dot of dust, whose tint changes with every step) is left to SDL, and so is one too
// large to keep. (The choice hangs on the item alone: a frame drawn in part must equal
// the same frame drawn whole, and the two blends round differently.)
bool Painter::Impl::tintedCopy(SDL_Texture* t, SDL_Point size, const SDL_FRect& d, int flip) {
  constexpr int kSmallest = 16 * 16;  // texels
  if (!software || size.x * size.y < kSmallest || !tinted(t)) return false;
  const SDL_Rect all{0, 0, size.x, size.y};
  return turnedCopy(t, all, d, 0, {d.w / 2, d.h / 2}, flip, true);
}

// Where a text's raster goes (logical pixels) and the point it turns about; no entry when
// it draws nothing. `shown`: the item is of the frame drawn before (see textFor).
paint::TextPick Painter::Impl::placeText(const DrawItem& item, SDL_FRect& dst, SDL_FPoint& pivot,
                                         bool shown) {
  const float want = item.fontPx * pxScale;
  if (item.text.empty() || !(want >= 1) || surelyOffView(item)) return {};
  const TextPick pick = textFor(item, textPx(want), shown);
  const Entry& e = *pick.entry;
  if (!e.texture) return {};
  const float k = item.fontPx / static_cast<float>(pick.px);  // logical pixels per texel
  const float w = e.w * k, h = e.h * k, pad = e.pad * k;
  const float gw = w - 2 * pad, gh = h - 3 * pad;  // the glyphs without outline and shadow
  const Vec2 share = anchorShare(item.anchor);
  const float x0 = item.center.x - gw * share.x, y0 = item.center.y - gh * share.y;
  dst = {x0 - pad, y0 - pad, w, h};
  pivot = {item.center.x - dst.x, item.center.y - dst.y};
  return pick;
}

void Painter::Impl::drawText(const DrawItem& item) {
  SDL_FRect dst;
  SDL_FPoint pivot;
  const Entry* e = placeText(item, dst, pivot).entry;
  if (!e) return;
  tint(e->texture, item.color);
  copy(e->texture, {e->w, e->h}, dst, item.angle, &pivot, SDL_FLIP_NONE);
}

// Whether a text lies wholly outside the screen by a measure taken without its raster
// (every glyph as wide as one and a half times the size), so that a text parked off
// the screen is never rasterised, nor its raster kept (false when unsure).
bool Painter::Impl::surelyOffView(const DrawItem& item) const {
  const TextLines shape = textLines(item.text);
  const float want = item.fontPx * pxScale;
  const float w = (static_cast<float>(shape.longest) * 1.5f + 4) * want;
  const float h = (static_cast<float>(shape.lines) * 1.5f + 4) * want;
  const float r = std::hypot(w, h) + 4;
  const float cx = offX + item.center.x * pxScale, cy = offY + item.center.y * pxScale;
  return cx + r < view.x || cy + r < view.y || cx - r > view.x + view.w || cy - r > view.y + view.h;
}

// Whether an item lies wholly outside the screen, turned any way (false when unsure).
bool Painter::Impl::offView(const DrawItem& item) {
  float r = 0;
  const float cx = offX + item.center.x * pxScale, cy = offY + item.center.y * pxScale;
  if (item.kind != DrawItem::Kind::Text && std::fmod(item.angle, 360.0f) == 0) {
    // Upright: its box, not its turning circle. A panel parked just past an edge (the
    // pause panel above the screen, the time-up ribbon below it) has a circle that
    // reaches into the screen, and would keep its raster for nothing.
    const float rx = std::fabs(item.size.x) * pxScale / 2 + 4;
    const float ry = std::fabs(item.size.y) * pxScale / 2 + 4;
    return cx + rx < view.x || cy + ry < view.y || cx - rx > view.x + view.w ||
           cy - ry > view.y + view.h;
  }
  if (item.kind == DrawItem::Kind::Text) {
    const float want = item.fontPx * pxScale;
    if (!(want >= 1) || surelyOffView(item)) return true;
    // Looked up without keeping it: a text's raster stays for being drawn, not for
    // being found off the screen.
    const TextPick pick = findText(item, textPx(want), false);
    if (!pick.entry) return false;
    const Entry* e = pick.entry;
    r = std::hypot(static_cast<float>(e->w), static_cast<float>(e->h)) * want / pick.px;
  } else {
    r = std::hypot(item.size.x, item.size.y) * pxScale / 2;
  }
  r += 4;
  return cx + r < view.x || cy + r < view.y || cx - r > view.x + view.w || cy - r > view.y + view.h;
}

void Painter::Impl::clearTo(const Color& bg, const SDL_Rect* area) {
  SDL_RenderSetClipRect(renderer, area);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, channel(bg.r), channel(bg.g), channel(bg.b), 255);
  if (area)
    SDL_RenderFillRect(renderer, area);
  else
    SDL_RenderClear(renderer);
}

}  // namespace gt
