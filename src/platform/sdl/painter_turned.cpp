// Turned copies on the software renderer: turned rasters made once, tinted, and kept a few frames.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/sdl/painter_impl.h"
#include "platform/sdl/stretch.h"

namespace gt {

using namespace paint;

namespace {

// Frames a turned raster waits unused before it goes: a sparkle lives a few frames, but
// the turns of the sparkles set at random on a board at rest come back on their grid
// (below) within a few seconds, thirty frames of it; the hint's pulse brings the tints of
// its upright tinted rasters back every ten frames.
constexpr uint64_t kKeptFrames = 30;
constexpr size_t kTurnedAtMost = 64;  // turned rasters kept at once
// A small raster is turned by whole degrees: its corners land within a third of a pixel
// of the exact turn's (a fifth of a pixel for a sparkle), and the turns of the sparkles
// set at random come back, so that their turned rasters are made once and kept.
constexpr int kSnapSideAtMost = 48;
constexpr double kSnapDegrees = 1;
constexpr size_t kTurnedLargest = 256 * 256 * 4;  // larger ones are made for the copy only

}  // namespace

// A turned copy on the software renderer, from a turned raster: the `src` texels of `t`
// at the destination's whole-pixel size (as SDL truncates it), turned by `angle` (SDL's:
// degrees clockwise) about `pivot` (output pixels from the destination's corner), flipped
// and tinted as `t` is set to draw, then copied upright texel for texel with plain
// blending, where SDL's own turned copy would land. A raster asked for again (the same
// source, size, turn and tint) is copied from the kept one: SDL would turn it anew at every
// copy. False when it was not done (SDL's copy then goes ahead).
bool Painter::Impl::turnedCopy(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& d,
                               double angle, SDL_FPoint pivot, int flip, bool keptOnly,
                               float reach) {
  if (!software) return false;
  const int w = static_cast<int>(d.w), h = static_cast<int>(d.h);
  if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) return false;
  if (w <= kSnapSideAtMost && h <= kSnapSideAtMost)
    angle = std::round(angle / kSnapDegrees) * kSnapDegrees;
  TurnKey key{t, src, w, h, angle, pivot.x, pivot.y, flip, 0};
  const Tint tint = tintOf(t);
  std::memcpy(&key.tint, tint.data(), sizeof key.tint);
  Turn turn = turnOf(w, h, angle, {pivot.x, pivot.y});
  // A source turned at its own size keeps its ink within its reach of the pivot: a
  // sparkle's round glow in the corners' box of its square, turned, is the box of its circle.
  const bool cropped = reach >= 0 && turn.quarter < 0 && src.w == w && src.h == h;
  if (cropped) {
    cutToReach(turn, {pivot.x, pivot.y}, reach);
    if (turn.box.empty()) return true;  // nothing but clear pixels
    key.reach = reach;
  }
  if (turn.box.w <= 0 || turn.box.h <= 0 || turn.box.w > kMaxTextureSide ||
      turn.box.h > kMaxTextureSide)
    return false;
  const SDL_Rect out{static_cast<int>(d.x) + turn.box.x, static_cast<int>(d.y) + turn.box.y,
                     turn.box.w, turn.box.h};
  for (Turned& k : turned)
    if (k.key == key) {
      k.lastUsed = frame;
      ++turnedReused;
      const SDL_Rect held{0, 0, k.w, k.h};
      return put(k.texture, held, toF(out));
    }
  const size_t need = static_cast<size_t>(turn.box.w) * turn.box.h * 4;
  const bool keep = need <= kTurnedLargest;
  if (keptOnly && !keep) return false;
  SDL_Texture* into = nullptr;
  int tw = 0, th = 0;
  if (keep) {
    // As wide as the source's diagonal: every turn of it fits, so its next turned rasters
    // reuse the texture. (Quarter turns and tinted upright copies need its longer side.)
    const int side = turn.quarter >= 0 ? std::max(w, h)
                     : cropped         ? static_cast<int>(std::ceil(2 * reach)) + 5
                                       : static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
    into = turnedTexture(turn.box.w, turn.box.h, side, tw, th);
  } else {
    if (scratch.w < turn.box.w || scratch.h < turn.box.h) {
      if (scratch.texture) SDL_DestroyTexture(scratch.texture);
      const int sw = std::max(turn.box.w, scratch.w), sh = std::max(turn.box.h, scratch.h);
      scratch = {SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   sw, sh),
                 sw, sh, frame};
      if (!scratch.texture) scratch = {};
    }
    scratch.since = frame;
    into = scratch.texture;
  }
  if (!into) return false;
  if (!makeTurned(t, src, w, h, turn, pivot, flip, tint.data(), into)) {
    if (keep) SDL_DestroyTexture(into);
    return false;
  }
  const size_t bytes = static_cast<size_t>(tw) * th * 4;
  SDL_SetTextureBlendMode(into, SDL_BLENDMODE_BLEND);
  ++turnedMade;
  const SDL_Rect all{0, 0, turn.box.w, turn.box.h};
  const bool ok = put(into, all, toF(out));
  if (keep) {
    turned.push_back({key, into, turn.box.w, turn.box.h, tw, th, bytes, frame});
    turnedBytes += bytes;
    trimTurned();
  }
  return ok;
}

