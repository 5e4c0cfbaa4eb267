// Texture memory: rasters written into textures, and textures let go kept a moment for the next.
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/sdl/painter_impl.h"
#include "platform/sdl/stretch.h"

namespace gt {

using namespace paint;

namespace {

// A spare is taken for a raster only when it is at most this much larger (in area): a
// pulse's next size is a step away from the size just let go, and a spare much larger
// than its raster would hold memory the budget does not see.
constexpr int64_t kSpareSlackPercent = 200;
// Frames a spare waits for a raster before it goes: a pulse lets go of a size and asks
// for the next within a few steps.
constexpr uint64_t kSpareFrames = 30;
// Large rasters get textures a little larger than themselves, rounded up to this many
// texels on each side, so that a growing pulse's next size fits the texture of the size
// let go before it. (What the budget counts is the texture.)
constexpr int kLargeRound = 32;
constexpr int64_t kLargeFrom = 96 * 96;  // texels in a raster rounded so
constexpr size_t kRoomsAtMost = 256;     // sprites and texts whose largest texture is known

int roomFor(int v, int64_t area) {
  return area > kLargeFrom ? (v + kLargeRound - 1) / kLargeRound * kLargeRound : v;
}

bool opaquePixels(SDL_Surface* s) {
  const Uint32 mask = s->format->Amask;
  if (!mask) return true;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & mask) != mask) return false;
  }
  return true;
}

// The ink of an ARGB8888 surface (see Entry::ink).
Ink surfaceInk(SDL_Surface* s) {
  return inkOf(static_cast<const uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h);
}

}  // namespace

// A texture of at least w by h whose top-left w by h will hold a raster of `who` (a
// sprite, a text; 0: no one in particular): a spare that fits, else a new one. A new one
// is as large as the largest made for `who` (when not much larger), so that every size
// of a pulse fits the texture of any other. Rasters are ARGB8888 (what the software
// renderer blends from) and streaming, so that they can be written in place.
SDL_Texture* Painter::Impl::rasterTexture(int w, int h, uint64_t who, size_t& bytesHeld) {
  const int64_t want = static_cast<int64_t>(w) * h;
  auto best = spares.end();
  for (auto it = spares.begin(); it != spares.end(); ++it) {
    const int64_t area = static_cast<int64_t>(it->w) * it->h;
    // A small raster (a star, a dot: the pictures that are turned and flipped) takes only
    // a texture of its own size. SDL's software renderer turns or flips a copy of part of
    // a texture through a temporary picture, but a whole texture straight.
    const bool fits = want > kLargeFrom
                          ? it->w >= w && it->h >= h && area * 100 <= want * kSpareSlackPercent
                          : it->w == w && it->h == h;
    if (!fits) continue;
    if (best == spares.end() || area < static_cast<int64_t>(best->w) * best->h) best = it;
  }
  if (best != spares.end()) {
    SDL_Texture* t = best->texture;
    bytesHeld = static_cast<size_t>(best->w) * best->h * 4;
    spareBytes -= bytesHeld;
    spares.erase(best);
    ++recycled;
    // As a new one: its last raster may have been copied untinted without blending.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return t;
  }
  int tw = std::min(roomFor(w, want), kMaxTextureSide);
  int th = std::min(roomFor(h, want), kMaxTextureSide);
  // (A small raster takes only a spare of its own size: it needs no room. The record is
  // only a guide, so it simply starts again when many texts have passed through it.)
  if (who && want > kLargeFrom) {
    if (rooms.size() >= kRoomsAtMost) rooms.clear();
    SDL_Point& room = rooms[who];
    if (static_cast<int64_t>(room.x) * room.y * 100 <= want * kSpareSlackPercent) {
      tw = std::max(tw, room.x);
      th = std::max(th, room.y);
    }
    room = {std::max(room.x, tw), std::max(room.y, th)};
  }
  SDL_Texture* t =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  bytesHeld = static_cast<size_t>(tw) * th * 4;
  return t;
}

// The entry's raster from a picture made for it (taken, and freed).
void Painter::Impl::fill(Entry& e, SDL_Surface* s, uint64_t who, bool ink) {
  if (!s) return;
  SDL_Surface* argb = s;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888)
    argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb) {
    copyInto(e, argb, who, ink);
    if (e.texture && !s->format->Amask) e.opaque = true;
  }
  if (argb && argb != s) SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
}

