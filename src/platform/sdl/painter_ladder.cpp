// SVG rasters at a size: the ladder of master sizes, and a whole frame's rasters made at once.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/painter_impl.h"
#include "platform/svg_size.h"

namespace gt {

using namespace paint;

namespace {

constexpr size_t kPlainAtMost = 1024;  // bytes of an SVG that may be one plain colour
constexpr double kGlance = 16;         // pixels across the first look at whether it is

// The smallest ladder size at least v: the sprite's own declared size times a power of
// 1.25 (so art drawn at its own size is made straight from the SVG), or steps of a
// quarter from kLadderFrom when it declares none.
int ladderUp(int v, float own) {
  if (v <= kLadderFrom) return v;
  if (own > 0) {
    // The own size's step is the size it is drawn at in the steps of sizes (a backdrop of
    // 988.4 px is drawn 988 high): made straight at that, not scaled down from 989. Every
    // size between it and the step below scales from it, a pulse through it too.
    const int drawn = quantise(own);
    if (v <= drawn && own / 1.25f < static_cast<float>(v)) return drawn;
    float r = own;
    while (r > v && r / 1.25f >= v) r /= 1.25f;
    while (r < v && r < kMaxTextureSide) r *= 1.25f;
    return std::min(static_cast<int>(std::ceil(r - 1e-3f)), kMaxTextureSide);
  }
  int r = kLadderFrom;
  while (r < v && r < kMaxTextureSide) r += (r + 3) / 4;
  return std::min(r, kMaxTextureSide);
}

// `margin`: pixels of the right and bottom edges left out of the look.
bool uniformColour(SDL_Surface* s, Color* out, int margin = 0) {
  if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s) || s->w <= margin || s->h <= margin)
    return false;
  const Uint32 first = *static_cast<const Uint32*>(s->pixels);
  for (int y = 0; y < s->h - margin; ++y) {
    const Uint32* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w - margin; ++x)
      if (row[x] != first) return false;
  }
  Uint8 r, g, b, a;
  SDL_GetRGBA(first, s->format, &r, &g, &b, &a);
  *out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  return true;
}

}  // namespace

// `count`: a raster made to be drawn (the stats count those).
SDL_Surface* Painter::Impl::decode(SpriteRef s, int w, int h, bool count) {
  // A picture that declares no size is refused before SDL_image sees it: its SVG reader
  // (2.6) leaks what it parsed of such a file.
  SDL_Surface* surface = nullptr;
  if (s->svg) {
    surface = rasteriseSvg(*s, w, h);
  } else if (SDL_RWops* rw =
                 SDL_RWFromConstMem(s->bytes.data(), static_cast<int>(s->bytes.size()))) {
    surface = IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
  }
  if (surface && s->svg && count) ++rasterised;
  return surface;
}

// What an SVG declares of itself, and whether it is one plain colour: seen at its own
// size (where its art is made to be seen), every pixel the same.
Painter::Impl::OwnSize& Painter::Impl::ownOf(SpriteRef s) {
  auto it = ownSizes.find(s);
  if (it != ownSizes.end() && it->second.path == s->path) return it->second;
  const SvgSize size = declaredSvgSize(s->bytes).value_or(SvgSize{});
  OwnSize o{size.width, size.height, s->path};
  // Only a short file can be one rectangle of one colour: others are not decoded for it.
  if (s->bytes.size() <= kPlainAtMost && o.w >= 1 && o.h >= 1 && o.w * o.h <= 512 * 512) {
    // One colour at its own size is one colour at any size, so a picture a few pixels
    // across rules out most files (a dot, a panel's rounded corners) for a fraction of
    // the cost; only one that passes is looked at in full. (The small picture keeps the
    // SVG's shape, so its last row and column may be cut: they are not looked at.)
    const double k = std::min(1.0, kGlance / std::max(o.w, o.h));
    const auto side = [k](float v) { return std::max(1, static_cast<int>(std::lround(v * k))); };
    const bool glance = k < 1 && side(o.w) > 2 && side(o.h) > 2;
    SDL_Surface* small = glance ? decode(s, side(o.w), side(o.h), false) : nullptr;
    Color unused;
    const bool maybe = !glance || (small && uniformColour(small, &unused, 1));
    if (small) SDL_FreeSurface(small);
    if (maybe) {
      if (SDL_Surface* small = decode(s, static_cast<int>(std::lround(o.w)),
                                      static_cast<int>(std::lround(o.h)), false)) {
        o.plain = uniformColour(small, &o.fill);
        SDL_FreeSurface(small);
      }
    }
  }
  return ownSizes.insert_or_assign(s, std::move(o)).first->second;
}

