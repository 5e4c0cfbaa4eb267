// Where the desktop window opens: the largest portrait window that fits the screen's free area.
#include "platform/sdl/window_fit.h"

#include <algorithm>
#include <cmath>

namespace gt {

ScreenRect fitWindow(const ScreenRect& usable, const WindowFrame& frame, int aspectW, int aspectH,
                     float maxScale) {
  aspectW = std::max(1, aspectW);
  aspectH = std::max(1, aspectH);
  const int roomW = std::max(1, usable.w - frame.left - frame.right);
  const int roomH = std::max(1, usable.h - frame.top - frame.bottom);
  double scale =
      std::min(static_cast<double>(roomW) / aspectW, static_cast<double>(roomH) / aspectH);
  if (maxScale > 0) scale = std::min(scale, static_cast<double>(maxScale));
  ScreenRect r;
  // Rounded down, so that the window never grows past the room it was fitted to.
  r.w = std::max(1, static_cast<int>(std::floor(aspectW * scale)));
  r.h = std::max(1, static_cast<int>(std::floor(aspectH * scale)));
  r.x = usable.x + frame.left + (roomW - r.w) / 2;
  r.y = usable.y + frame.top + (roomH - r.h) / 2;
  return r;
}

}  // namespace gt