// The entry's raster: the pixels of `argb` (ARGB8888, kept by the caller) copied into the
// top-left of a texture.
void Painter::Impl::copyInto(Entry& e, SDL_Surface* argb, uint64_t who, bool ink) {
  if (SDL_MUSTLOCK(argb)) return;
  size_t held = 0;
  SDL_Texture* t = rasterTexture(argb->w, argb->h, who, held);
  if (!t) return;
  const SDL_Rect area{0, 0, argb->w, argb->h};
  if (SDL_UpdateTexture(t, &area, argb->pixels, argb->pitch) != 0) {
    SDL_DestroyTexture(t);
    return;
  }
  e.texture = t;
  e.w = argb->w;
  e.h = argb->h;
  e.bytes = held;
  e.opaque = opaquePixels(argb);
  if (ink) e.ink = surfaceInk(argb);
}

// The entry's raster scaled from `from` (ARGB8888, kept by the caller) to w by h straight
// into the texture: no picture between, so a pulse's new size costs the scaling only.
void Painter::Impl::fillScaled(Entry& e, SDL_Surface* from, int w, int h, uint64_t who) {
  if (from->w == w && from->h == h) {
    copyInto(e, from, who, true);  // its own size: a copy (a scaling to it is not sure to be one)
    return;
  }
  size_t held = 0;
  SDL_Texture* t = rasterTexture(w, h, who, held);
  if (!t) return;
  const SDL_Rect area{0, 0, w, h};
  void* pixels = nullptr;
  int pitch = 0;
  bool ok = false;
  if (SDL_LockTexture(t, &area, &pixels, &pitch) == 0) {
    if (SDL_Surface* into =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888)) {
      ok = stretchLinear(from, into);
      // (Its ink is not measured: a large raster scaled anew at each step of a pulse fills
      // most of its box, and a look at every row of it costs a tenth of the scaling.)
      if (ok) e.opaque = opaquePixels(into);
      SDL_FreeSurface(into);
    }
    SDL_UnlockTexture(t);
  }
  if (!ok) {
    SDL_DestroyTexture(t);
    return;
  }
  ++scaled;
  e.texture = t;
  e.w = w;
  e.h = h;
  e.bytes = held;
}

// Lets go of an entry's texture: a raster's is kept a moment as a spare for the next
// raster of about its size (evict() keeps the spares within the budget); any other is
// destroyed.
void Painter::Impl::drop(Entry& e) {
  bytes -= e.bytes;
  SDL_Texture* t = e.texture;
  e.texture = nullptr;
  if (!t) return;
  dropTurned(t);  // its turned rasters would show the next raster written into it
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  const size_t size = e.bytes;
  if (SDL_QueryTexture(t, &format, &access, &w, &h) == 0 && access == SDL_TEXTUREACCESS_STREAMING) {
    spares.push_back({t, w, h, frame});
    spareBytes += size;
    return;
  }
  SDL_DestroyTexture(t);
}

// A stretched upright copy on the software renderer: the raster is scaled into a kept
// texture, which is then copied texel for texel with the raster's blending and tint. SDL
// would scale into a picture made and freed for every copy (and, cut by a clip, place
// the texels by the clip). The pixels are those of SDL's own copy uncut: the destination
// in whole pixels as SDL truncates it, scaled bilinearly the same way. False when it was
// not done (SDL's copy then goes ahead).
// The scratch texture stretched copies are made in, with room for `out` (and the whole
// raster of `size`); false when it cannot be had.
bool Painter::Impl::stretchRoom(const SDL_Rect& out, SDL_Point size) {
  if (stretched.w < out.w || stretched.h < out.h) {
    if (stretched.texture) SDL_DestroyTexture(stretched.texture);
    // Room for the whole raster scaled down (a pulsing title grows a pixel a frame) or,
    // scaled up, for a few more rounds of growth, so that a growing copy does not make a
    // texture at each size.
    const int64_t area = static_cast<int64_t>(out.w) * out.h;
    auto side = [&](int o, int raster, int had) {
      return std::min(std::max({roomFor(o, area), raster, had}), kMaxTextureSide);
    };
    const int w = side(out.w, size.x, stretched.w), h = side(out.h, size.y, stretched.h);
    ++stretchTextures;
    stretched = {
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h), w,
        h, frame};
    if (!stretched.texture) {
      stretched = {};
      return false;
    }
  }
  stretched.since = frame;
  return true;
}

