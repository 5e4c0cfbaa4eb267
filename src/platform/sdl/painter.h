// Draws a DrawList on an SDL renderer: sprites rasterised at their drawn size, texts, quads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/draw_list.h"
#include "platform/sdl/damage.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace gt {

class TextRaster;

/// Draws lists on one SDL renderer (a window's or a software renderer on a surface).
///
/// Sprites are rasterised from their SVG at the pixel size they are drawn (PNGs are
/// decoded once and scaled), and kept in a cache by sprite and size; entries not used
/// for a while, or the oldest ones when the cache passes its byte budget, are freed.
/// Texts are rendered white with a dark outline and tinted when drawn, each at its own
/// size; a large text whose size keeps changing (a pulse, a growing countdown) is scaled
/// from one larger raster of it instead, so that its steps cost no rendering each. A sprite that
/// cannot be decoded, or a missing font, is reported once through `report` and skipped.
class Painter {
 public:
  using Report = std::function<void(const std::string&)>;
  /// `drawsInto`: the surface a software renderer was made on (SDL_CreateSoftwareRenderer),
  /// so that plain copies can be blended straight into its pixels as they are into a
  /// window's; without it such a renderer's copies all go through SDL, to the same pixels.
  Painter(SDL_Renderer* renderer, Report report, SDL_Surface* drawsInto = nullptr);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// Clears to the list's background and draws its items, the list's logical screen
  /// scaled to fit the renderer's output with its aspect kept (centred, bars beside).
  void draw(const DrawList& list);
  /// Draws `now` over the output still holding `shown` as this painter drew it, touching
  /// only the pixels that can differ: the places of items that appeared, went or changed
  /// (before and after) are cleared to the background and every item over them is drawn
  /// again, in order, clipped to them. Falls back to draw() when most of the screen
  /// changed, or the screen's size or background did. Returns what it drew (kept until
  /// the next call).
  const Damage& drawChanges(const DrawList& shown, const DrawList& now);
  /// Whether `now` would look like `shown` on the output to within a pixel: every item
  /// the same picture, colour and raster, moved, grown or turned by less than an output
  /// pixel (an SVG sprite: on the same whole pixels). Such a frame need not be drawn.
  bool looksSame(const DrawList& shown, const DrawList& now);
  /// The output pixels an item of `list` may touch, with a pixel or two of margin (empty
  /// when it draws nothing); turned items count their whole turning circle.
  PixelRect bounds(const DrawList& list, const DrawItem& item);
  /// An output pixel of the last drawn frame in logical screen pixels.
  Vec2 outputToLogical(Vec2 output) const;

  struct Stats {
    size_t spriteTextures = 0;
    size_t textTextures = 0;
    size_t bytes = 0;              ///< estimated memory of the drawn rasters (the budget's)
    size_t masterBytes = 0;        ///< of the larger rasters big sprites' sizes are scaled from
    uint64_t rasterised = 0;       ///< SVG rasterisations so far
    uint64_t scaled = 0;           ///< sprite rasters scaled from a larger one instead
    size_t baseItems = 0;          ///< items the base layer holds (repairs copy them at once)
    size_t restItems = 0;          ///< items the rest layer holds, the base's among them (0: none)
    uint64_t recycled = 0;         ///< rasters written into the texture of one let go
    size_t spareBytes = 0;         ///< of textures let go, kept for the next rasters
    size_t turnedRasters = 0;      ///< turned copies' rasters kept (software renderer)
    size_t turnedBytes = 0;        ///< of those
    uint64_t turnedMade = 0;       ///< turned rasters made so far
    uint64_t turnedReused = 0;     ///< turned copies drawn from a kept turned raster
    uint64_t turnedRecycled = 0;   ///< turned rasters written into the texture of one gone
    uint64_t textRendered = 0;     ///< texts rendered by the font so far
    uint64_t blendedDirect = 0;    ///< copies blended straight into the output's pixels
    uint64_t stretchTextures = 0;  ///< textures made to scale upright copies into
    uint64_t fromMaster = 0;       ///< pulsing sprites blended straight from their master
    uint64_t hiddenPixels = 0;     ///< repaired pixels an opaque item covered: not copied
  };
  Stats stats() const;
  /// The cache's byte budget (tests lower it to see eviction); by default one screen of
  /// the output's pixels.
  void setBudget(size_t bytes);
  /// Nothing will be drawn for a while (a paused game, a still menu): gives the memory
  /// the last frames freed back to the system. The base layer (a picture of the items
  /// that have not changed since the scene began, standing in for their own rasters)
  /// stays.
  void rest();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gt
