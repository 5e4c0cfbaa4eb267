// Turned copies on the software renderer: turned rasters made once, tinted, and kept a few frames.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/sdl/painter_impl.h"

namespace gt {

using namespace paint;

namespace {

// Frames a turned raster waits unused before it goes: a sparkle lives a few frames, and
// a repair that touches it again soon after copies it once more. A tinted upright one
// waits longer: the hint's pulse brings its tints back every twelve frames.
constexpr uint64_t kTurnedFrames = 8;
constexpr uint64_t kUprightFrames = 30;
constexpr size_t kTurnedAtMost = 64;              // turned rasters kept at once
constexpr size_t kTurnedLargest = 256 * 256 * 4;  // larger ones are made for the copy only

Turn turnOf(int w, int h, double angle, SDL_FPoint pivot) {
  Turn t;
  const double rad = angle * (3.14159265358979323846 / 180.0);
  const double s = std::sin(rad), c = std::cos(rad);
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (const double x : {0.5, w - 0.5})
    for (const double y : {0.5, h - 0.5}) {
      const double dx = x - pivot.x, dy = y - pivot.y;
      const double tx = c * dx - s * dy + pivot.x, ty = s * dx + c * dy + pivot.y;
      minX = std::min(minX, tx), maxX = std::max(maxX, tx);
      minY = std::min(minY, ty), maxY = std::max(maxY, ty);
    }
  t.box.x = static_cast<int>(std::floor(minX));
  t.box.y = static_cast<int>(std::floor(minY));
  t.box.w = static_cast<int>(std::ceil(maxX)) - t.box.x;
  t.box.h = static_cast<int>(std::ceil(maxY)) - t.box.y;
  t.cos = c;
  t.sin = s;
  const int q = static_cast<int>(angle / 90);
  if (q == angle / 90) {
    t.quarter = ((q % 4) + 4) % 4;
    t.box.w = t.quarter & 1 ? h : w;
    t.box.h = t.quarter & 1 ? w : h;
  }
  return t;
}

// Straight ARGB from premultiplied sums (alpha 0..255 times `scale`), tinted.
inline Uint32 unpremultiply(float a, float r, float g, float b, const float tint[4]) {
  if (a <= 0.5f / 255) return 0;
  const float k = 1.0f / a;
  const auto byte = [](float v) { return static_cast<Uint32>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  return byte(a * tint[3]) << 24 | byte(r * k * tint[0]) << 16 | byte(g * k * tint[1]) << 8 |
         byte(b * k * tint[2]);
}

// The raster of `from` (w by h, ARGB8888) turned as `turn` says about `pivot`, flipped
// first, tinted, into `out` (turn.box's size). Bilinear between texels weighted by their
// alpha, so that a transparent texel's colour does not darken the edge it blends into;
// past the raster's edge everything is transparent, so the rim fades over a pixel. A
// whole number of quarter turns moves texels only.
void turnRaster(const Uint32* from, int pitch, int w, int h, const Turn& turn, SDL_FPoint pivot,
                int flip, const Uint8 tint[4], Uint32* out, int outPitch) {
  const float k[4] = {tint[0] / 255.0f, tint[1] / 255.0f, tint[2] / 255.0f, tint[3] / 255.0f};
  const bool fx = flip & SDL_FLIP_HORIZONTAL, fy = flip & SDL_FLIP_VERTICAL;
  const auto texel = [&](int x, int y) { return from[y * pitch + x]; };
  if (turn.quarter >= 0) {
    for (int y = 0; y < turn.box.h; ++y)
      for (int x = 0; x < turn.box.w; ++x) {
        int sx = 0, sy = 0;
        switch (turn.quarter) {  // clockwise quarter turns, the picture flipped first
          case 0:
            sx = x, sy = y;
            break;
          case 1:
            sx = y, sy = h - 1 - x;
            break;
          case 2:
            sx = w - 1 - x, sy = h - 1 - y;
            break;
          default:
            sx = w - 1 - y, sy = x;
            break;
        }
        if (fx) sx = w - 1 - sx;
        if (fy) sy = h - 1 - sy;
        const Uint32 p = texel(sx, sy);
        const float a = static_cast<float>(p >> 24);
        out[y * outPitch + x] =
            unpremultiply(a, a * ((p >> 16) & 255), a * ((p >> 8) & 255), a * (p & 255), k);
      }
    return;
  }
  const double c = turn.cos, s = turn.sin;
  const float du = static_cast<float>(fx ? -c : c), dv = static_cast<float>(fy ? s : -s);
  const float right = static_cast<float>(w - 1), bottom = static_cast<float>(h - 1);
  for (int y = 0; y < turn.box.h; ++y) {
    const double py = turn.box.y + y + 0.5 - pivot.y, px = turn.box.x + 0.5 - pivot.x;
    // The texel coordinates (centres on whole numbers) the row's first pixel centre comes
    // from, and the step to the next pixel.
    float u = static_cast<float>(c * px + s * py + pivot.x - 0.5);
    float v = static_cast<float>(-s * px + c * py + pivot.y - 0.5);
    if (fx) u = right - u;
    if (fy) v = bottom - v;
    Uint32* o = out + y * outPitch;
    for (int x = 0; x < turn.box.w; ++x, u += du, v += dv) {
      o[x] = 0;
      if (!(u > -1 && v > -1 && u < static_cast<float>(w) && v < static_cast<float>(h))) continue;
      const int x0 = static_cast<int>(u + 1) - 1, y0 = static_cast<int>(v + 1) - 1;  // floor
      const float ex = u - static_cast<float>(x0), ey = v - static_cast<float>(y0);
      Uint32 p00 = 0, p01 = 0, p10 = 0, p11 = 0;  // transparent past the edges
      if (x0 >= 0 && y0 >= 0 && x0 < w - 1 && y0 < h - 1) {
        const Uint32* row = from + y0 * pitch + x0;
        p00 = row[0], p01 = row[1], p10 = row[pitch], p11 = row[pitch + 1];
      } else {
        const bool l = x0 >= 0, r = x0 + 1 < w, t = y0 >= 0, b = y0 + 1 < h;
        if (t && l) p00 = texel(x0, y0);
        if (t && r) p01 = texel(x0 + 1, y0);
        if (b && l) p10 = texel(x0, y0 + 1);
        if (b && r) p11 = texel(x0 + 1, y0 + 1);
      }
      const float w00 = (1 - ex) * (1 - ey) * static_cast<float>(p00 >> 24);
      const float w01 = ex * (1 - ey) * static_cast<float>(p01 >> 24);
      const float w10 = (1 - ex) * ey * static_cast<float>(p10 >> 24);
      const float w11 = ex * ey * static_cast<float>(p11 >> 24);
      const auto sum = [&](int shift) {
        return w00 * static_cast<float>((p00 >> shift) & 255) +
               w01 * static_cast<float>((p01 >> shift) & 255) +
               w10 * static_cast<float>((p10 >> shift) & 255) +
               w11 * static_cast<float>((p11 >> shift) & 255);
      };
      o[x] = unpremultiply(w00 + w01 + w10 + w11, sum(16), sum(8), sum(0), k);
    }
  }
}

}  // namespace

// A turned copy on the software renderer, from a turned raster: the `src` texels of `t`
// at the destination's whole-pixel size (as SDL truncates it), turned by `angle` (SDL's:
// degrees clockwise) about `pivot` (output pixels from the destination's corner), flipped
// and tinted as `t` is set to draw, then copied upright texel for texel with plain
// blending, where SDL's own turned copy would land. A raster asked for again (the same
// source, size, turn and tint) is copied from the kept one: SDL would turn it anew at every
// copy. False when it was not done (SDL's copy then goes ahead).
bool Painter::Impl::turnedCopy(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& d,
                               double angle, SDL_FPoint pivot, int flip, bool keptOnly) {
  if (!software) return false;
  const int w = static_cast<int>(d.w), h = static_cast<int>(d.h);
  if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) return false;
  TurnKey key{t, src, w, h, angle, pivot.x, pivot.y, flip, 0};
  Uint8 tint[4] = {255, 255, 255, 255};
  SDL_GetTextureColorMod(t, &tint[0], &tint[1], &tint[2]);
  SDL_GetTextureAlphaMod(t, &tint[3]);
  std::memcpy(&key.tint, tint, sizeof key.tint);
  const Turn turn = turnOf(w, h, angle, pivot);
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
      return SDL_RenderCopy(renderer, k.texture, &held, &out) == 0;
    }
  const size_t need = static_cast<size_t>(turn.box.w) * turn.box.h * 4;
  const bool keep = need <= kTurnedLargest;
  if (keptOnly && !keep) return false;
  SDL_Texture* into = nullptr;
  int tw = 0, th = 0;
  if (keep) {
    // As wide as the source's diagonal: every turn of it fits, so its next turned rasters
    // reuse the texture. (Quarter turns and tinted upright copies need its longer side.)
    const int side =
        turn.quarter >= 0 ? std::max(w, h) : static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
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
  if (!makeTurned(t, src, w, h, turn, pivot, flip, tint, into)) {
    if (keep) SDL_DestroyTexture(into);
    return false;
  }
  const size_t bytes = static_cast<size_t>(tw) * th * 4;
  SDL_SetTextureBlendMode(into, SDL_BLENDMODE_BLEND);
  ++turnedMade;
  const SDL_Rect all{0, 0, turn.box.w, turn.box.h};
  const bool ok = SDL_RenderCopy(renderer, into, &all, &out) == 0;
  if (keep) {
    turned.push_back({key, into, turn.box.w, turn.box.h, tw, th, bytes, frame, turn.quarter >= 0});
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
      ok = a && b && SDL_SoftStretchLinear(a, nullptr, b, nullptr) == 0;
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
      turnRaster(from, fromPitch, w, h, turn, pivot, flip, tint, static_cast<Uint32*>(dst),
                 dstPitch / 4);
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
    if (it->lastUsed + (it->upright ? kUprightFrames : kTurnedFrames) < frame) {
      turnedBytes -= it->bytes;
      retireTurned(*it);
      it = turned.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(turnedSpares, [&](const Spare& s) {
    if (s.since + kUprightFrames >= frame) return false;
    SDL_DestroyTexture(s.texture);
    return true;
  });
  if (scratch.texture && scratch.since + kUprightFrames < frame) {
    SDL_DestroyTexture(scratch.texture);
    scratch = {};
  }
}

}  // namespace gt
