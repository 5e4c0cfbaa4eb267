// Texel-for-texel copies blended straight into the software renderer's pixels.
#include <SDL.h>

#include <cstdint>

#include "platform/sdl/blend.h"
#include "platform/sdl/painter_impl.h"

namespace gt {

using namespace paint;

// The pixels the software renderer draws into while no texture is its target: the
// window's, or the surface it was made on. Null when this build blends only through SDL.
SDL_Surface* Painter::Impl::directTarget() {
  if (!software || !blendOverAvailable() || SDL_GetRenderTarget(renderer)) return nullptr;
  if (drawsInto) return drawsInto;
  SDL_Window* w = SDL_RenderGetWindow(renderer);
  return w ? SDL_GetWindowSurface(w) : nullptr;
}

// directTarget() when its pixels are 32 bits in the rasters' channel order, which
// blendOver() blends into; else null.
SDL_Surface* Painter::Impl::directPixels() {
  SDL_Surface* out = directTarget();
  if (!out || SDL_MUSTLOCK(out)) return nullptr;
  const SDL_PixelFormat& f = *out->format;
  if (f.BytesPerPixel != 4 || f.Rmask != 0x00ff0000u || f.Gmask != 0x0000ff00u ||
      f.Bmask != 0x000000ffu)
    return nullptr;
  return out;
}

// Whether `t` holds a raster copied plainly with blending: streaming ARGB8888, blended, with
// no tint. Its size in `w` and `h`.
bool Painter::Impl::plainBlended(SDL_Texture* t, int& w, int& h) {
  Uint32 format = 0;
  int access = 0;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  return SDL_QueryTexture(t, &format, &access, &w, &h) == 0 && format == SDL_PIXELFORMAT_ARGB8888 &&
         access == SDL_TEXTUREACCESS_STREAMING && SDL_GetTextureBlendMode(t, &blend) == 0 &&
         blend == SDL_BLENDMODE_BLEND && !tinted(t);
}

// The pixel of `out` at (x, y).
uint32_t* Painter::Impl::pixelAt(SDL_Surface* out, int x, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<Uint8*>(out->pixels) +
                                     static_cast<ptrdiff_t>(y) * out->pitch) +
         x;
}

// The part of `at` (output pixels) inside the renderer's clip and `out`; false: none.
bool Painter::Impl::directArea(SDL_Surface* out, const SDL_Rect& at, SDL_Rect& area) {
  SDL_Rect clip{0, 0, out->w, out->h};
  if (SDL_RenderIsClipEnabled(renderer)) {
    SDL_Rect c{};
    SDL_RenderGetClipRect(renderer, &c);
    if (!SDL_IntersectRect(&c, &clip, &clip)) return false;
  }
  return SDL_IntersectRect(&at, &clip, &area);
}

// SDL's software renderer blends such a copy one pixel at a time, with a test of its
// alpha and a call through the queue, the blit map and its clipping for every copy: a
// game at rest spends most of its drawing there (the gems under a sparkle, the hint, the
// pulsing logo). blendOver() gives the same pixels four at a time. Only plain copies go
// this way, whatever the clip (a frame drawn in part must equal one drawn whole): a
// streaming ARGB8888 raster, blended, with no tint, copied at its own size onto 32-bit
// pixels of the same channel order.
bool Painter::Impl::blitDirect(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& d) {
  // SDL's software renderer truncates a destination to whole pixels.
  if (static_cast<int>(d.w) != src.w || static_cast<int>(d.h) != src.h) return false;
  SDL_Surface* out = directPixels();
  if (!out) return false;
  int tw = 0, th = 0;
  if (!plainBlended(t, tw, th)) return false;
  // The parts of the source inside the texture and of the destination inside the clip,
  // as SDL's blit cuts them.
  SDL_Rect from = src;
  int dx = static_cast<int>(d.x), dy = static_cast<int>(d.y);
  if (from.x < 0) {
    dx -= from.x;
    from.w += from.x;
    from.x = 0;
  }
  if (from.y < 0) {
    dy -= from.y;
    from.h += from.y;
    from.y = 0;
  }
  from.w = std::min(from.w, tw - from.x);
  from.h = std::min(from.h, th - from.y);
  const SDL_Rect want{dx, dy, from.w, from.h};
  SDL_Rect area{};
  if (from.w <= 0 || from.h <= 0 || !directArea(out, want, area)) return true;
  // What was queued before is drawn first; locking the raster sends any copy that reads it.
  SDL_RenderFlush(renderer);
  const SDL_Rect texels{from.x + area.x - dx, from.y + area.y - dy, area.w, area.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, &texels, &pixels, &pitch) != 0) return false;
  blendOver(static_cast<const uint32_t*>(pixels), pitch / 4, pixelAt(out, area.x, area.y),
            out->pitch / 4, area.w, area.h);
  SDL_UnlockTexture(t);
  ++blendedDirect;
  return true;
}

bool Painter::Impl::put(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& d) {
  return blitDirect(t, src, d) || SDL_RenderCopyF(renderer, t, &src, &d) == 0;
}

}  // namespace gt
