// The raster cache: sprite and text rasters by key, kept while shown, let go idle or over budget.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/sdl/painter_impl.h"
#include "platform/svg_size.h"

namespace gt {

using namespace paint;

namespace {

// The raster cache holds one screen's worth of output pixels (the 540x960 screen: 2 MB),
// or what the current frame shows when that is more: what is on the screen always
// stays, what left it goes, least recently used first.
constexpr size_t kScreensOfRasters = 1;
constexpr uint64_t kSweepEvery = 120;  // frames between sweeps of long-unused entries
constexpr uint64_t kMaxIdle = 600;     // frames an entry may stay unused
// Frames a master raster may stay unused: long enough to outlast the rest between two
// passes of a pulse, short enough that a backdrop's master, needed once, soon goes.
// Masters are outside the budget, which is for what the screen shows.
constexpr uint64_t kMasterIdle = 360;
// Rasters of at most 96 by 96 pixels stay through the budget's evictions.
constexpr size_t kSmallRaster = 96 * 96 * 4;
// Larger ones off the screen go sooner: frames one may stay unused, looked at every
// kLargeSweepEvery frames. A window at rest draws ten frames a second, so kMaxIdle kept a
// game's countdown ("3", "2", "1", "Go!" at up to 240 px: 0.6 MB) for a minute.
constexpr uint64_t kLargeIdle = 60;
constexpr uint64_t kLargeSweepEvery = 30;

}  // namespace

void paint::giveBack() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

paint::SpriteKey Painter::Impl::rasterKey(const DrawItem& item) {
  if (item.kind != DrawItem::Kind::Sprite || !item.sprite) return {};
  SpriteRef s = item.sprite;
  if (!s->svg) return {s, 0, 0};
  const float w = std::fabs(item.size.x) * pxScale, h = std::fabs(item.size.y) * pxScale;
  if (!item.border.none()) {
    // Sliced: one raster for every length of a bar, its own shape at its drawn thickness.
    const OwnSize& own = ownOf(s);
    if (own.w > 0 && own.h > 0) {
      const bool wide = own.h <= own.w;
      const int side = quantise(wide ? h : w);
      const float along = (wide ? own.w / own.h : own.h / own.w) * static_cast<float>(side);
      const int length = std::clamp(static_cast<int>(std::lround(along)), 1, kMaxTextureSide);
      return wide ? SpriteKey{s, length, side} : SpriteKey{s, side, length};
    }
  }
  return {s, quantise(w), quantise(h)};
}

SDL_Texture* Painter::Impl::upload(SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

paint::Entry* Painter::Impl::findSprite(const SpriteKey& key) {
  Found& f = found[(SpriteKeyHash()(key) * 0x9E3779B97F4A7C15ull) >> 58];
  if (f.entry && f.key == key) return f.entry;
  auto it = sprites.find(key);
  if (it == sprites.end()) return nullptr;
  f = {key, &it->second};
  return f.entry;
}

const paint::Entry& Painter::Impl::sprite(const SpriteKey& key) {
  SpriteRef s = key.sprite;
  Entry* known = findSprite(key);
  if (known && known->sourceSize == s->bytes.size() && known->path == s->path) {
    known->lastUsed = known->lastDrawn = frame;
    return *known;
  }
  if (known) drop(*known);
  Entry e;
  e.sourceSize = s->bytes.size();
  e.lastUsed = e.lastDrawn = frame;
  if (s->svg && ownOf(s).plain) {
    e.uniform = true;
    e.fill = ownOf(s).fill;
    e.w = key.w;
    e.h = key.h;
    return keepSprite(key, s, std::move(e));
  }
  if (!s->svg) return store(key, s, decode(s, 0, 0), std::move(e));
  letGoOtherSize(key);
  SDL_Surface* from = nullptr;
  SDL_Surface* made = sized(s, key.w, key.h, &from);
  if (from) fillScaled(e, from, key.w, key.h, whoOf(s));
  return store(key, s, made, std::move(e));
}

// Keeps a raster just made (taking the surface, when there is one: else `e` has its
// texture already) as the sprite's entry for `key`.
const paint::Entry& Painter::Impl::store(const SpriteKey& key, SpriteRef s, SDL_Surface* surface,
                                         Entry e) {
  if (surface) fill(e, surface, whoOf(s), s->svg);
  if (!e.texture)
    once("sprite '" + s->path + "': cannot decode the picture (" +
         (!s->svg || declaredSvgSize(s->bytes)
              ? std::string(IMG_GetError())
              : "its <svg> element gives no width and height nor a viewBox") +
         "); not drawn");
  bytes += e.bytes;
  largestBound = std::max(largestBound, e.bytes);
  return keepSprite(key, s, std::move(e));
}

Entry& Painter::Impl::keepSprite(const SpriteKey& key, SpriteRef s, Entry e) {
  auto it = sprites.find(key);
  if (it == sprites.end() && spareEntries.empty()) {
    it = sprites.emplace(key, Entry{}).first;
  } else if (it == sprites.end()) {
    auto node = std::move(spareEntries.back());
    spareEntries.pop_back();
    node.key() = key;
    it = sprites.insert(std::move(node)).position;
  }
  // The path is copied into the string the entry had: an entry let go holds one as long.
  std::string room = std::move(it->second.path);
  it->second = std::move(e);
  it->second.path = std::move(room);
  it->second.path.assign(s->path);
  return it->second;
}

// A large sprite drawn at a new size with the cache full (a pulsing logo) first lets go of
// a size of it the frame does not show, whose texture the new raster is then written into.
// Else the frame's own rasters, all kept, leave no room in the budget for the size let go
// to wait as a spare, and a texture is made and cleared at every step of the pulse.
void Painter::Impl::letGoOtherSize(const SpriteKey& key) {
  const size_t need = static_cast<size_t>(key.w) * key.h * 4;
  // (As evict() will find it: over the budget once the new raster and room for the
  // largest to wait as a spare are counted.)
  if (need <= kSmallRaster || bytes + need + std::min(largestBound, limit()) <= limit()) return;
  for (auto it = sprites.begin(); it != sprites.end(); ++it)
    if (it->first.sprite == key.sprite && !(it->first == key) && it->second.lastUsed < frame &&
        it->second.texture && it->second.bytes >= need) {
      drop(it->second);
      forgetSprite(it);
      return;
    }
}

// Takes an entry whose texture went out of the map (its node kept for the next entry).
Painter::Impl::SpriteMap::iterator Painter::Impl::forgetSprite(SpriteMap::iterator it) {
  constexpr size_t kSpareEntries = 32;
  forgetFound();
  if (spareEntries.size() >= kSpareEntries) return sprites.erase(it);
  const auto next = std::next(it);
  spareEntries.push_back(sprites.extract(it));
  return next;
}

// Keeps a sprite's raster from going stale while it stays on screen undrawn.
const paint::Entry* Painter::Impl::touch(const SpriteKey& key) {
  Entry* e = findSprite(key);
  if (e) e->lastUsed = frame;
  return e;
}

const paint::Entry& Painter::Impl::textTexture(const std::string& s, int px, bool bold,
                                               TextAnchor anchor) {
  auto it = texts.find(TextKeyView{s, px, bold, anchor});
  if (it != texts.end()) {
    // Texts are measured by their raster, off the screen too: any use keeps one.
    it->second.lastUsed = it->second.lastDrawn = frame;
    return it->second;
  }
  Entry e;
  e.lastUsed = e.lastDrawn = frame;
  std::string error;
  ++textRendered;
  if (SDL_Surface* surface = text.render(s, px, bold, anchor, &e.pad, &error))
    fill(e, surface, whoOf(s), false);
  else if (!error.empty())
    once(error);
  bytes += e.bytes;
  largestBound = std::max(largestBound, e.bytes);
  return texts.emplace(TextKey{s, px, bold, anchor}, std::move(e)).first->second;
}

// Lets go of every sprite raster and master (texts keep: their sizes do not ladder; what
// is known of their sizes goes, being in the old scale's steps).
void Painter::Impl::forgetRasters() {
  motions.clear();
  picks.clear();
  picksBefore.clear();
  for (auto& [k, e] : sprites) drop(e);
  sprites.clear();
  spareEntries.clear();
  forgetFound();
  for (auto& [k, m] : masters) dropMaster(m);
  masters.clear();
  for (auto& [s, own] : ownSizes) own.sizes = 0;
  dropKept();
  rooms.clear();
}

// Frees entries idle for long, and the least recently used ones while over budget.
// `drawn`: by the frame each was last drawn in, else last used in.
template <class Map>
void Painter::Impl::evictIdle(Map& map, uint64_t olderThan, bool drawn, size_t keepUpTo) {
  for (auto it = map.begin(); it != map.end();)
    if ((drawn ? it->second.lastDrawn : it->second.lastUsed) < olderThan &&
        it->second.bytes > keepUpTo) {
      drop(it->second);
      if constexpr (std::is_same_v<Map, decltype(sprites)>) {
        it = forgetSprite(it);
      } else {
        it = map.erase(it);
        forgetFound();
      }
    } else {
      ++it;
    }
}
void Painter::Impl::evictMasters(uint64_t olderThan) {
  for (auto it = masters.begin(); it != masters.end();)
    if (it->second.lastUsed < olderThan) {
      dropMaster(it->second);
      it = masters.erase(it);
    } else {
      ++it;
    }
}
size_t Painter::Impl::limit() const {
  return budget ? budget : kScreensOfRasters * static_cast<size_t>(outW) * outH * 4;
}
void Painter::Impl::evict() {
  if (sceneChanged) {
    // The first frame of a new scene: what it did not draw belongs to the old one.
    sceneChanged = false;
    evictIdle(sprites, frame);
    evictIdle(texts, frame);
    evictMasters(frame);
    sweepMotions(true);
    dropKept();
    rooms.clear();
    giveBack();
  }
  ageSpares();
  dropOutgrown();
  if (frame % kSweepEvery == 0) sweepMotions(false);
  if (frame % kLargeSweepEvery == 0 && frame > kLargeIdle) {
    evictIdle(sprites, frame - kLargeIdle, false, kSmallRaster);
    evictIdle(texts, frame - kLargeIdle, false, kSmallRaster);
  }
  if (frame % kSweepEvery == 0 && frame > kMaxIdle) {
    evictIdle(sprites, frame - kMaxIdle, true);
    evictIdle(texts, frame - kMaxIdle, true);
  }
  if (frame % kSweepEvery == 0 && frame > kMasterIdle) {
    const size_t before = masterTotal;
    evictMasters(frame - kMasterIdle);
    if (before - masterTotal > (1u << 20)) giveBack();
  }
  // Masters beyond one screen's worth go too, least recently used first (never one the
  // frame used): a pulse needs one or two of them, not every sprite that ever grew.
  const size_t screen = static_cast<size_t>(outW) * outH * 4;
  if (masterTotal > screen) {
    std::vector<std::pair<uint64_t, size_t>> ages;
    for (auto& [k, m] : masters) ages.push_back({m.lastUsed, masterBytes(m)});
    std::sort(ages.begin(), ages.end());
    size_t freed = 0;
    uint64_t cut = 0;
    for (auto [age, size] : ages) {
      if (age >= frame || masterTotal - freed <= screen) break;
      freed += size;
      cut = age + 1;
    }
    evictMasters(cut);
  }
  // The spares live within the budget too: the entries keep room for the largest
  // texture they hold to wait as a spare, so that a pulse's next size is written into
  // the texture of the last size let go.
  const size_t cap = limit();
  // (Walked for the largest only when the bound on it says there may be too little room:
  // a window at rest would walk the scattered entries out of its caches at every wake.)
  if (bytes + std::min(largestBound, cap) > cap) {
    size_t largest = 0;
    for (auto& [k, e] : sprites) largest = std::max(largest, e.bytes);
    for (auto& [k, e] : texts) largest = std::max(largest, e.bytes);
    largestBound = largest;
    const size_t room = cap > largest ? cap - largest : 0;
    if (bytes > room) evictOver(room);
  }
  trimSpares(cap);
}

// Frees whole frames' worth of entries, least recently used first, until they hold no
// more than `room` (what goes waits as spares); entries of the current frame stay, and
// so do small ones (a sparkle's sizes: made again each time its burst comes back, they
// cost more than they weigh), which go only once long undrawn. (Small ones stay while
// they hold no more than a quarter of the budget.)
void Painter::Impl::evictOver(size_t room) {
  const size_t cap = limit();
  size_t small = 0;
  for (auto& [k, e] : sprites) small += e.bytes <= kSmallRaster ? e.bytes : 0;
  for (auto& [k, e] : texts) small += e.bytes <= kSmallRaster ? e.bytes : 0;
  const size_t keepUpTo = small <= cap / 4 ? kSmallRaster : 0;
  std::vector<std::pair<uint64_t, size_t>>& ages = agesSpare;
  ages.clear();
  for (auto& [k, e] : sprites)
    if (e.bytes > keepUpTo) ages.push_back({e.lastUsed, e.bytes});
  for (auto& [k, e] : texts)
    if (e.bytes > keepUpTo) ages.push_back({e.lastUsed, e.bytes});
  std::sort(ages.begin(), ages.end());
  const size_t target = bytes - room;
  size_t freed = 0;
  uint64_t cut = 0;
  for (auto [age, size] : ages) {
    if (age >= frame || freed >= target) break;
    freed += size;
    cut = age + 1;
  }
  evictIdle(sprites, cut, false, keepUpTo);
  evictIdle(texts, cut, false, keepUpTo);
}

}  // namespace gt