// Writes the turned raster into the top-left of `into`: the source texels read in place
// (scaled first to w by h when the copy stretches them, as SDL does before it turns).
bool Painter::Impl::makeTurned(SDL_Texture* t, const SDL_Rect& src, int w, int h, const Turn& turn,
                               SDL_FPoint pivot, int flip, const Uint8 tint[4], SDL_Texture* into) {
  void* pixels = nullptr;
  int pitch = 0;
  // (Locking a texture that a queued copy reads sends the queue first.)
  if (SDL_LockTexture(t, &src, &pixels, &pitch) != 0) return false;
  const Uint32* from = static_cast<const Uint32*>(pixels);
  int fromPitch = pitch / 4;
  bool ok = true;
  if (src.w != w || src.h != h) {
    turnSource.resize(static_cast<size_t>(w) * h);
    fromPitch = w;
    if (src.w == 1 && src.h == 1) {
      std::fill(turnSource.begin(), turnSource.end(), from[0]);
    } else {
      SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(pixels, src.w, src.h, 32, pitch,
                                                          SDL_PIXELFORMAT_ARGB8888);
      SDL_Surface* b = SDL_CreateRGBSurfaceWithFormatFrom(turnSource.data(), w, h, 32, w * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
      ok = a && b && stretchLinear(a, b);
      SDL_FreeSurface(a);
      SDL_FreeSurface(b);
    }
    from = turnSource.data();
  }
  if (ok) {
    const SDL_Rect area{0, 0, turn.box.w, turn.box.h};
    void* dst = nullptr;
    int dstPitch = 0;
    ok = SDL_LockTexture(into, &area, &dst, &dstPitch) == 0;
    if (ok) {
      turnRaster(from, fromPitch, w, h, turn, {pivot.x, pivot.y}, flip, tint,
                 static_cast<Uint32*>(dst), dstPitch / 4, turnTexels);
      SDL_UnlockTexture(into);
    }
  }
  SDL_UnlockTexture(t);
  return ok;
}

// Keeps the turned rasters within their count and a quarter of the budget, dropping the
// least recently used first (those the frame drew stay).
void Painter::Impl::trimTurned() {
  const size_t cap = limit() / 4;
  while (turned.size() > kTurnedAtMost || turnedBytes > cap) {
    auto oldest =
        std::min_element(turned.begin(), turned.end(),
                         [](const Turned& a, const Turned& b) { return a.lastUsed < b.lastUsed; });
    if (oldest == turned.end() || (oldest->lastUsed >= frame && turned.size() <= kTurnedAtMost))
      break;
    turnedBytes -= oldest->bytes;
    retireTurned(*oldest);
    turned.erase(oldest);
  }
}

// Drops the turned rasters made from `source` (every one: nullptr), whose pixels are
// about to change or go.
void Painter::Impl::dropTurned(SDL_Texture* source) {
  for (auto it = turned.begin(); it != turned.end();) {
    if (!source || it->key.source == source) {
      turnedBytes -= it->bytes;
      if (source)
        retireTurned(*it);
      else
        SDL_DestroyTexture(it->texture);
      it = turned.erase(it);
    } else {
      ++it;
    }
  }
  if (!source) {
    for (const Spare& s : turnedSpares) SDL_DestroyTexture(s.texture);
    turnedSpares.clear();
  }
  if (!source && scratch.texture) {
    SDL_DestroyTexture(scratch.texture);
    scratch = {};
  }
}

void Painter::Impl::retireTurned(const Turned& k) {
  constexpr size_t kSpareTurned = 8;
  if (turnedSpares.size() < kSpareTurned)
    turnedSpares.push_back({k.texture, k.tw, k.th, frame});
  else
    SDL_DestroyTexture(k.texture);
}

// A texture for a turned raster of w by h: a spare one it fits (at most twice its room),
// else a new `side` by `side` one (or w by h, if larger).
SDL_Texture* Painter::Impl::turnedTexture(int w, int h, int side, int& tw, int& th) {
  for (auto it = turnedSpares.begin(); it != turnedSpares.end(); ++it)
    if (it->w >= w && it->h >= h &&
        static_cast<size_t>(it->w) * it->h <= 2 * static_cast<size_t>(side) * side) {
      SDL_Texture* t = it->texture;
      tw = it->w;
      th = it->h;
      turnedSpares.erase(it);
      ++turnedRecycled;
      return t;
    }
  tw = std::max(side, w);
  th = std::max(side, h);
  return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
}

void Painter::Impl::ageTurned() {
  for (auto it = turned.begin(); it != turned.end();) {
    if (it->lastUsed + kKeptFrames < frame) {
      turnedBytes -= it->bytes;
      retireTurned(*it);
      it = turned.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(turnedSpares, [&](const Spare& s) {
    if (s.since + kKeptFrames >= frame) return false;
    SDL_DestroyTexture(s.texture);
    return true;
  });
  if (scratch.texture && scratch.since + kKeptFrames < frame) {
    SDL_DestroyTexture(scratch.texture);
    scratch = {};
  }
}

}  // namespace gt
