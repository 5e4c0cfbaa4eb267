// The base layer: a picture of the items unchanged since the scene began, copied under repairs.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/sdl/painter_impl.h"

namespace gt {

using namespace paint;

void Painter::Impl::dropBase() {
  if (base.texture) SDL_DestroyTexture(base.texture);
  base = Base{};
}

// The base's pixels of `area` (all of it when null) onto the output. Held as plain pixels,
// they are copied a row at a time: SDL's copy goes through its queue and blit map and
// moves eight bytes at a time, and a repair at rest starts with it.
void Painter::Impl::copyBase(const SDL_Rect* area) {
  SDL_RenderSetClipRect(renderer, nullptr);
  const SDL_Rect all{0, 0, outW, outH};
  SDL_Rect r = all;
  if (area && !SDL_IntersectRect(area, &all, &r)) return;
  SDL_Surface* out = base.pixels.empty() ? nullptr : plainOutput();
  if (!out) {
    if (base.texture) SDL_RenderCopy(renderer, base.texture, &r, &r);
    return;
  }
  putPixels(out, base.pixels.data(), outW, {0, 0, outW, outH}, {r.x, r.y, r.w, r.h});
}

// The output's pixels when the painter reaches them, of the output's size and format.
SDL_Surface* Painter::Impl::plainOutput() {
  SDL_Surface* out = directTarget();
  return out && out->w == outW && out->h == outH && out->format->format == outputFormat ? out
                                                                                        : nullptr;
}

// The part `in` of a picture held as rows of `width` pixels that covers `held` (output
// pixels), copied onto the output's pixels `out` at its place.
void Painter::Impl::putPixels(SDL_Surface* out, const uint32_t* pixels, int width,
                              const PixelRect& held, const PixelRect& in) {
  SDL_RenderFlush(renderer);  // what was queued before lands first
  for (int y = in.y; y < in.y + in.h; ++y)
    std::memcpy(static_cast<Uint8*>(out->pixels) + static_cast<size_t>(y) * out->pitch +
                    static_cast<size_t>(in.x) * 4,
                pixels + static_cast<size_t>(y - held.y) * width + (in.x - held.x),
                static_cast<size_t>(in.w) * 4);
}

bool Painter::Impl::baseHolds(const DrawList& list, const SDL_Rect& clip) const {
  const size_t k = base.items.size();
  return base.held() && base.w == outW && base.h == outH && base.background == list.background &&
         base.clip.x == clip.x && base.clip.y == clip.y && base.clip.w == clip.w &&
         base.clip.h == clip.h && k <= list.items.size() &&
         std::equal(base.items.begin(), base.items.end(), list.items.begin());
}

// The items of `now` the base layer holds for this repair (0: none). `prefix` is how
// many items lead both lists unchanged. Once the leading items that have never changed
// in the scene have also stayed the same over a few repairs, they are drawn into a new
// base; a base that no longer matches the list goes.
size_t Painter::Impl::baseFor(const DrawList& now, const SDL_Rect& clip, size_t prefix) {
  // Fewer are not worth a picture of the whole output (a backdrop and a board are).
  constexpr size_t kMinItems = 2;
  constexpr int kSteadyRepairs = 6;
  if (!software) return 0;
  if (base.held() && baseHolds(now, clip)) return base.items.size();
  if (base.held() && (base.w != outW || base.h != outH || !SDL_RectEquals(&base.clip, &clip)))
    survivors = kAll;  // a new output: every item is new on it
  dropBase();
  const size_t lasting = std::min(prefix, survivors);
  if (lasting < kMinItems) {
    steadyFor = 0;
    return 0;
  }
  steadyPrefix = steadyFor == 0 ? lasting : std::min(steadyPrefix, lasting);
  if (++steadyFor < kSteadyRepairs) return 0;
  steadyFor = 0;
  // Drawn by SDL into a texture; read back as plain pixels when the output's can be
  // reached, and the texture let go.
  const bool plain = directTarget() != nullptr && SDL_BYTESPERPIXEL(outputFormat) == 4;
  SDL_Texture* t = SDL_CreateTexture(renderer, outputFormat, SDL_TEXTUREACCESS_TARGET, outW, outH);
  if (!t) return 0;
  if (SDL_SetRenderTarget(renderer, t) != 0) {
    SDL_DestroyTexture(t);
    return 0;
  }
  clearTo(now.background, nullptr);
  SDL_RenderSetClipRect(renderer, &clip);
  for (size_t i = 0; i < steadyPrefix; ++i) drawItem(now.items[i]);
  if (plain) {
    base.pixels.resize(static_cast<size_t>(outW) * outH);
    SDL_RenderSetClipRect(renderer, nullptr);
    if (SDL_RenderReadPixels(renderer, nullptr, outputFormat, base.pixels.data(), outW * 4) != 0)
      base.pixels = {};
  }
  SDL_SetRenderTarget(renderer, nullptr);
  if (base.pixels.empty()) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    base.texture = t;
  } else {
    SDL_DestroyTexture(t);
  }
  base.items.assign(now.items.begin(), now.items.begin() + static_cast<ptrdiff_t>(steadyPrefix));
  base.background = now.background;
  base.clip = clip;
  base.w = outW;
  base.h = outH;
  releaseUnder(now, steadyPrefix);
  return steadyPrefix;
}

// The rasters only the base's items use go: the base shows them. Made again, to the
// same pixels, should the base ever go (an item in it changed, or the output's size).
void Painter::Impl::releaseUnder(const DrawList& now, size_t held) {
  size_t freed = 0;
  for (size_t i = 0; i < held; ++i) {
    const SpriteKey key = rasterKey(now.items[i]);
    if (!key.sprite) continue;
    const bool over = std::any_of(now.items.begin() + static_cast<ptrdiff_t>(held), now.items.end(),
                                  [&](const DrawItem& item) { return rasterKey(item) == key; });
    auto it = sprites.find(key);
    if (over || it == sprites.end()) continue;
    freed += it->second.bytes;
    drop(it->second);
    sprites.erase(it);
    forgetFound();
  }
  if (freed > (1u << 20)) giveBack();
}

}  // namespace gt
