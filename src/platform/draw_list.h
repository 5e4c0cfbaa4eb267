// What one frame draws: a flat list the renderer can compare with the last frame's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"

namespace gt {

enum class TextAnchor {
  Center,
  Left,
  Right,
  Top,
  Bottom,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight
};

/// Where a text's anchor lies along its width and its height, as shares of them: 0 at
/// the left or the top, 0.5 in the middle, 1 at the right or the bottom.
constexpr Vec2 anchorShare(TextAnchor a) {
  constexpr Vec2 kShares[] = {{0.5f, 0.5f}, {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0.5f, 1},
                              {0, 0},       {1, 0},    {0, 1},    {1, 1}};
  static_assert(std::size(kShares) == static_cast<size_t>(TextAnchor::BottomRight) + 1);
  return kShares[static_cast<size_t>(a)];
}

/// A text's shape without its font: the glyphs of its longest line (UTF-8 lead bytes) and
/// its number of lines.
struct TextLines {
  size_t longest = 0;
  size_t lines = 1;
};
constexpr TextLines textLines(std::string_view text) {
  TextLines t;
  size_t run = 0;
  for (const char c : text) {
    if (c == '\n') {
      ++t.lines;
      run = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      t.longest = std::max(t.longest, ++run);
    }
  }
  return t;
}

/// One drawn thing, already placed in logical screen pixels (origin top-left, y down).
struct DrawItem {
  enum class Kind { Sprite, Text, Quad } kind = Kind::Sprite;
  SpriteRef sprite = nullptr;              ///< Sprite: the picture; Quad: none (a filled rectangle)
  std::string text;                        ///< Text: the string (may hold '\n')
  float fontPx = 0;                        ///< Text: glyph height in logical pixels
  TextAnchor anchor = TextAnchor::Center;  ///< Text: which point of the text `center` is
  bool bold = false;
  Vec2 center;      ///< centre of the sprite or quad, anchor point of the text
  Vec2 size;        ///< Sprite/Quad: drawn width and height in logical pixels (negative flips)
  float angle = 0;  ///< degrees, counter-clockwise on screen
  Color color;      ///< tint with alpha (text: text colour times material colour)
  bool ui = false;  ///< part of the screen-space UI layer, drawn over the world
  /// Sprite: sliced (none: stretched whole). The corners keep the scale the picture's
  /// shorter side is drawn at, the edges and the middle stretch along the longer side.
  Border border;
  friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

/// Items in drawing order, back to front: world items by descending z (lower z is
/// nearer the camera and drawn later), ties by creation order; then the UI layer in
/// scene order.
struct DrawList {
  int width = 540;  ///< logical screen size in pixels
  int height = 960;
  Color background{0, 0, 0, 1};
  /// Moves on with every scene loaded: a painter then lets go of what the old one drew.
  uint32_t scene = 0;
  std::vector<DrawItem> items;
  friend bool operator==(const DrawList&, const DrawList&) = default;
};

/// Makes `to` equal to `from` in the storage `to` and `spare` already hold: items that go
/// wait in `spare`, texts keep their room, so that copying the frames of a scene at rest
/// (sparkles that come and go before the texts) allocates nothing once their items and
/// texts have been seen. A plain copy lets go of the items past the new end, and makes
/// them and their texts anew when they come back. A new item comes with room for a text
/// of kTextRoom bytes: as the sparkles come and go, the texts after them land in other
/// items, and one of a few bytes' room would grow for the first longer text it took.
inline constexpr size_t kTextRoom = 32;
inline void copyKeepingRoom(const DrawList& from, DrawList& to, std::vector<DrawItem>& spare) {
  to.width = from.width;
  to.height = from.height;
  to.background = from.background;
  to.scene = from.scene;
  while (to.items.size() > from.items.size()) {
    spare.push_back(std::move(to.items.back()));
    to.items.pop_back();
  }
  while (to.items.size() < from.items.size()) {
    if (spare.empty()) {
      to.items.emplace_back().text.reserve(kTextRoom);
    } else {
      to.items.push_back(std::move(spare.back()));
      spare.pop_back();
    }
  }
  std::copy(from.items.begin(), from.items.end(), to.items.begin());
}

}  // namespace gt
