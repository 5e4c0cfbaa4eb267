// Painter's public face: frames drawn whole, stats, and the logical screen's place in the output.
#include "platform/sdl/painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/sdl/painter_impl.h"

namespace gt {

using namespace paint;

// The logical screen placed in the output: scale, letterbox offset, the items' clip.
SDL_Rect Painter::Impl::layout(const DrawList& list) {
  if (list.scene != scene) {
    scene = list.scene;
    sceneChanged = true;
    survivors = kAll;
  }
  const int w = std::clamp(list.width, 1, 16384), h = std::clamp(list.height, 1, 16384);
  int ow = w, oh = h;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  const float scale =
      std::max(0.01f, std::min(static_cast<float>(ow) / w, static_cast<float>(oh) / h));
  // The ladder of sizes stands on the output's scale: what was made on another one goes,
  // so that a size always has the same pixels on one output.
  if (scale != pxScale) forgetRasters();
  pxScale = scale;
  offX = (ow - w * pxScale) / 2;
  offY = (oh - h * pxScale) / 2;
  view = {offX, offY, w * pxScale, h * pxScale};
  outW = ow;
  outH = oh;
  return {static_cast<int>(std::lround(offX)), static_cast<int>(std::lround(offY)),
          static_cast<int>(std::lround(w * pxScale)), static_cast<int>(std::lround(h * pxScale))};
}

Painter::Painter(SDL_Renderer* renderer, Report report, SDL_Surface* drawsInto)
    : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  impl_->drawsInto = drawsInto;
  impl_->report = std::move(report);
  impl_->threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  // The base layer is only for a software renderer, in the pixel format it draws into, so
  // that a repair copies it plainly: the surface it was made on, the window's own pixels,
  // or else ARGB8888.
  SDL_RendererInfo info{};
  impl_->software =
      SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (drawsInto && impl_->software)
    impl_->outputFormat = drawsInto->format->format;
  else if (SDL_Window* w = SDL_RenderGetWindow(renderer); w && impl_->software)
    if (SDL_Surface* out = SDL_GetWindowSurface(w)) impl_->outputFormat = out->format->format;
  // Streaming, as the rasters are: a turned quad's texel is read to make its turned raster.
  impl_->white =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1, 1);
  const Uint32 opaqueWhite = 0xffffffffu;
  if (impl_->white && SDL_UpdateTexture(impl_->white, nullptr, &opaqueWhite, 4) == 0) {
    SDL_SetTextureBlendMode(impl_->white, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(impl_->white, SDL_ScaleModeLinear);
  }
}

Painter::~Painter() {
  for (auto& [k, e] : impl_->sprites)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [k, e] : impl_->texts)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [k, m] : impl_->masters) impl_->dropMaster(m);
  impl_->dropKept();
  impl_->dropBase();
  if (impl_->white) SDL_DestroyTexture(impl_->white);
}

void Painter::draw(const DrawList& list) {
  impl_->noteTexts(list);
  impl_->drawWhole(list);
}

void Painter::Impl::drawWhole(const DrawList& list) {
  Impl& m = *this;
  ++m.frame;
  const SDL_Rect clip = m.layout(list);
  // A base layer that holds the list's leading items is their picture: the frame starts
  // from it, and their rasters, which the base let go, are not made again for a frame
  // drawn whole (a burst over most of the screen) only to be let go once more.
  const size_t base = m.software && m.baseHolds(list, clip) ? m.base.items.size() : 0;
  const size_t under = base && m.restHolds(list, base) ? m.rest.items.size() : base;
  m.prefetch(list, under);
  if (under) {
    m.copyUnder({0, 0, m.outW, m.outH}, under > base);
  } else {
    // The whole output takes the background (the bars beside a letterboxed screen too);
    // the items are kept inside the screen.
    m.clearTo(list.background, nullptr);
  }
  SDL_RenderSetClipRect(m.renderer, &clip);
  for (size_t i = under; i < list.items.size(); ++i) m.drawItem(list.items[i]);
  m.evict();
}

PixelRect Painter::bounds(const DrawList& list, const DrawItem& item) {
  return impl_->boundsOf(item, impl_->layout(list));
}

void Painter::rest() {
  Impl& m = *impl_;
  if (m.restedAt == m.frame) return;  // once a spell of rest
  m.restedAt = m.frame;
  // The base stays: it stands in for the rasters of the items it holds, and a paused game
  // needs it again the moment it goes on. The rest layer goes: its items kept their
  // rasters, and it is drawn again once they have stayed still for a while.
  m.dropKept();
  m.dropRest();
  giveBack();  // what the last frames freed
}

Painter::Stats Painter::stats() const {
  Stats s;
  for (auto& [k, e] : impl_->sprites) s.spriteTextures += e.texture ? 1 : 0;
  for (auto& [k, e] : impl_->texts) s.textTextures += e.texture ? 1 : 0;
  s.bytes = impl_->bytes;
  s.masterBytes = impl_->masterTotal;
  s.rasterised = impl_->rasterised;
  s.scaled = impl_->scaled;
  s.recycled = impl_->recycled;
  s.stretchTextures = impl_->stretchTextures;
  s.spareBytes = impl_->spareBytes;
  s.textRendered = impl_->textRendered;
  s.baseItems = impl_->base.items.size();
  s.restItems = impl_->rest.items.size();
  s.turnedRasters = impl_->turned.size();
  s.turnedBytes = impl_->turnedBytes;
  s.turnedRecycled = impl_->turnedRecycled;
  s.turnedMade = impl_->turnedMade;
  s.turnedReused = impl_->turnedReused;
  s.blendedDirect = impl_->blendedDirect;
  s.fromMaster = impl_->fromMaster;
  s.hiddenPixels = impl_->hiddenPixels;
  return s;
}

void Painter::setBudget(size_t bytes) {
  impl_->budget = bytes;
}

Vec2 Painter::outputToLogical(Vec2 p) const {
  return {(p.x - impl_->offX) / impl_->pxScale, (p.y - impl_->offY) / impl_->pxScale};
}

}  // namespace gt
