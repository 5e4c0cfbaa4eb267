// Draws a DrawList on an SDL renderer: sprites rasterised at their drawn size, texts, quads.
#include "platform/sdl/painter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/sdl/raster_jobs.h"
#include "platform/sdl/text_raster.h"
#include "platform/svg_size.h"

namespace gt {

namespace {

constexpr int kMaxTextureSide = 2048;
// The raster cache holds one screen's worth of output pixels (the 540x960 screen: 2 MB),
// or what the current frame shows when that is more: what is on the screen always
// stays, what left it goes, least recently used first.
constexpr size_t kScreensOfRasters = 1;
constexpr uint64_t kSweepEvery = 120;  // frames between sweeps of long-unused entries
constexpr uint64_t kMaxIdle = 600;     // frames an entry may stay unused
// Frames a master raster (below) may stay unused: long enough to outlast the rest
// between two passes of a pulse, short enough that a backdrop's master, needed once,
// soon goes. Masters are outside the budget, which is for what the screen shows.
constexpr uint64_t kMasterIdle = 360;
// Above this many pixels a side, an SVG sprite's sizes are scaled down from a few
// larger master rasters on a ladder of sizes (its own declared size times powers of
// 1.25): a pulsing logo or a shrinking bar then costs a handful of SVG rasterisations,
// not one a size. The ladder depends on the sprite and size alone, so a size always
// gives the same pixels whatever was drawn before, and a frame drawn in part equals the
// same frame drawn whole.
constexpr int kLadderFrom = 128;
constexpr size_t kPlainAtMost = 1024;  // bytes of an SVG that may be one plain colour

bool finite(float v) {
  return std::isfinite(v);
}
bool finite(Vec2 v) {
  return finite(v.x) && finite(v.y);
}

Uint8 channel(float c) {
  return static_cast<Uint8>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Sizes above 32 px go in steps of 4 px, so a scale tween makes a handful of rasters,
// not one per frame; an SVG raster is then copied texel for texel (see copy()).
// The smallest ladder size at least v: the sprite's own declared size times a power of
// 1.25 (so art drawn at its own size is made straight from the SVG), or steps of a
// quarter from kLadderFrom when it declares none.
int ladderUp(int v, float own) {
  if (v <= kLadderFrom) return v;
  if (own > 0) {
    float r = own;
    while (r > v && r / 1.25f >= v) r /= 1.25f;
    while (r < v && r < kMaxTextureSide) r *= 1.25f;
    return std::min(static_cast<int>(std::ceil(r - 1e-3f)), kMaxTextureSide);
  }
  int r = kLadderFrom;
  while (r < v && r < kMaxTextureSide) r += (r + 3) / 4;
  return std::min(r, kMaxTextureSide);
}

// Rasters of at most 96 by 96 pixels stay through the budget's evictions.
constexpr size_t kSmallRaster = 96 * 96 * 4;

// Gives the pages of freed pictures back to the system, which glibc would keep.
void giveBack() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

int quantise(float px) {
  int v = std::max(1, static_cast<int>(std::lround(px)));
  if (v > 32) v = (v + 2) / 4 * 4;
  return std::min(v, kMaxTextureSide);
}

struct SpriteKey {
  SpriteRef sprite;
  int w, h;  // 0, 0: a PNG decoded at its own size
  friend bool operator==(const SpriteKey&, const SpriteKey&) = default;
};
struct SpriteKeyHash {
  size_t operator()(const SpriteKey& k) const {
    return std::hash<const void*>()(k.sprite) ^ (static_cast<size_t>(k.w) * 0x9e3779b1u) ^
           (static_cast<size_t>(k.h) << 20);
  }
};

struct TextKey {
  std::string text;
  int px;
  bool bold;
  TextAnchor anchor;
};
// A key to look a text up by without copying its string.
struct TextKeyView {
  std::string_view text;
  int px;
  bool bold;
  TextAnchor anchor;
};
struct TextKeyHash {
  using is_transparent = void;
  size_t operator()(const TextKeyView& k) const {
    return std::hash<std::string_view>()(k.text) ^ (static_cast<size_t>(k.px) * 0x9e3779b1u) ^
           (k.bold ? 0x55u : 0u) ^ (static_cast<size_t>(k.anchor) << 24);
  }
  size_t operator()(const TextKey& k) const {
    return (*this)(TextKeyView{k.text, k.px, k.bold, k.anchor});
  }
};
struct TextKeyEqual {
  using is_transparent = void;
  static TextKeyView view(const TextKey& k) { return {k.text, k.px, k.bold, k.anchor}; }
  static TextKeyView view(const TextKeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    const TextKeyView x = view(a), y = view(b);
    return x.text == y.text && x.px == y.px && x.bold == y.bold && x.anchor == y.anchor;
  }
};

// A large raster on the ladder that an SVG sprite's smaller sizes are scaled from.
struct Master {
  SDL_Surface* surface = nullptr;
  uint64_t lastUsed = 0;
  std::string path;
};

struct Entry {
  SDL_Texture* texture = nullptr;  // nullptr: the picture could not be made (reported once)
  int w = 0, h = 0, pad = 0;
  bool opaque = false;  // every pixel fully covered: copied without blending when untinted
  // Every pixel the same colour (a veil, a plain panel): no texture is kept, the sprite
  // is filled as a rectangle of that colour.
  bool uniform = false;
  Color fill{1, 1, 1, 1};
  size_t bytes = 0;
  uint64_t lastUsed = 0;  // drawn, or on the screen unchanged (the frame keeps it)
  // Last drawn into the window: a sprite's raster kept only by items off the screen goes
  // after kMaxIdle frames of that (it is made again only when drawn on the screen).
  uint64_t lastDrawn = 0;
  std::string path;  // the sprite's path and size when made, to catch a reused address
  size_t sourceSize = 0;
};

}  // namespace

struct Painter::Impl {
  SDL_Renderer* renderer;
  Report report;
  TextRaster text;
  SDL_Texture* white = nullptr;
  std::unordered_map<SpriteKey, Entry, SpriteKeyHash> sprites;
  std::unordered_map<TextKey, Entry, TextKeyHash, TextKeyEqual> texts;
  std::unordered_map<SpriteKey, Master, SpriteKeyHash> masters;
  struct OwnSize {
    float w, h;
    std::string path;
    int sizes = 0;       // rasters made so far
    bool plain = false;  // one colour all over: drawn as a filled rectangle
    Color fill{1, 1, 1, 1};
  };
  std::unordered_map<SpriteRef, OwnSize> ownSizes;  // what each SVG declares
  std::set<std::string> reported;
  size_t bytes = 0;
  size_t masterTotal = 0;  // bytes of the master rasters
  size_t budget = 0;       // 0: kScreensOfRasters screens of the output
  uint64_t frame = 0;
  // drawChanges' lists, kept from frame to frame.
  Damage damage;
  std::vector<PixelRect> changed, where;
  std::vector<char> whole;
  std::vector<std::pair<uint64_t, size_t>> agesSpare;  // evict()'s list, storage kept
  uint64_t rasterised = 0;
  uint64_t scaled = 0;
  unsigned threads = 1;  // for prefetch(): the machine's cores, at most four
  std::vector<RasterJob> jobsSpare;
  uint32_t scene = 0;
  bool sceneChanged = false;
  // Logical pixels to output pixels: scale, then the letterbox offset. The painter
  // scales by itself rather than through SDL's logical size, because SDL's software
  // renderer misplaces turned copies under a render scale.
  float pxScale = 1, offX = 0, offY = 0;
  SDL_FRect view{0, 0, 1, 1};  // the logical screen in output pixels

