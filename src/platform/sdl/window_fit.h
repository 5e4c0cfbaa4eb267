// Where the desktop window opens: the largest portrait window that fits the screen's free area.
#pragma once

namespace gt {

/// A rectangle in screen coordinates.
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

/// The frame a window manager draws around a window (title bar on top, borders).
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

/// The window's inner rectangle for a logical screen of `aspectW` by `aspectH`: as large
/// as fits inside `usable` together with `frame`, its aspect kept, centred in the free
/// area. Never larger than `maxScale` times the logical size (a huge monitor does not need
/// a window taller than it looks good at), never smaller than one pixel a side.
ScreenRect fitWindow(const ScreenRect& usable, const WindowFrame& frame, int aspectW, int aspectH,
                     float maxScale = 1.0f);

}  // namespace gt