bool Painter::Impl::stretchCopy(SDL_Texture* t, SDL_Point size, const SDL_FRect& d) {
  const SDL_Rect out{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w),
                     static_cast<int>(d.h)};
  if (!software || out.w <= 0 || out.h <= 0 || out.w > kMaxTextureSide || out.h > kMaxTextureSide)
    return false;
  if (stretchedOver(t, size, out)) return true;
  if (!stretchRoom(out, size)) return false;
  const SDL_Rect from{0, 0, size.x, size.y}, into{0, 0, out.w, out.h};
  void *src = nullptr, *dst = nullptr;
  int srcPitch = 0, dstPitch = 0;
  // (Locking a texture that a queued copy reads sends the queue first.)
  if (SDL_LockTexture(t, &from, &src, &srcPitch) != 0) return false;
  bool ok = false;
  if (SDL_LockTexture(stretched.texture, &into, &dst, &dstPitch) == 0) {
    SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(src, size.x, size.y, 32, srcPitch,
                                                        SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* b = SDL_CreateRGBSurfaceWithFormatFrom(dst, out.w, out.h, 32, dstPitch,
                                                        SDL_PIXELFORMAT_ARGB8888);
    ok = a && b && stretchLinear(a, b);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    SDL_UnlockTexture(stretched.texture);
  }
  SDL_UnlockTexture(t);
  if (!ok) return false;
  return putStretched(t, into, toF(out));
}

// A stretched copy that would be blended straight into the output's pixels (untinted, with
// blending) is scaled there a row at a time, not into the scratch texture first: the same
// pixels (see stretchPartOver), a pulsing title's picture neither written nor read back.
bool Painter::Impl::stretchedOver(SDL_Texture* t, SDL_Point size, const SDL_Rect& out) {
  SDL_Surface* screen = directPixels();
  int tw = 0, th = 0;
  if (!screen || !plainBlended(t, tw, th)) return false;
  SDL_Rect area{};
  if (!directArea(screen, out, area)) return true;
  SDL_RenderFlush(renderer);  // what was queued is drawn first
  const SDL_Rect from{0, 0, size.x, size.y};
  void* src = nullptr;
  int srcPitch = 0;
  if (SDL_LockTexture(t, &from, &src, &srcPitch) != 0) return false;
  SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(src, size.x, size.y, 32, srcPitch,
                                                      SDL_PIXELFORMAT_ARGB8888);
  const SDL_Rect part{area.x - out.x, area.y - out.y, area.w, area.h};
  const bool ok =
      a && stretchPartOver(a, out.w, out.h, part, pixelAt(screen, area.x, area.y), screen->pitch);
  SDL_FreeSurface(a);
  SDL_UnlockTexture(t);
  if (ok) ++blendedDirect;
  return ok;
}

// The scratch texture's picture at `into` put at `dst`, tinted and blended as `like`, the
// texture it was made from, would be.
bool Painter::Impl::putStretched(SDL_Texture* like, const SDL_Rect& into, const SDL_FRect& dst) {
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(like, &blend);
  setTint(stretched.texture, tintOf(like));
  SDL_SetTextureBlendMode(stretched.texture, blend);
  return put(stretched.texture, into, dst);
}

void Painter::Impl::dropStretched() {
  if (stretched.texture) SDL_DestroyTexture(stretched.texture);
  stretched = {};
}

// Every spare, the stretched copies' texture and the turned rasters: what is kept only to
// save making it.
void Painter::Impl::dropKept() {
  dropSpares(UINT64_MAX);
  dropStretched();
  dropTurned(nullptr);
}

// Destroys the spares let go before frame `olderThan` (every one: UINT64_MAX).
void Painter::Impl::dropSpares(uint64_t olderThan) {
  for (auto it = spares.begin(); it != spares.end();) {
    if (it->since < olderThan) {
      spareBytes -= static_cast<size_t>(it->w) * it->h * 4;
      SDL_DestroyTexture(it->texture);
      it = spares.erase(it);
    } else {
      ++it;
    }
  }
}

// Destroys the oldest spares while the rasters and the spares together hold more than `cap`.
void Painter::Impl::trimSpares(size_t cap) {
  while (!spares.empty() && bytes + spareBytes > cap) {
    auto oldest =
        std::min_element(spares.begin(), spares.end(),
                         [](const Spare& a, const Spare& b) { return a.since < b.since; });
    spareBytes -= static_cast<size_t>(oldest->w) * oldest->h * 4;
    SDL_DestroyTexture(oldest->texture);
    spares.erase(oldest);
  }
}

void Painter::Impl::ageSpares() {
  const size_t before = spareBytes;
  if (frame > kSpareFrames) dropSpares(frame - kSpareFrames);
  // Spares of large rasters gone (a countdown's digits): their memory back to the system.
  if (before - spareBytes > (256u << 10)) giveBack();
  if (stretched.texture && stretched.since + kSpareFrames < frame) dropStretched();
  ageTurned();
}

}  // namespace gt