  void once(const std::string& message) {
    if (reported.insert(message).second && report) report(message);
  }

  // Whether a picture has no transparent pixel at all (a backdrop, a panel filling its
  // box): such copies skip blending, which is most of a software frame's cost.
  static bool opaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
    const Uint32 mask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
      const Uint32* row =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x)
        if ((row[x] & mask) != mask) return false;
    }
    return true;
  }

  static bool uniformColour(SDL_Surface* s, Color* out) {
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s) || s->w < 1 || s->h < 1) return false;
    const Uint32 first = *static_cast<const Uint32*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
      const Uint32* row =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x)
        if (row[x] != first) return false;
    }
    Uint8 r, g, b, a;
    SDL_GetRGBA(first, s->format, &r, &g, &b, &a);
    *out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return true;
  }

  SDL_Texture* upload(SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    if (t) {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
  }

  const Entry& sprite(SpriteRef s, int w, int h) {
    SpriteKey key{s, s->svg ? w : 0, s->svg ? h : 0};
    auto it = sprites.find(key);
    if (it != sprites.end() && it->second.path == s->path &&
        it->second.sourceSize == s->bytes.size()) {
      it->second.lastUsed = it->second.lastDrawn = frame;
      return it->second;
    }
    if (it != sprites.end()) drop(it->second);
    Entry e;
    e.path = s->path;
    e.sourceSize = s->bytes.size();
    e.lastUsed = e.lastDrawn = frame;
    if (s->svg && ownOf(s).plain) {
      e.uniform = true;
      e.fill = ownOf(s).fill;
      e.w = key.w;
      e.h = key.h;
      return sprites[key] = std::move(e);
    }
    return store(key, s, s->svg ? sized(s, key.w, key.h) : decode(s, 0, 0), std::move(e));
  }

  // Keeps a raster just made (taking the surface) as the sprite's entry for `key`.
  const Entry& store(const SpriteKey& key, SpriteRef s, SDL_Surface* surface, Entry e) {
    if (surface) {
      e.texture = upload(surface);
      e.opaque = opaque(surface);
      e.w = surface->w;
      e.h = surface->h;
      SDL_FreeSurface(surface);
    }
    if (!e.texture)
      once("sprite '" + s->path + "': cannot decode the picture (" +
           (!s->svg || declaredSvgSize(s->bytes)
                ? std::string(IMG_GetError())
                : "its <svg> element gives no width and height nor a viewBox") +
           "); not drawn");
    e.bytes = static_cast<size_t>(e.w) * e.h * 4;
    bytes += e.bytes;
    return sprites[key] = std::move(e);
  }

  // `count`: a raster made to be drawn (the stats count those).
  SDL_Surface* decode(SpriteRef s, int w, int h, bool count = true) {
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
  OwnSize& ownOf(SpriteRef s) {
    auto it = ownSizes.find(s);
    if (it != ownSizes.end() && it->second.path == s->path) return it->second;
    const SvgSize size = declaredSvgSize(s->bytes).value_or(SvgSize{});
    OwnSize o{size.width, size.height, s->path};
    // Only a short file can be one rectangle of one colour: others are not decoded for it.
    if (s->bytes.size() <= kPlainAtMost && o.w >= 1 && o.h >= 1 && o.w * o.h <= 512 * 512) {
      if (SDL_Surface* small = decode(s, static_cast<int>(std::lround(o.w)),
                                      static_cast<int>(std::lround(o.h)), false)) {
        o.plain = uniformColour(small, &o.fill);
        SDL_FreeSurface(small);
      }
    }
    return ownSizes.insert_or_assign(s, std::move(o)).first->second;
  }

  // An SVG sprite's raster at w by h: small ones and those on the ladder straight from
  // the SVG, others scaled down from the master raster of the next ladder size up.
  SDL_Surface* sized(SpriteRef s, int w, int h) {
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
    masterSize(*own, w, h, mw, mh);
    auto found = masters.find(SpriteKey{s, mw, mh});
    if (found != masters.end() && found->second.path != s->path) {
      dropMaster(found->second);
      masters.erase(found);
      found = masters.end();
    }
    if (found == masters.end()) {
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
      found = masters.emplace(SpriteKey{s, mw, mh}, Master{big, frame, s->path}).first;
      masterTotal += masterBytes(found->second);
    }
    Master& m = found->second;
    m.lastUsed = frame;
    if (mw == w && mh == h) return SDL_DuplicateSurface(m.surface);
    return scaleDown(m.surface, w, h);
  }

  // The size of the master a sprite's raster of w by h above kLadderFrom is scaled from.
  // The ladder stands on the sprite's own size as the output shows it (its declared size
  // times the output's scale): art drawn at its own size, most of a scene, is made
  // straight from the SVG at the size it is shown, not scaled down from the step above.
  void masterSize(const OwnSize& own, int w, int h, int& mw, int& mh) const {
    const int side = std::max(w, h);
    const int top = std::max(side, ladderUp(side, (w >= h ? own.w : own.h) * pxScale));
    const auto stretch = [&](int v, float ownV, float ownSide) {
      if (ownV >= 1 && ownSide >= 1)
        return std::max(1,
                        static_cast<int>(std::lround(static_cast<double>(ownV) / ownSide * top)));
      return v == side ? top : static_cast<int>(std::lround(static_cast<double>(v) * top / side));
    };
    mw = w >= h ? top : stretch(w, own.w, own.h);
    mh = w >= h ? stretch(h, own.h, own.w) : top;
  }

  SDL_Surface* scaleDown(SDL_Surface* master, int w, int h) {
    SDL_Surface* out = scaleDownTo(master, w, h);
    if (out) ++scaled;
    return out;
  }

  // Before a whole frame is drawn (the first of a scene, mostly), the SVG rasters it needs
  // and has not got are made at once on worker threads: the pictures sprite() would make
  // one after the other, the same pixels, in a fraction of the time where there are
  // several cores. Only fresh sprites take part: a sprite whose sizes have begun to
  // share a master is left to sprite(), which keeps masters.
  void prefetch(const DrawList& list) {
    constexpr long kParallelFrom = 256 * 256;  // pixels in all: fewer are not worth threads
    if (threads < 2) return;
    std::vector<RasterJob>& jobs = jobsSpare;
    jobs.clear();
    long pixels = 0;
    for (const DrawItem& item : list.items) {
      if (item.kind != DrawItem::Kind::Sprite || !item.sprite || !item.sprite->svg ||
          !drawable(item) || offView(item))
        continue;
      const float aw = std::fabs(item.size.x) * pxScale, ah = std::fabs(item.size.y) * pxScale;
      if (aw < 0.5f || ah < 0.5f) continue;
      SpriteRef s = item.sprite;
      const int w = quantise(aw), h = quantise(ah);
      if (auto it = sprites.find(SpriteKey{s, w, h}); it != sprites.end() &&
                                                      it->second.path == s->path &&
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
    runRasterJobs(jobs, threads);
    for (RasterJob& j : jobs) {
      if (!j.out) continue;  // sprite() tries again, and reports why it cannot
      ++rasterised;
      if (j.scaled()) ++scaled;
      if (std::max(j.w, j.h) > kLadderFrom) ++ownOf(j.sprite).sizes;
      Entry e;
      e.path = j.sprite->path;
      e.sourceSize = j.sprite->bytes.size();
      e.lastUsed = e.lastDrawn = frame;
      store(SpriteKey{j.sprite, j.w, j.h}, j.sprite, j.out, std::move(e));
    }
    jobs.clear();
  }

  static size_t masterBytes(const Master& m) {
    return m.surface ? static_cast<size_t>(m.surface->w) * m.surface->h * 4 : 0;
  }
  void dropMaster(Master& m) {
    masterTotal -= masterBytes(m);
    if (m.surface) SDL_FreeSurface(m.surface);
    m.surface = nullptr;
  }

  // Keeps a sprite's raster from going stale while it stays on screen undrawn.
  const Entry* touch(SpriteRef s, int w, int h) {
    auto it = sprites.find(SpriteKey{s, s->svg ? w : 0, s->svg ? h : 0});
    if (it == sprites.end()) return nullptr;
    it->second.lastUsed = frame;
    return &it->second;
  }

  const Entry& textTexture(const std::string& s, int px, bool bold, TextAnchor anchor) {
    auto it = texts.find(TextKeyView{s, px, bold, anchor});
    if (it != texts.end()) {
      // Texts are measured by their raster, off the screen too: any use keeps one.
      it->second.lastUsed = it->second.lastDrawn = frame;
      return it->second;
    }
    Entry e;
    e.lastUsed = e.lastDrawn = frame;
    std::string error;
    if (SDL_Surface* surface = text.render(s, px, bold, anchor, &e.pad, &error)) {
      e.texture = upload(surface);
      e.w = surface->w;
      e.h = surface->h;
      SDL_FreeSurface(surface);
    } else if (!error.empty()) {
      once(error);
    }
    e.bytes = static_cast<size_t>(e.w) * e.h * 4;
    bytes += e.bytes;
    return texts.emplace(TextKey{s, px, bold, anchor}, std::move(e)).first->second;
  }

  // Lets go of every sprite raster and master (texts keep: their sizes do not ladder).
  void forgetRasters() {
    for (auto& [k, e] : sprites) drop(e);
    sprites.clear();
    for (auto& [k, m] : masters) dropMaster(m);
    masters.clear();
    for (auto& [s, own] : ownSizes) own.sizes = 0;
  }

  void drop(Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
    bytes -= e.bytes;
  }

  // Frees entries idle for long, and the least recently used ones while over budget.
  // `drawn`: by the frame each was last drawn in, else last used in.
  template <class Map>
  void evictIdle(Map& map, uint64_t olderThan, bool drawn = false, size_t keepUpTo = 0) {
    for (auto it = map.begin(); it != map.end();)
      if ((drawn ? it->second.lastDrawn : it->second.lastUsed) < olderThan &&
          it->second.bytes > keepUpTo) {
        drop(it->second);
        it = map.erase(it);
      } else {
        ++it;
      }
  }
  void evictMasters(uint64_t olderThan) {
    for (auto it = masters.begin(); it != masters.end();)
      if (it->second.lastUsed < olderThan) {
        dropMaster(it->second);
        it = masters.erase(it);
      } else {
        ++it;
      }
  }
  size_t limit() const {
    return budget ? budget : kScreensOfRasters * static_cast<size_t>(outW) * outH * 4;
  }
  void evict() {
    if (sceneChanged) {
      // The first frame of a new scene: what it did not draw belongs to the old one.
      sceneChanged = false;
      evictIdle(sprites, frame);
      evictIdle(texts, frame);
      evictMasters(frame);
      giveBack();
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
    const size_t cap = limit();
    if (bytes <= cap) return;
    // Over cap: free whole frames' worth of entries, least recently used first, until
    // a quarter of the cap is free again; entries of the current frame always stay, and
    // so do small ones (a sparkle's sizes: made again each time its burst comes back,
    // they cost more than they weigh), which go only once long undrawn.
    // (Small ones stay while they hold no more than a quarter of the budget.)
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
    const size_t target = bytes - cap * 3 / 4;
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

  void tint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(t, channel(c.a));
  }

  void drawSprite(const DrawItem& item) {
    const float aw = std::fabs(item.size.x), ah = std::fabs(item.size.y);
    if (aw * pxScale < 0.5f || ah * pxScale < 0.5f) return;
    SDL_Texture* t = white;
    bool solid = true;
    SDL_Point texels{0, 0};
    if (item.kind == DrawItem::Kind::Sprite) {
      if (!item.sprite || offView(item)) return;  // nothing rasterised for what is not seen
      const Entry& e = sprite(item.sprite, quantise(aw * pxScale), quantise(ah * pxScale));
      if (e.uniform) {
        DrawItem q = item;
        q.kind = DrawItem::Kind::Quad;
        q.sprite = nullptr;
        q.color = item.color * e.fill;
        drawSprite(q);
        return;
      }
      t = e.texture;
      solid = e.opaque;
      if (item.sprite->svg) texels = {e.w, e.h};
    }
    if (!t) return;
    if (item.kind == DrawItem::Kind::Quad && std::fmod(item.angle, 360.0f) == 0) {
      fillQuad(item, aw, ah);
      return;
    }
    tint(t, item.color);
    SDL_SetTextureBlendMode(t,
                            solid && item.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FRect dst{item.center.x - aw / 2, item.center.y - ah / 2, aw, ah};
    int flip =
        (item.size.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (item.size.y < 0 ? SDL_FLIP_VERTICAL : 0);
    copy(t, dst, item.angle, nullptr, flip, texels.x > 0 ? &texels : nullptr);
  }

  // An upright quad is a filled rectangle: SDL's software renderer copies a stretched
  // one-texel picture cut by a clip as nothing at all, so a veil repaired in part (under
  // a pulsing logo) went missing there and the screen showed lighter.
  void fillQuad(const DrawItem& item, float aw, float ah) {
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

  // Copies a texture into `dst` (logical pixels), turned about `pivot` (logical pixels
  // from the destination's corner; the centre when null). Whatever lies off the screen
  // is culled, and a destination far larger than the screen is cut to the visible part
  // first: the software renderer cannot stretch to tens of thousands of pixels.
  //
  // With `texels` (an SVG raster, made at the drawn size in steps) the picture is copied
  // texel for texel on whole pixels, centred where asked: never stretched, so a copy cut
  // by a clip gives the same pixels as a whole one, and a wobble of less than a pixel
  // draws the same picture.
  void copy(SDL_Texture* t, SDL_FRect dst, float angle, const SDL_FPoint* pivot, int flip,
            const SDL_Point* texels = nullptr) {
    SDL_FRect d{offX + dst.x * pxScale, offY + dst.y * pxScale, dst.w * pxScale, dst.h * pxScale};
    if (texels) d = snapped(d, *texels);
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
      SDL_RenderCopyExF(renderer, t, nullptr, &d, -angle, &pv, how);
      return;
    }
    if (d.x > x1 || d.y > y1 || d.x + d.w < x0 || d.y + d.h < y0) return;
    if (d.w <= limit && d.h <= limit) {
      SDL_RenderCopyExF(renderer, t, nullptr, &d, 0, nullptr, how);
      return;
    }
    int tw = 1, th = 1;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    SDL_Rect src{0, 0, tw, th};
    SDL_FRect cut = d;
    clipAxis(d.x, d.w, x0, x1, tw, flip & SDL_FLIP_HORIZONTAL, src.x, src.w, cut.x, cut.w);
    clipAxis(d.y, d.h, y0, y1, th, flip & SDL_FLIP_VERTICAL, src.y, src.h, cut.y, cut.h);
    SDL_RenderCopyExF(renderer, t, &src, &cut, 0, nullptr, how);
  }

  // One axis of the cut: the whole texels that cover the visible span [lo, hi] of the
  // destination [at, at + len], and the destination span those texels fill exactly.
  static void clipAxis(float at, float len, float lo, float hi, int texels, bool flipped,
                       int& srcAt, int& srcLen, float& outAt, float& outLen) {
    float u0 = (std::max(at, lo) - at) / len, u1 = (std::min(at + len, hi) - at) / len;
    if (flipped) std::tie(u0, u1) = std::pair(1 - u1, 1 - u0);
    srcAt = std::clamp(static_cast<int>(std::floor(u0 * texels)), 0, texels - 1);
    srcLen = std::clamp(static_cast<int>(std::ceil(u1 * texels)) - srcAt, 1, texels - srcAt);
    float v0 = static_cast<float>(srcAt) / texels, v1 = static_cast<float>(srcAt + srcLen) / texels;
    if (flipped) std::tie(v0, v1) = std::pair(1 - v1, 1 - v0);
    outAt = at + v0 * len;
    outLen = (v1 - v0) * len;
  }

  // Where a text's raster goes (logical pixels) and the point it turns about; false when
  // it draws nothing.
  const Entry* placeText(const DrawItem& item, SDL_FRect& dst, SDL_FPoint& pivot) {
    const float want = item.fontPx * pxScale;
    if (item.text.empty() || !(want >= 1) || surelyOffView(item)) return nullptr;
    const int px = textPx(want);
    const Entry& e = textTexture(item.text, px, item.bold, item.anchor);
    if (!e.texture) return nullptr;
    const float k = item.fontPx / static_cast<float>(px);  // logical pixels per texel
    const float w = e.w * k, h = e.h * k, pad = e.pad * k;
    const float gw = w - 2 * pad, gh = h - 3 * pad;  // the glyphs without outline and shadow
    float x0 = item.center.x - gw / 2, y0 = item.center.y - gh / 2;
    switch (item.anchor) {
      case TextAnchor::Left:
      case TextAnchor::TopLeft:
      case TextAnchor::BottomLeft:
        x0 = item.center.x;
        break;
      case TextAnchor::Right:
      case TextAnchor::TopRight:
      case TextAnchor::BottomRight:
        x0 = item.center.x - gw;
        break;
      default:
        break;
    }
    switch (item.anchor) {
      case TextAnchor::Top:
      case TextAnchor::TopLeft:
      case TextAnchor::TopRight:
        y0 = item.center.y;
        break;
      case TextAnchor::Bottom:
      case TextAnchor::BottomLeft:
      case TextAnchor::BottomRight:
        y0 = item.center.y - gh;
        break;
      default:
        break;
    }
    dst = {x0 - pad, y0 - pad, w, h};
    pivot = {item.center.x - dst.x, item.center.y - dst.y};
    return &e;
  }

  static SDL_FRect snapped(SDL_FRect d, SDL_Point texels) {
    return {std::floor(d.x + (d.w - static_cast<float>(texels.x)) / 2 + 0.5f),
            std::floor(d.y + (d.h - static_cast<float>(texels.y)) / 2 + 0.5f),
            static_cast<float>(texels.x), static_cast<float>(texels.y)};
  }

  void drawText(const DrawItem& item) {
    SDL_FRect dst;
    SDL_FPoint pivot;
    const Entry* e = placeText(item, dst, pivot);
    if (!e) return;
    tint(e->texture, item.color);
    copy(e->texture, dst, item.angle, &pivot, SDL_FLIP_NONE);
  }

  static bool drawable(const DrawItem& item) {
    // Anything not finite or fully transparent draws nothing.
    return finite(item.center) && finite(item.size) && finite(item.angle) && finite(item.fontPx) &&
           finite(item.color.r) && finite(item.color.g) && finite(item.color.b) && item.color.a > 0;
  }

  void drawItem(const DrawItem& item) {
    if (!drawable(item)) return;
    if (item.kind == DrawItem::Kind::Text)
      drawText(item);
    else
      drawSprite(item);
  }

  // The logical screen placed in the output: scale, letterbox offset, the items' clip.
  SDL_Rect layout(const DrawList& list) {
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
  int outW = 1, outH = 1;

  // The output pixels an item may touch (see Painter::bounds), for the current layout.
  // `whole`, when given, is set for an item whose picture is stretched on the way: SDL's
  // software renderer places the texels of a stretched copy differently when a clip cuts
  // it, so such an item must be drawn wholly inside a region or not at all.
  PixelRect boundsOf(const DrawItem& item, const SDL_Rect& clip, bool* whole = nullptr) {
    if (whole) *whole = false;
    if (!drawable(item)) return {};
    SDL_FRect d;  // logical pixels
    SDL_FPoint pivot;
    int texW = 0, texH = 0;  // the raster's size; 0: a quad, one colour however stretched
    if (item.kind == DrawItem::Kind::Text) {
      const Entry* e = placeText(item, d, pivot);
      if (!e) return {};
      texW = e->w;
      texH = e->h;
    } else {
      const float aw = std::fabs(item.size.x), ah = std::fabs(item.size.y);
      if (aw * pxScale < 0.5f || ah * pxScale < 0.5f) return {};
      if (item.kind == DrawItem::Kind::Sprite && !item.sprite) return {};
      // Off the screen: nothing to bound, and its raster is not kept for it.
      if (item.kind == DrawItem::Kind::Sprite && offView(item)) return {};
      if (item.kind == DrawItem::Kind::Sprite) {
        const Entry* e = touch(item.sprite, quantise(aw * pxScale), quantise(ah * pxScale));
        texW = e ? e->w : -1;  // not rasterised yet: taken as stretched
        texH = e ? e->h : -1;
        if (e && item.sprite->svg) texW = texH = 0;  // copied texel for texel
        // Filled as a quad: a turned one is a stretched one-texel picture.
        if (e && e->uniform && std::fmod(item.angle, 360.0f) != 0) texW = texH = 1;
      }
      d = {item.center.x - aw / 2, item.center.y - ah / 2, aw, ah};
      pivot = {aw / 2, ah / 2};
    }
    float x0 = offX + d.x * pxScale, y0 = offY + d.y * pxScale;
    float x1 = x0 + d.w * pxScale, y1 = y0 + d.h * pxScale;
    // A turned quad is a stretched one-texel picture (see fillQuad).
    if (item.kind == DrawItem::Kind::Quad && std::fmod(item.angle, 360.0f) != 0) texW = texH = 1;
    if (whole && texW != 0)
      *whole = texW != static_cast<int>(d.w * pxScale) || texH != static_cast<int>(d.h * pxScale) ||
               d.w * pxScale > 2 * std::max(view.w, view.h) ||
               d.h * pxScale > 2 * std::max(view.w, view.h);
    if (std::fmod(item.angle, 360.0f) != 0) {
      const float cx = x0 + pivot.x * pxScale, cy = y0 + pivot.y * pxScale;
      float r = 0;
      for (float px : {x0, x1})
        for (float py : {y0, y1}) r = std::max(r, std::hypot(px - cx, py - cy));
      x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
    }
    constexpr float kMargin = 3;  // truncation, and the snap of a raster to whole pixels
    const float lo = -1e6f, hi = 1e6f;
    const PixelRect box{static_cast<int>(std::floor(std::clamp(x0 - kMargin, lo, hi))),
                        static_cast<int>(std::floor(std::clamp(y0 - kMargin, lo, hi))), 0, 0};
    PixelRect b = box;
    b.w = static_cast<int>(std::ceil(std::clamp(x1 + kMargin, lo, hi))) - box.x;
    b.h = static_cast<int>(std::ceil(std::clamp(y1 + kMargin, lo, hi))) - box.y;
    return intersect(b, {clip.x, clip.y, clip.w, clip.h});
  }

  // Whether `now` would show as `shown` does to within a pixel of the output: the same
  // pictures in the same order, the same 8-bit colours, an SVG sprite at the same raster
  // size on the same whole pixels, anything else moved, grown or turned by less than one
  // output pixel at its rim.
  bool looksSame(const DrawItem& a, const DrawItem& b) {
    if (a.kind != b.kind || a.sprite != b.sprite || a.ui != b.ui || a.bold != b.bold ||
        a.anchor != b.anchor || a.text != b.text)
      return false;
    if (drawable(a) && drawable(b) && offView(a) && offView(b)) return true;
    for (auto [x, y] : {std::pair(a.color.r, b.color.r), std::pair(a.color.g, b.color.g),
                        std::pair(a.color.b, b.color.b), std::pair(a.color.a, b.color.a)})
      if (channel(x) != channel(y)) return false;
    if (!drawable(a) || !drawable(b)) return drawable(a) == drawable(b);
    const float s = pxScale;
    float rim = 0;  // output pixels from the centre to the farthest corner
    if (a.kind == DrawItem::Kind::Text) {
      const float want = a.fontPx * s, other = b.fontPx * s;
      if (!(want >= 1) || !(other >= 1)) return (want >= 1) == (other >= 1);
      const int px = textPx(want);
      if (px != textPx(other)) return false;
      const Entry* e = touchText(a.text, px, a.bold, a.anchor);
      if (!e) return false;
      const float grow = std::fabs(a.fontPx - b.fontPx) * s / static_cast<float>(px);
      if (grow * static_cast<float>(std::max(e->w, e->h)) >= 1) return false;
      rim = std::hypot(static_cast<float>(e->w), static_cast<float>(e->h)) * a.fontPx * s / px;
    } else {
      const float aw = std::fabs(a.size.x) * s, ah = std::fabs(a.size.y) * s;
      const float bw = std::fabs(b.size.x) * s, bh = std::fabs(b.size.y) * s;
      if ((a.size.x < 0) != (b.size.x < 0) || (a.size.y < 0) != (b.size.y < 0)) return false;
      const bool upright = std::fmod(a.angle, 360.0f) == 0 && std::fmod(b.angle, 360.0f) == 0;
      if (a.kind == DrawItem::Kind::Sprite && a.sprite && a.sprite->svg && upright) {
        // Copied texel for texel on whole pixels: the same raster at the same place is
        // the same picture, however the size and centre wobble in between.
        const int qw = quantise(aw), qh = quantise(ah);
        if (qw != quantise(bw) || qh != quantise(bh)) return false;
        const Entry* e = touch(a.sprite, qw, qh);
        if (!e) return false;
        const SDL_Point texels{e->w, e->h};
        const SDL_FRect pa = snapped(
            {offX + a.center.x * s - aw / 2, offY + a.center.y * s - ah / 2, aw, ah}, texels);
        const SDL_FRect pb = snapped(
            {offX + b.center.x * s - bw / 2, offY + b.center.y * s - bh / 2, bw, bh}, texels);
        return pa.x == pb.x && pa.y == pb.y;
      }
      if (std::fabs(aw - bw) >= 1 || std::fabs(ah - bh) >= 1) return false;
      rim = std::hypot(aw, ah) / 2;
    }
    if (std::fabs(a.center.x - b.center.x) * s >= 1 || std::fabs(a.center.y - b.center.y) * s >= 1)
      return false;
    constexpr float kRadians = 3.14159265f / 180;
    return std::fabs(a.angle - b.angle) * kRadians * rim < 1;
  }

  // Whether an item lies wholly outside the screen, turned any way (false when unsure).
  // Whether a text lies wholly outside the screen by a measure taken without its raster
  // (every glyph as wide as one and a half times the size), so that a text parked off
  // the screen is never rasterised, nor its raster kept (false when unsure).
  bool surelyOffView(const DrawItem& item) const {
    size_t longest = 0, lines = 1, run = 0;
    for (const unsigned char c : item.text) {
      if (c == '\n') {
        ++lines;
        run = 0;
      } else if ((c & 0xC0) != 0x80) {
        longest = std::max(longest, ++run);
      }
    }
    const float want = item.fontPx * pxScale;
    const float w = (static_cast<float>(longest) * 1.5f + 4) * want;
    const float h = (static_cast<float>(lines) * 1.5f + 4) * want;
    const float r = std::hypot(w, h) + 4;
    const float cx = offX + item.center.x * pxScale, cy = offY + item.center.y * pxScale;
    return cx + r < view.x || cy + r < view.y || cx - r > view.x + view.w ||
           cy - r > view.y + view.h;
  }

  bool offView(const DrawItem& item) {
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
      const int px = textPx(want);
      // Looked up without keeping it: a text's raster stays for being drawn, not for
      // being found off the screen.
      const auto it = texts.find(TextKey{item.text, px, item.bold, item.anchor});
      if (it == texts.end()) return false;
      const Entry* e = &it->second;
      r = std::hypot(static_cast<float>(e->w), static_cast<float>(e->h)) * want / px;
    } else {
      r = std::hypot(item.size.x, item.size.y) * pxScale / 2;
    }
    r += 4;
    return cx + r < view.x || cy + r < view.y || cx - r > view.x + view.w ||
           cy - r > view.y + view.h;
  }

  // Text sizes go in the sprites' steps too (a growing text makes a handful of rasters);
  // the raster is then scaled to the size asked for.
  static int textPx(float want) { return std::min(quantise(want), 512); }

  const Entry* touchText(const std::string& s, int px, bool bold, TextAnchor anchor) {
    auto it = texts.find(TextKey{s, px, bold, anchor});
    if (it == texts.end()) return nullptr;
    it->second.lastUsed = frame;
    return &it->second;
  }

  // The base layer: the first items of the list that have stayed the same since the scene
  // began (a backdrop, a board's frame), drawn over the background into a picture of the
  // output, so that a region repaired costs one opaque copy of it and the items drawn over
  // it. The picture then stands in for those items' own rasters, which go: a backdrop
  // larger than the screen and a board cost more than the picture of the whole output.
  struct Base {
    SDL_Texture* texture = nullptr;
    std::vector<DrawItem> items;  // what it holds, over `background`
    Color background;
    SDL_Rect clip{};
    int w = 0, h = 0;
  };
  Base base;
  Uint32 outputFormat = SDL_PIXELFORMAT_ARGB8888;  // the pixels the renderer draws into
  bool software = false;
  size_t steadyPrefix = 0;  // items unchanged over the last `steadyFor` repairs
  int steadyFor = 0;
  // Leading items unchanged over every repair since the scene began (or the output last
  // changed size): only those go into the base. Items that changed once (gems falling in,
  // a pulsing logo) are kept out, so the rasters the base replaces are seldom needed
  // again, and no player action has to wait for a backdrop to be rasterised anew.
  static constexpr size_t kAll = static_cast<size_t>(-1);
  size_t survivors = kAll;
  uint64_t restedAt = 0;  // the frame rest() last let go after

  void dropBase() {
    if (base.texture) SDL_DestroyTexture(base.texture);
    base = Base{};
  }

  bool baseHolds(const DrawList& list, const SDL_Rect& clip) const {
    const size_t k = base.items.size();
    return base.texture && base.w == outW && base.h == outH && base.background == list.background &&
           base.clip.x == clip.x && base.clip.y == clip.y && base.clip.w == clip.w &&
           base.clip.h == clip.h && k <= list.items.size() &&
           std::equal(base.items.begin(), base.items.end(), list.items.begin());
  }

  // The items of `now` the base layer holds for this repair (0: none). `prefix` is how
  // many items lead both lists unchanged. Once the leading items that have never changed
  // in the scene have also stayed the same over a few repairs, they are drawn into a new
  // base; a base that no longer matches the list goes.
  size_t baseFor(const DrawList& now, const SDL_Rect& clip, size_t prefix) {
    // Fewer are not worth a picture of the whole output (a backdrop and a board are).
    constexpr size_t kMinItems = 2;
    constexpr int kSteadyRepairs = 6;
    if (!software) return 0;
    if (base.texture && baseHolds(now, clip)) return base.items.size();
    if (base.texture && (base.w != outW || base.h != outH || !SDL_RectEquals(&base.clip, &clip)))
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
    SDL_Texture* t =
        SDL_CreateTexture(renderer, outputFormat, SDL_TEXTUREACCESS_TARGET, outW, outH);
    if (!t) return 0;
    if (SDL_SetRenderTarget(renderer, t) != 0) {
      SDL_DestroyTexture(t);
      return 0;
    }
    clearTo(now.background, nullptr);
    SDL_RenderSetClipRect(renderer, &clip);
    for (size_t i = 0; i < steadyPrefix; ++i) drawItem(now.items[i]);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    base.texture = t;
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
  void releaseUnder(const DrawList& now, size_t held) {
    const auto keyOf = [&](const DrawItem& item) -> std::optional<SpriteKey> {
      if (item.kind != DrawItem::Kind::Sprite || !item.sprite) return std::nullopt;
      const int w = quantise(std::fabs(item.size.x) * pxScale);
      const int h = quantise(std::fabs(item.size.y) * pxScale);
      return SpriteKey{item.sprite, item.sprite->svg ? w : 0, item.sprite->svg ? h : 0};
    };
    size_t freed = 0;
    for (size_t i = 0; i < held; ++i) {
      const auto key = keyOf(now.items[i]);
      if (!key) continue;
      const bool over = std::any_of(now.items.begin() + static_cast<ptrdiff_t>(held),
                                    now.items.end(), [&](const DrawItem& item) {
                                      const auto k = keyOf(item);
                                      return k && *k == *key;
                                    });
      auto it = sprites.find(*key);
      if (over || it == sprites.end()) continue;
      freed += it->second.bytes;
      drop(it->second);
      sprites.erase(it);
    }
    if (freed > (1u << 20)) giveBack();
  }

  void clearTo(const Color& bg, const SDL_Rect* area) {
    SDL_RenderSetClipRect(renderer, area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, channel(bg.r), channel(bg.g), channel(bg.b), 255);
    if (area)
      SDL_RenderFillRect(renderer, area);
    else
      SDL_RenderClear(renderer);
  }
};

Painter::Painter(SDL_Renderer* renderer, Report report) : impl_(std::make_unique<Impl>()) {
  impl_->renderer = renderer;
  impl_->report = std::move(report);
  impl_->threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  // The base layer is only for a software renderer, in the pixel format it draws into
  // (the window's own pixels; a renderer on a surface is taken to draw into ARGB8888).
  SDL_RendererInfo info{};
  impl_->software =
      SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (SDL_Window* w = SDL_RenderGetWindow(renderer); w && impl_->software)
    if (SDL_Surface* out = SDL_GetWindowSurface(w)) impl_->outputFormat = out->format->format;
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_FillRect(s, nullptr, 0xffffffffu);
    impl_->white = impl_->upload(s);
    SDL_FreeSurface(s);
  }
}

Painter::~Painter() {
  for (auto& [k, e] : impl_->sprites)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [k, e] : impl_->texts)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [k, m] : impl_->masters) impl_->dropMaster(m);
  impl_->dropBase();
  if (impl_->white) SDL_DestroyTexture(impl_->white);
}

void Painter::draw(const DrawList& list) {
  Impl& m = *impl_;
  ++m.frame;
  const SDL_Rect clip = m.layout(list);
  m.prefetch(list);
  // The whole output takes the background (the bars beside a letterboxed screen too);
  // the items are kept inside the screen.
  m.clearTo(list.background, nullptr);
  SDL_RenderSetClipRect(m.renderer, &clip);
  for (const DrawItem& item : list.items) m.drawItem(item);
  m.evict();
}

PixelRect Painter::bounds(const DrawList& list, const DrawItem& item) {
  return impl_->boundsOf(item, impl_->layout(list));
}

namespace {

// Calls `changed` with every item of `shown` and `now` outside one common subsequence of
// the two lists: what was taken away, what came, what differs in place. Every pixel that
// no such item covers has the same items over it, in the same order, in both frames. A
// gap of a few items (a sparkle born or gone in the middle of the list) is stepped over,
// so it does not make every later item count as changed.
template <class F>
void forEachChange(const std::vector<DrawItem>& shown, const std::vector<DrawItem>& now,
                   F&& changed) {
  constexpr size_t kLookAhead = 32;
  size_t i = 0, j = 0;
  while (i < shown.size() && j < now.size()) {
    if (shown[i] == now[j]) {
      ++i, ++j;
      continue;
    }
    size_t gone = 0, came = 0;
    for (size_t d = 1; d <= kLookAhead && !gone && !came; ++d) {
      if (i + d < shown.size() && shown[i + d] == now[j])
        gone = d;
      else if (j + d < now.size() && shown[i] == now[j + d])
        came = d;
    }
    if (gone) {
      for (; gone; --gone) changed(shown[i++]);
    } else if (came) {
      for (; came; --came) changed(now[j++]);
    } else {
      changed(shown[i++]);
      changed(now[j++]);
    }
  }
  for (; i < shown.size(); ++i) changed(shown[i]);
  for (; j < now.size(); ++j) changed(now[j]);
}

}  // namespace

const Damage& Painter::drawChanges(const DrawList& shown, const DrawList& now) {
  Impl& m = *impl_;
  // The lists of a frame are kept in the painter: drawing a frame allocates nothing.
  Damage& damage = m.damage;
  damage.full = false;
  damage.rects.clear();
  size_t prefix = 0;
  while (prefix < shown.items.size() && prefix < now.items.size() &&
         shown.items[prefix] == now.items[prefix])
    ++prefix;
  if (shown.width != now.width || shown.height != now.height ||
      !(shown.background == now.background)) {
    damage.full = true;
    m.survivors = Impl::kAll;  // a new screen: what lasts on it is counted afresh
  } else {
    const SDL_Rect clip = m.layout(now);  // a new scene starts counting what lasts in it
    // The first frame of a scene is compared with the last of the one before: no measure
    // of what lasts.
    if (shown.scene == now.scene) m.survivors = std::min(m.survivors, prefix);
    std::vector<PixelRect>& changed = m.changed;
    changed.clear();
    forEachChange(shown.items, now.items,
                  [&](const DrawItem& item) { changed.push_back(m.boundsOf(item, clip)); });
    mergeDamageInto(damage, changed, m.outW, m.outH);
  }
  if (damage.full) {
    draw(now);
    return damage;
  }
  if (damage.rects.empty()) return damage;
  ++m.frame;
  const SDL_Rect clip = m.layout(now);
  const size_t under = m.baseFor(now, clip, prefix);  // items the base layer holds
  std::vector<PixelRect>& where = m.where;
  std::vector<char>& whole = m.whole;
  where.assign(now.items.size(), PixelRect{});
  whole.assign(now.items.size(), 0);
  for (size_t i = under; i < now.items.size(); ++i) {  // the base's items are drawn
    bool w = false;
    where[i] = m.boundsOf(now.items[i], clip, &w);
    whole[i] = w;
  }
  // A stretched item a region cuts takes the region out to all of it, which may reach
  // more such items: grow until none is cut.
  for (bool grew = true; grew;) {
    grew = false;
    for (PixelRect& r : damage.rects)
      for (size_t i = under; i < where.size(); ++i)
        if (whole[i] && overlaps(where[i], r) && !(intersect(where[i], r) == where[i])) {
          r = unite(r, where[i]);
          grew = true;
        }
    if (grew) {
      m.changed.swap(damage.rects);
      mergeDamageInto(damage, m.changed, m.outW, m.outH);
    }
    if (damage.full) {
      draw(now);
      return damage;
    }
  }
  for (const PixelRect& r : damage.rects) {
    const SDL_Rect area{r.x, r.y, r.w, r.h};
    if (under) {
      SDL_RenderSetClipRect(m.renderer, nullptr);
      SDL_RenderCopy(m.renderer, m.base.texture, &area, &area);
    } else {
      m.clearTo(now.background, &area);
    }
    const PixelRect inside = intersect(r, {clip.x, clip.y, clip.w, clip.h});
    if (inside.empty()) continue;
    const SDL_Rect itemClip{inside.x, inside.y, inside.w, inside.h};
    SDL_RenderSetClipRect(m.renderer, &itemClip);
    for (size_t i = under; i < now.items.size(); ++i)
      if (overlaps(where[i], inside)) m.drawItem(now.items[i]);
  }
  m.evict();
  return damage;
}

bool Painter::looksSame(const DrawList& shown, const DrawList& now) {
  Impl& m = *impl_;
  if (shown.width != now.width || shown.height != now.height ||
      !(shown.background == now.background) || shown.items.size() != now.items.size())
    return false;
  m.layout(now);
  for (size_t i = 0; i < now.items.size(); ++i)
    if (!(shown.items[i] == now.items[i]) && !m.looksSame(shown.items[i], now.items[i]))
      return false;
  return true;
}

void Painter::rest() {
  Impl& m = *impl_;
  if (m.restedAt == m.frame) return;  // once a spell of rest
  m.restedAt = m.frame;
  // The base stays: it stands in for the rasters of the items it holds, and a paused game
  // needs it again the moment it goes on.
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
  s.baseItems = impl_->base.items.size();
  return s;
}

void Painter::setBudget(size_t bytes) {
  impl_->budget = bytes;
}

Vec2 Painter::outputToLogical(Vec2 p) const {
  return {(p.x - impl_->offX) / impl_->pxScale, (p.y - impl_->offY) / impl_->pxScale};
}

}  // namespace gt
