// The painter's insides, shared by its units: the cache's keys and entries, and Painter::Impl.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sdl/painter.h"
#include "platform/sdl/raster_jobs.h"
#include "platform/sdl/stretch.h"
#include "platform/sdl/text_raster.h"
#include "platform/sdl/turn_raster.h"

namespace gt {

namespace paint {

inline SDL_FRect toF(const SDL_Rect& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
          static_cast<float>(r.h)};
}

constexpr int kMaxTextureSide = 2048;
// Above this many pixels a side, an SVG sprite's sizes are scaled down from a few
// larger master rasters on a ladder of sizes (its own declared size times powers of
// 1.25): a pulsing logo or a shrinking bar then costs a handful of SVG rasterisations,
// not one a size. The ladder depends on the sprite and size alone, so a size always
// gives the same pixels whatever was drawn before, and a frame drawn in part equals the
// same frame drawn whole.
constexpr int kLadderFrom = 128;

inline bool finite(float v) {
  return std::isfinite(v);
}
inline bool finite(Vec2 v) {
  return finite(v.x) && finite(v.y);
}

inline Uint8 channel(float c) {
  return static_cast<Uint8>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Sizes above 32 px go in steps of 4 px, so a scale tween makes a handful of rasters,
// not one per frame; an SVG raster is then copied texel for texel (see Impl::copy).
inline int quantise(float px) {
  int v = std::max(1, static_cast<int>(std::lround(px)));
  if (v > 32) v = (v + 2) / 4 * 4;
  return std::min(v, kMaxTextureSide);
}

// Text sizes go in the sprites' steps too (a growing text makes a handful of rasters);
// the raster is then scaled to the size asked for.
inline int textPx(float want) {
  return std::min(quantise(want), 512);
}

// A text whose size step keeps changing (a pulsing title, a growing countdown) is drawn
// from one raster of a larger step, scaled down to each size. Bilinear scaling stays
// sharp down to two thirds: each output pixel still reads the texels next to it, and
// the outline, a twenty-fourth of the size, loses less than a pixel. Two thirds also
// holds the menu's whole pulse (0.83 to 1.17 of the title's size) in one raster; three
// quarters would not.
constexpr int kTextSteppedFrom = 32;  // smaller texts are always made at their own size
inline bool textCovers(int raster, int px) {
  return raster >= px && px * 3 >= raster * 2;
}
// The largest text step at most `px` (above kTextSteppedFrom).
inline int textStepBelow(int px) {
  return std::min(px / 4 * 4, 512);
}

// Anything not finite or fully transparent draws nothing.
inline bool drawable(const DrawItem& item) {
  return finite(item.center) && finite(item.size) && finite(item.angle) && finite(item.fontPx) &&
         finite(item.color.r) && finite(item.color.g) && finite(item.color.b) && item.color.a > 0;
}

// Where a raster of `texels` copied texel for texel goes on whole output pixels, centred
// on the destination `d` (output pixels).
inline SDL_FRect snapped(SDL_FRect d, SDL_Point texels) {
  return {std::floor(d.x + (d.w - static_cast<float>(texels.x)) / 2 + 0.5f),
          std::floor(d.y + (d.h - static_cast<float>(texels.y)) / 2 + 0.5f),
          static_cast<float>(texels.x), static_cast<float>(texels.y)};
}

// Gives the pages of freed pictures back to the system, which glibc would keep.
void giveBack();

// One axis of a copy cut to the screen: the whole texels that cover the visible span
// [lo, hi] of the destination [at, at + len], and the destination span those texels fill
// exactly.
void clipAxis(float at, float len, float lo, float hi, int texels, bool flipped, int& srcAt,
              int& srcLen, float& outAt, float& outLen);

// A sprite's raster in the cache: the sprite at w by h output pixels.
struct SpriteKey {
  SpriteRef sprite = nullptr;  // nullptr: the item has no sprite raster
  int w = 0, h = 0;            // 0, 0: a PNG decoded at its own size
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

// The raster each large text step of a list is drawn from, noted once a pass. A handful
// of texts a list: a walk finds one, and the slots (their strings too) are reused from
// pass to pass, so noting allocates nothing once the texts have been seen.
class TextPicks {
 public:
  void clear() { used_ = 0; }
  /// Notes that the step `k` is drawn from the raster of step `from`; of two notes of one
  /// step, the smaller raster wins.
  void note(const TextKeyView& k, int from) {
    if (int* at = find(k)) {
      *at = std::min(*at, from);
      return;
    }
    if (used_ == slots_.size()) slots_.emplace_back();
    Slot& s = slots_[used_++];
    s.text.assign(k.text);
    s.px = k.px;
    s.bold = k.bold;
    s.anchor = k.anchor;
    s.from = from;
  }
  const int* find(const TextKeyView& k) const {
    for (size_t i = 0; i < used_; ++i) {
      const Slot& s = slots_[i];
      if (s.px == k.px && s.bold == k.bold && s.anchor == k.anchor && s.text == k.text)
        return &s.from;
    }
    return nullptr;
  }
  /// The step whose raster `k` is drawn from: the one noted, else its own.
  int rasterFor(const TextKeyView& k) const {
    const int* at = find(k);
    return at ? *at : k.px;
  }
  int* find(const TextKeyView& k) {
    return const_cast<int*>(static_cast<const TextPicks&>(*this).find(k));
  }
  void swap(TextPicks& o) noexcept {
    slots_.swap(o.slots_);
    std::swap(used_, o.used_);
  }

 private:
  struct Slot {
    std::string text;
    int px = 0;
    bool bold = false;
    TextAnchor anchor{};
    int from = 0;
  };
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// What the painter knows of a large text item's sizes (the n-th item of a string, weight
// and anchor in the list): the step it was last drawn at, and, while its step keeps
// changing, the raster it is drawn from (`grown`) and the span of steps that raster was
// chosen to hold.
struct TextMotion {
  int lastPx = 0;
  uint64_t lastPass = 0;   // 0: never noted
  uint64_t changedAt = 0;  // the pass its step last moved to a near one
  int lo = 0, hi = 0;      // steps seen since the span last started
  int grown = 0;           // 0: drawn at its own size
};

// A large raster on the ladder that an SVG sprite's smaller sizes are scaled from.
struct Master {
  SDL_Surface* surface = nullptr;
  uint64_t lastUsed = 0;
  std::string path;
  std::vector<RowInk> inks;  // each row's, for scalings blended straight from it
  PixelRect core;            // opaque texels all: what its scalings hide of what is under
};

struct Entry {
  SDL_Texture* texture = nullptr;  // nullptr: the picture could not be made (reported once)
  int w = 0, h = 0, pad = 0;
  bool opaque = false;  // every pixel fully covered: copied without blending when untinted
  // Every pixel the same colour (a veil, a plain panel): no texture is kept, the sprite
  // is filled as a rectangle of that colour.
  bool uniform = false;
  Color fill{1, 1, 1, 1};
  // Where the raster's texels are not wholly clear (turn_raster.h). A soft glow's copy,
  // turned any way, touches only the circle of its reach, not the box of its corners.
  Ink ink;
  size_t bytes = 0;
  uint64_t lastUsed = 0;  // drawn, or on the screen unchanged (the frame keeps it)
  // Last drawn into the window: a sprite's raster kept only by items off the screen goes
  // after kMaxIdle frames of that (it is made again only when drawn on the screen).
  uint64_t lastDrawn = 0;
  std::string path;  // the sprite's path and size when made, to catch a reused address
  size_t sourceSize = 0;
  // A sliced raster's answer for the block of texels last asked whether it is alike along
  // an axis (see Impl::alikeAlong): asked for every repair of a bar, found once.
  struct Alike {
    int axis = -1;  // 0: columns alike across a row; 1: rows alike down a column
    SDL_Rect block{};
    bool yes = false;
  };
  mutable Alike alike;
};

// A text's raster for one item: the entry and the step it was made at.
struct TextPick {
  const Entry* entry = nullptr;
  int px = 0;
};

// One axis of a sliced sprite as drawn: up to three spans of the raster's texels (the
// near edge, the middle, the far edge) and the whole output pixels each fills.
struct SliceAxis {
  struct Span {
    int from = 0, texels = 0;  // in the raster
    int at = 0, len = 0;       // in the output
    friend bool operator==(const Span&, const Span&) = default;
  };
  Span spans[3];  // the first `count`; the others stay empty
  int count = 0;
  bool stretched = false;  // some span is not copied texel for texel
  friend bool operator==(const SliceAxis&, const SliceAxis&) = default;
};
struct Slices {
  SliceAxis x, y;
  bool stretched() const { return x.stretched || y.stretched; }
  friend bool operator==(const Slices&, const Slices&) = default;
};

// What decides a turned raster's pixels: the source texels, the size they are scaled to,
// the turn, the flip and the tint.
struct TurnKey {
  SDL_Texture* source = nullptr;
  SDL_Rect src{};
  int w = 0, h = 0;
  double angle = 0;
  float pivotX = 0, pivotY = 0;
  int flip = 0;
  Uint32 tint = 0;   // colour and alpha modulation, a byte each
  float reach = -1;  // of the ink the raster is cut to (see cutToReach); -1: not cut
  friend bool operator==(const TurnKey& a, const TurnKey& b) {
    return a.source == b.source && SDL_RectEquals(&a.src, &b.src) && a.w == b.w && a.h == b.h &&
           a.angle == b.angle && a.pivotX == b.pivotX && a.pivotY == b.pivotY && a.flip == b.flip &&
           a.tint == b.tint && a.reach == b.reach;
  }
};

}  // namespace paint

struct Painter::Impl {
  using SpriteKey = paint::SpriteKey;
  using Entry = paint::Entry;
  using Master = paint::Master;
  using Slices = paint::Slices;

  SDL_Renderer* renderer = nullptr;
  SDL_Surface* drawsInto = nullptr;  // a software renderer's surface, when it was made on one
  Report report;
  TextRaster text;
  SDL_Texture* white = nullptr;
  using SpriteMap = std::unordered_map<SpriteKey, Entry, paint::SpriteKeyHash>;
  SpriteMap sprites;
  // Entries let go, kept for the next rasters: a pulsing logo makes a raster at each new
  // size and lets one go, and its frames then allocate nothing for the entry.
  std::vector<decltype(sprites)::node_type> spareEntries;
  // `e` as the entry for `key` of `s` from now on (one let go, where there is), with the
  // sprite's path written into the room that entry's path has.
  Entry& keepSprite(const SpriteKey& key, SpriteRef s, Entry e);
  size_t largestBound = 0;  // no entry of sprites or texts holds more bytes
  // The entries of the sprite rasters last looked up, a slot for each hash: a repair looks
  // up the raster of every item it may draw, the same few dozen gems frame after frame,
  // and a window woken from a sleep finds the map's scattered nodes out of its caches.
  // Emptied whenever an entry leaves `sprites` (the map's nodes stay where they are else).
  struct Found {
    SpriteKey key;
    Entry* entry = nullptr;
  };
  std::array<Found, 64> found{};
  Entry* findSprite(const SpriteKey& key);
  void forgetFound() { found.fill({}); }
  std::unordered_map<paint::TextKey, Entry, paint::TextKeyHash, paint::TextKeyEqual> texts;
  std::unordered_map<SpriteKey, Master, paint::SpriteKeyHash> masters;
  // Large text items' sizes, keyed with the item's place among those of its string in
  // px; `pass` moves on with every list noted.
  std::unordered_map<paint::TextKey, paint::TextMotion, paint::TextKeyHash, paint::TextKeyEqual>
      motions;
  // The step each large text of the last list noted is drawn from, by text and its own
  // step; and the same for the list before it (what the frame shown drew).
  paint::TextPicks picks, picksBefore;
  uint64_t pass = 0;
  bool outgrown = false;  // some text took a new raster: evict() lets its others go
  uint64_t textRendered = 0;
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
  std::vector<size_t> hiders;  // items that may cover a part opaquely (see hiddenBy)
  std::vector<std::pair<uint64_t, size_t>> agesSpare;  // evict()'s list, storage kept
  // Raster textures let go, kept a few frames for the next raster that fits in one: a
  // pulse's sizes come and go by the frame, and a texture written in place costs no
  // memory fresh from the system (page by page, zeroed) and no copy.
  struct Spare {
    SDL_Texture* texture;
    int w, h;
    uint64_t since;  // the frame it was let go in
  };
  std::vector<Spare> spares;
  size_t spareBytes = 0;
  std::unordered_map<uint64_t, SDL_Point> rooms;  // the largest texture made for each
  Spare stretched{};  // what stretchCopy() scales into (since: last used)
  uint64_t rasterised = 0;
  uint64_t scaled = 0;
  uint64_t recycled = 0;         // rasters written into a spare
  uint64_t stretchTextures = 0;  // textures made for `stretched`
  unsigned threads = 1;          // for prefetch(): the machine's cores, at most eight
  std::vector<RasterJob> jobsSpare;
  uint32_t scene = 0;
  bool sceneChanged = false;
  // Logical pixels to output pixels: scale, then the letterbox offset. The painter
  // scales by itself rather than through SDL's logical size, because SDL's software
  // renderer misplaces turned copies under a render scale.
  float pxScale = 1, offX = 0, offY = 0;
  SDL_FRect view{0, 0, 1, 1};  // the logical screen in output pixels
  int outW = 1, outH = 1;

  // The base layer: the first items of the list that have stayed the same since the scene
  // began (a backdrop, a board's frame), drawn over the background into a picture of the
  // output, so that a region repaired costs one opaque copy of it and the items drawn over
  // it. The picture then stands in for those items' own rasters, which go: a backdrop
  // larger than the screen and a board cost more than the picture of the whole output.
  struct Base {
    // Where the picture is: plain pixels in the output's format when the painter reaches
    // the output's pixels (copied under a repair a row at a time), else a texture.
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> pixels;  // outW by outH, rows one after another
    bool held() const { return texture || !pixels.empty(); }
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
  // The rest layer (painter_rest.cpp): the leading items after the base's that stayed the
  // same over a few repairs (a board of gems at rest), drawn over the base, as plain
  // pixels of the box they cover. A repair copies it where it has to, and draws only the
  // items above it (the sparkles, the time bar); it goes when one of its items changes.
  struct Rest {
    std::vector<uint32_t> pixels;  // box.w by box.h
    std::vector<DrawItem> items;   // the list's first items.size(), the base's among them
    PixelRect box;
    size_t under = 0;  // of them, the base's
    int w = 0, h = 0;
  };
  Rest rest;
  size_t restSteadyPrefix = 0;  // items unchanged over the last `restSteadyFor` repairs
  int restSteadyFor = 0;

  // Turned rasters on the software renderer (painter_turned.cpp), kept a few frames:
  // SDL turns a picture anew at every turned copy, though a sparkle stays the same.
  struct Turned {
    paint::TurnKey key;
    SDL_Texture* texture;  // tw by th; the raster is its top-left w by h
    int w, h, tw, th;
    size_t bytes;  // of the texture
    uint64_t lastUsed;
  };
  std::vector<Turned> turned;
  // Textures of turned rasters gone, for the next ones: the sparkles that follow are
  // turned rasters of the same picture, and each fits a texture as wide as its diagonal.
  std::vector<Spare> turnedSpares;
  size_t turnedBytes = 0;
  uint64_t turnedMade = 0, turnedReused = 0, turnedRecycled = 0;
  Spare scratch{};                     // what a turned raster too large to keep is made in
  void retireTurned(const Turned& k);  // its texture to turnedSpares, or gone
  SDL_Texture* turnedTexture(int w, int h, int side, int& tw, int& th);
  std::vector<Uint32> turnSource;    // texels scaled to the copy's size before the turn
  std::vector<uint64_t> turnTexels;  // turnRaster's working room

  void once(const std::string& message) {
    if (reported.insert(message).second && report) report(message);
  }

  // painter.cpp: the logical screen placed in the output: scale, letterbox offset, the
  // items' clip.
  SDL_Rect layout(const DrawList& list);
  void drawWhole(const DrawList& list);

  // painter_cache.cpp: the rasters kept.
  /// The raster a sprite item is drawn from, for the current layout: its drawn size in
  /// output pixels, quantised (0 by 0 for a PNG); for a sliced SVG, its own shape at the
  /// scale its shorter side is drawn at. No sprite for an item of another kind.
  SpriteKey rasterKey(const DrawItem& item);
  const Entry& sprite(const SpriteKey& key);
  const Entry& store(const SpriteKey& key, SpriteRef s, SDL_Surface* surface, Entry e);
  const Entry* touch(const SpriteKey& key);
  void letGoOtherSize(const SpriteKey& key);
  SpriteMap::iterator forgetSprite(SpriteMap::iterator it);
  const Entry& textTexture(const std::string& s, int px, bool bold, TextAnchor anchor);

  // painter_text_sizes.cpp: which raster a text is drawn from.
  /// Notes the steps of the list's large texts (before anything of it is drawn or bounded):
  /// which keep changing size, and the raster each such text is drawn from.
  void noteTexts(const DrawList& list);
  /// The raster an item of text at step `px` is drawn from, made when missing. `shown`:
  /// the item is of the frame drawn before, and gets the raster it was drawn from then.
  paint::TextPick textFor(const DrawItem& item, int px, bool shown = false);
  /// The same, without making anything (entry nullptr when it is not there); `touch`
  /// keeps it from going stale.
  paint::TextPick findText(const DrawItem& item, int px, bool touch);
  void dropOutgrown();
  void sweepMotions(bool sceneChanged);
  SDL_Texture* upload(SDL_Surface* s);
  void forgetRasters();
  template <class Map>
  void evictIdle(Map& map, uint64_t olderThan, bool drawn = false, size_t keepUpTo = 0);
  void evictMasters(uint64_t olderThan);
  size_t limit() const;
  void evict();
  void evictOver(size_t room);

  // painter_ladder.cpp: SVG rasters at a size, and a frame's worth made at once.
  SDL_Surface* decode(SpriteRef s, int w, int h, bool count = true);
  OwnSize& ownOf(SpriteRef s);
  /// The raster of w by h, or nullptr with `*scaleFrom` set: a kept master to scale it
  /// from (or copy, at its own size).
  SDL_Surface* sized(SpriteRef s, int w, int h, SDL_Surface** scaleFrom);
  void masterSize(const OwnSize& own, int w, int h, int& mw, int& mh) const;
  /// The kept master a raster of w by h is scaled from (mw by mh, given back either way),
  /// or nullptr: none kept, or one of a picture since changed (let go then).
  Master* keptMaster(SpriteRef s, const OwnSize& own, int w, int h, int& mw, int& mh);
  SDL_Surface* scaleDown(SDL_Surface* master, int w, int h);
  void prefetch(const DrawList& list, size_t from = 0);  // from: items before it are not drawn
  static size_t masterBytes(const Master& m);
  void dropMaster(Master& m);

  // painter_textures.cpp: rasters written into textures, spares kept.
  SDL_Texture* rasterTexture(int w, int h, uint64_t who, size_t& bytesHeld);
  // (ink: whether the raster's ink is measured, as an SVG sprite's bounds keep to it)
  void fill(Entry& e, SDL_Surface* s, uint64_t who, bool ink);
  void copyInto(Entry& e, SDL_Surface* argb, uint64_t who, bool ink);
  void fillScaled(Entry& e, SDL_Surface* from, int w, int h, uint64_t who);
  static uint64_t whoOf(SpriteRef s) { return reinterpret_cast<uintptr_t>(s); }
  static uint64_t whoOf(std::string_view text) { return std::hash<std::string_view>()(text) | 1; }
  void drop(Entry& e);
  void dropSpares(uint64_t olderThan);
  void trimSpares(size_t cap);
  bool stretchCopy(SDL_Texture* t, SDL_Point size, const SDL_FRect& d);
  bool stretchRoom(const SDL_Rect& out, SDL_Point size);
  bool stretchedOver(SDL_Texture* t, SDL_Point size, const SDL_Rect& out);
  void dropStretched();
  bool putStretched(SDL_Texture* like, const SDL_Rect& into, const SDL_FRect& dst);
  void dropKept();
  void ageSpares();

  // painter_turned.cpp: turned copies from kept turned rasters.
  /// `keptOnly`: not done (false) when the raster is too large to keep. `reach`: of the
  /// source's ink about its centre, the pivot (Entry::Ink; negative: unknown), where a turn
  /// of the source at its own size leaves every pixel farther out clear: such pixels are
  /// neither made, kept nor copied.
  bool turnedCopy(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& d, double angle,
                  SDL_FPoint pivot, int flip, bool keptOnly = false, float reach = -1);
  bool makeTurned(SDL_Texture* t, const SDL_Rect& src, int w, int h, const paint::Turn& turn,
                  SDL_FPoint pivot, int flip, const Uint8 tint[4], SDL_Texture* into);
  void trimTurned();
  /// An upright copy with a colour or alpha tint on the software renderer, neither
  /// stretched nor small nor too large to keep, from a kept tinted raster. False: not done.
  bool tintedCopy(SDL_Texture* t, SDL_Point size, const SDL_FRect& d, int flip);
  void dropTurned(SDL_Texture* source);  // nullptr: every one
  void ageTurned();

  // painter_put.cpp: plain copies blended by blendOver() (blend.h) where SDL's would be.
  SDL_Surface* directTarget();
  SDL_Surface* directPixels();
  bool plainBlended(SDL_Texture* t, int& w, int& h);
  static uint32_t* pixelAt(SDL_Surface* out, int x, int y);
  bool directArea(SDL_Surface* out, const SDL_Rect& at, SDL_Rect& area);
  /// A copy of `src` at its own size, untinted and upright, blended straight into the
  /// renderer's pixels; false when it is not such a copy (SDL's copy is then to be made).
  bool blitDirect(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& d);
  /// blitDirect(), else SDL's copy: true when either was made.
  bool put(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& d);
  uint64_t blendedDirect = 0;

  // painter_items.cpp: one item drawn.
  void drawItem(const DrawItem& item);
  void drawSprite(const DrawItem& item);
  Master* masterPlace(const DrawItem& item, SpriteKey& key, SDL_Rect& at);
  bool drawnFromMaster(const DrawItem& item);
  bool mayHide(const DrawItem& item) const;  // a cheap first look for hiddenBy()
  PixelRect hiddenBy(const DrawItem& item);
  uint64_t hiddenPixels = 0;  // output pixels of repairs not copied from the layers so far
  uint64_t fromMaster = 0;    // sprites blended straight from their master so far
  void drawText(const DrawItem& item);
  void fillQuad(const DrawItem& item, float aw, float ah);
  void tint(SDL_Texture* t, Color c);
  /// A texture's colour and alpha modulation: r, g, b, a.
  using Tint = std::array<Uint8, 4>;
  static Tint tintOf(SDL_Texture* t);
  static void setTint(SDL_Texture* t, const Tint& c);
  static bool tinted(SDL_Texture* t);  // a colour or alpha modulation is set
  void copy(SDL_Texture* t, SDL_Point size, SDL_FRect dst, float angle, const SDL_FPoint* pivot,
            int flip, bool snap = false, float reach = -1);
  paint::TextPick placeText(const DrawItem& item, SDL_FRect& dst, SDL_FPoint& pivot,
                            bool shown = false);
  bool surelyOffView(const DrawItem& item) const;
  bool offView(const DrawItem& item);
  void clearTo(const Color& bg, const SDL_Rect* area);

  // painter_sliced.cpp: sliced sprites.
  /// Whether the item is drawn from `e` in slices (a border, and a picture, not a colour).
  static bool sliced(const DrawItem& item, const Entry& e);
  /// Where the slices of a sliced item go, for the current layout.
  Slices slicesOf(const DrawItem& item, const Entry& e);
  void drawSliced(const DrawItem& item, const Entry& e);
  /// Whether the item's stretched slices show the same pixels wherever a clip cuts them:
  /// the other axis is copied texel for texel and what is stretched is alike along the
  /// stretch (a bar's plain middle). Such an item may be repaired in part.
  bool stretchesEvenly(const DrawItem& item, const Entry& e, const Slices& s);
  /// Where two frames of one sliced item differ (the pixels of a bar near the end that
  /// moved), when that is all that changed between them: false when not so simple.
  bool slicedChange(const DrawItem& a, const DrawItem& b, const SDL_Rect& clip, PixelRect& out);
  /// Whether every line of `block` in `e`'s raster is alike along `axis` (0: each row
  /// holds one colour across the block; 1: each column down it). Software renderer only.
  bool alikeAlong(const Entry& e, int axis, const SDL_Rect& block);
  bool repeatedCopy(const Entry& e, const SDL_Rect& src, const SDL_FRect& dst);

  // painter_changes.cpp: bounds and likeness of items, for repairs.
  PixelRect boundsOf(const DrawItem& item, const SDL_Rect& clip, bool* whole = nullptr,
                     bool shown = false);
  bool looksSame(const DrawItem& a, const DrawItem& b);

  // painter_base.cpp: the base layer.
  void copyBase(const SDL_Rect* area);
  SDL_Surface* plainOutput();
  void putPixels(SDL_Surface* out, const uint32_t* pixels, int width, const PixelRect& held,
                 const PixelRect& in);
  // painter_rest.cpp: the rest layer.
  void dropRest();
  bool restHolds(const DrawList& list, size_t under) const;
  size_t restFor(const DrawList& now, const SDL_Rect& clip, size_t prefix, size_t under,
                 PixelRect& redrawn);
  void copyUnder(const SDL_Rect& area, bool withRest);
  void dropBase();
  bool baseHolds(const DrawList& list, const SDL_Rect& clip) const;
  size_t baseFor(const DrawList& now, const SDL_Rect& clip, size_t prefix);
  void releaseUnder(const DrawList& now, size_t held);
};

}  // namespace gt
