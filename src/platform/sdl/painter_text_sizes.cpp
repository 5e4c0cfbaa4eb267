// Which raster a text is drawn from: its own size, or a larger one while its size keeps changing.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "platform/sdl/painter_impl.h"

namespace gt {

using namespace paint;

namespace {

// Passes a text may stay at one step before it is drawn at its own size again: longer
// than a pulse rests between two moves, short enough that a text grown once (a button's
// punch) soon looks as crisp as the others.
constexpr uint64_t kStillPasses = 240;
// Passes a text's record outlives its last list.
constexpr uint64_t kMotionIdle = 600;

// Two steps a frame apart of one text: a tween's next size, not another text of the same
// string set at another size.
bool near(int a, int b) {
  return textCovers(std::max(a, b), std::min(a, b));
}

}  // namespace

// Every large text item's step is noted once a pass, in the list's order, before
// anything is drawn or bounded: the raster a step is drawn from then depends on the lists
// drawn so far alone, not on which items a repair happens to draw or bound first, so a
// frame drawn in part has the pixels of the same frame drawn whole.
//
// A text whose step moves to a near one is moving: it takes one raster (`grown`) that
// holds every step seen since its span began, with room above it when it grows (the
// raster is as large as the smallest step seen allows) and below it when it shrinks (as
// small as the largest step seen allows). The menu's pulse thus settles on one raster
// after its first swing, and a countdown growing to four times its size takes a few.
void Painter::Impl::noteTexts(const DrawList& list) {
  layout(list);
  ++pass;
  picks.swap(picksBefore);
  picks.clear();
  for (const DrawItem& item : list.items) {
    if (item.kind != DrawItem::Kind::Text || item.text.empty() || !drawable(item)) continue;
    const float want = item.fontPx * pxScale;
    if (!(want >= 1)) continue;
    const int px = textPx(want);
    if (px <= kTextSteppedFrom) continue;
    // The item's own record: the first of its string noted this pass that is free.
    auto it = motions.end();
    for (int n = 0;; ++n) {
      it = motions.find(TextKeyView{item.text, n, item.bold, item.anchor});
      if (it == motions.end()) {
        it = motions.emplace(TextKey{item.text, n, item.bold, item.anchor}, TextMotion{}).first;
        break;
      }
      if (it->second.lastPass != pass) break;
    }
    TextMotion& m = it->second;
    if (m.lastPass && px != m.lastPx) {
      if (near(px, m.lastPx)) {
        m.changedAt = pass;
        if (!m.grown) m.lo = m.hi = m.lastPx;
        m.lo = std::min(m.lo, px);
        m.hi = std::max(m.hi, px);
        // More than one raster holds: the span starts again from the last two steps.
        if (!textCovers(m.hi, m.lo)) {
          m.lo = std::min(px, m.lastPx);
          m.hi = std::max(px, m.lastPx);
        }
        if (!m.grown || !textCovers(m.grown, m.lo) || !textCovers(m.grown, m.hi)) {
          m.grown = px > m.lastPx ? std::max(m.hi, textStepBelow(m.lo * 3 / 2)) : m.hi;
          outgrown = true;
        }
      } else if (m.grown) {
        m.grown = 0;  // set to another size at once: a still text again
        outgrown = true;
      }
    }
    if (m.grown && pass - m.changedAt >= kStillPasses) {
      m.grown = 0;
      outgrown = true;
    }
    m.lastPx = px;
    m.lastPass = pass;
    // Two items of one text at one step: the still one's own size wins.
    const int from = m.grown && textCovers(m.grown, px) ? m.grown : px;
    picks.note(TextKeyView{item.text, px, item.bold, item.anchor}, from);
  }
}

paint::TextPick Painter::Impl::findText(const DrawItem& item, int px, bool touch) {
  const TextKeyView key{item.text, px, item.bold, item.anchor};
  const int at = px > kTextSteppedFrom ? picks.rasterFor(key) : px;
  const auto it = texts.find(TextKeyView{item.text, at, item.bold, item.anchor});
  if (it == texts.end()) return {nullptr, at};
  if (touch) it->second.lastUsed = frame;
  return {&it->second, at};
}

paint::TextPick Painter::Impl::textFor(const DrawItem& item, int px, bool shown) {
  // The frame drawn before: the raster it was drawn from, which this pass's notes may
  // have replaced (it stays until the frame's end).
  const TextPicks& from = shown ? picksBefore : picks;
  const TextKeyView key{item.text, px, item.bold, item.anchor};
  const int at = px > kTextSteppedFrom ? from.rasterFor(key) : px;
  return {&textTexture(item.text, at, item.bold, item.anchor), at};
}

// One large raster a text: once a text took a new one, the others of a moving string not
// used in this frame go (its raster before, or the one of its own size it started from).
void Painter::Impl::dropOutgrown() {
  if (!outgrown) return;
  outgrown = false;
  std::set<std::string_view> moving;
  for (auto& [k, m] : motions)
    if (m.grown) moving.insert(k.text);
  for (auto it = texts.begin(); it != texts.end();)
    if (it->first.px > kTextSteppedFrom && it->second.lastUsed < frame &&
        moving.count(it->first.text)) {
      drop(it->second);
      it = texts.erase(it);
    } else {
      ++it;
    }
}

// Records of texts no list has held for long go; on a new scene, those its first list
// does not hold.
void Painter::Impl::sweepMotions(bool sceneChanged) {
  for (auto it = motions.begin(); it != motions.end();)
    if (sceneChanged ? it->second.lastPass != pass : it->second.lastPass + kMotionIdle < pass)
      it = motions.erase(it);
    else
      ++it;
}

}  // namespace gt