// An SVG sprite's raster at w by h: small ones and those on the ladder straight from
// the SVG, others scaled down from the master raster of the next ladder size up (a kept
// master is handed back in `scaleFrom`, for the raster to be scaled straight into its
// texture).
SDL_Surface* Painter::Impl::sized(SpriteRef s, int w, int h, SDL_Surface** scaleFrom) {
  // (prefetch() makes the same pictures for fresh sprites: change both together.)
  if (std::max(w, h) <= kLadderFrom) return decode(s, w, h);
  OwnSize* own = &ownOf(s);
  // Masters are kept once a second raster of the sprite is made (a pulse passes its sizes
  // again); a size on the ladder is then a master itself. Whether one is kept changes
  // only the work, never the pixels: a ladder size is the SVG at that size either way.
  const bool keep = ++own->sizes > 1;
  // The ladder runs along the longer side. The master has the SVG's own shape where it
  // declares one (SDL_image keeps an SVG's aspect whatever shape is asked for), so the
  // sizes of a pulse, whose drawn height rounds a pixel either way from frame to frame,
  // share one master a ladder step instead of one for each height.
  int mw = w, mh = h;
  Master* m = keptMaster(s, *own, w, h, mw, mh);
  if (!m) {
    if (!keep && mw == w && mh == h) return decode(s, w, h);
    SDL_Surface* big = decode(s, mw, mh);
    if (big && big->format->format != SDL_PIXELFORMAT_ARGB8888) {
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(big, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(big);
      big = argb;
    }
    if (!big) return nullptr;
    if (!keep) {
      SDL_Surface* out = scaleDown(big, w, h);
      SDL_FreeSurface(big);
      return out;
    }
    m = &masters
             .emplace(SpriteKey{s, mw, mh},
                      Master{big, frame, s->path, rowInks(big), opaqueCore(big)})
             .first->second;
    masterTotal += masterBytes(*m);
  }
  m->lastUsed = frame;
  *scaleFrom = m->surface;
  return nullptr;
}

Painter::Impl::Master* Painter::Impl::keptMaster(SpriteRef s, const OwnSize& own, int w, int h,
                                                 int& mw, int& mh) {
  masterSize(own, w, h, mw, mh);
  auto found = masters.find(SpriteKey{s, mw, mh});
  if (found == masters.end()) return nullptr;
  if (found->second.path != s->path) {  // the sprite now stands for another file
    dropMaster(found->second);
    masters.erase(found);
    return nullptr;
  }
  return &found->second;
}

// The size of the master a sprite's raster of w by h above kLadderFrom is scaled from.
// The ladder stands on the sprite's own size as the output shows it (its declared size
// times the output's scale): art drawn at its own size, most of a scene, is made
// straight from the SVG at the size it is shown, not scaled down from the step above.
void Painter::Impl::masterSize(const OwnSize& own, int w, int h, int& mw, int& mh) const {
  const int side = std::max(w, h);
  const int top = std::max(side, ladderUp(side, (w >= h ? own.w : own.h) * pxScale));
  const auto stretch = [&](int v, float ownV, float ownSide) {
    if (ownV >= 1 && ownSide >= 1)
      return std::max(1, static_cast<int>(std::lround(static_cast<double>(ownV) / ownSide * top)));
    return v == side ? top : static_cast<int>(std::lround(static_cast<double>(v) * top / side));
  };
  mw = w >= h ? top : stretch(w, own.w, own.h);
  mh = w >= h ? stretch(h, own.h, own.w) : top;
}

SDL_Surface* Painter::Impl::scaleDown(SDL_Surface* master, int w, int h) {
  SDL_Surface* out = scaleDownTo(master, w, h);
  if (out) ++scaled;
  return out;
}

// Before a whole frame is drawn (the first of a scene, mostly), the SVG rasters it needs
// and has not got are made at once on worker threads: the pictures sprite() would make
// one after the other, the same pixels, in a fraction of the time where there are
// several cores. Only fresh sprites take part: a sprite whose sizes have begun to
// share a master is left to sprite(), which keeps masters.
void Painter::Impl::prefetch(const DrawList& list, size_t from) {
  constexpr long kParallelFrom = 256 * 256;  // pixels in all: fewer are not worth threads
  if (threads < 2) return;
  std::vector<RasterJob>& jobs = jobsSpare;
  jobs.clear();
  long pixels = 0;
  for (size_t i = from; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (item.kind != DrawItem::Kind::Sprite || !item.sprite || !item.sprite->svg ||
        !drawable(item) || offView(item))
      continue;
    if (std::fabs(item.size.x) * pxScale < 0.5f || std::fabs(item.size.y) * pxScale < 0.5f)
      continue;
    const SpriteKey key = rasterKey(item);
    SpriteRef s = key.sprite;
    const int w = key.w, h = key.h;
    if (auto it = sprites.find(key); it != sprites.end() && it->second.path == s->path &&
                                     it->second.sourceSize == s->bytes.size())
      continue;
    if (!declaredSvgSize(s->bytes)) continue;  // sprite() reports it
    const OwnSize& own = ownOf(s);
    if (own.plain) continue;
    const bool large = std::max(w, h) > kLadderFrom;
    int fw = w, fh = h;
    if (large) masterSize(own, w, h, fw, fh);
    const bool taken = std::any_of(jobs.begin(), jobs.end(), [&](const RasterJob& j) {
      return j.sprite == s && ((j.w == w && j.h == h) || (large && j.scaled()));
    });
    if (taken || (large && (own.sizes > 0 || masters.count(SpriteKey{s, fw, fh})))) continue;
    jobs.push_back({s, w, h, fw, fh, nullptr});
    pixels += static_cast<long>(fw) * fh;
  }
  if (jobs.size() < 2 || pixels < kParallelFrom) return;
  // The frame's texts are made on this thread meanwhile (SDL_ttf's fonts serve one thread
  // at a time): the rasters drawText() would make of them a moment later, found made then.
  runRasterJobs(jobs, threads, [&] {
    for (size_t i = from; i < list.items.size(); ++i) {
      const DrawItem& item = list.items[i];
      if (item.kind != DrawItem::Kind::Text || !drawable(item)) continue;
      SDL_FRect dst;
      SDL_FPoint pivot;
      placeText(item, dst, pivot);
    }
  });
  for (RasterJob& j : jobs) {
    if (!j.out) continue;  // sprite() tries again, and reports why it cannot
    ++rasterised;
    if (j.scaled()) ++scaled;
    if (std::max(j.w, j.h) > kLadderFrom) ++ownOf(j.sprite).sizes;
    Entry e;
    e.sourceSize = j.sprite->bytes.size();
    e.lastUsed = e.lastDrawn = frame;
    store(SpriteKey{j.sprite, j.w, j.h}, j.sprite, j.out, std::move(e));
  }
  jobs.clear();
}

size_t Painter::Impl::masterBytes(const Master& m) {
  return m.surface ? static_cast<size_t>(m.surface->w) * m.surface->h * 4 : 0;
}
void Painter::Impl::dropMaster(Master& m) {
  masterTotal -= masterBytes(m);
  if (m.surface) SDL_FreeSurface(m.surface);
  m.surface = nullptr;
}

}  // namespace gt
