// Reads the size an SVG picture declares on its root element, before any rasteriser sees it.
#pragma once

#include <optional>
#include <string_view>

namespace gt {

/// The width and height, in the picture's own units, that an SVG file declares on its
/// <svg> element: the `width` and `height` attributes when both are positive numbers,
/// else the last two numbers of a `viewBox` when both are positive. Nothing when the text
/// has no <svg> element or that element gives no positive size.
///
/// The painter asks this first: a picture with no size cannot be drawn at a size, and the
/// system's SVG decoder leaks what it parsed of such a file.
struct SvgSize {
  float width = 0;   ///< picture units (px when unitless)
  float height = 0;  ///< picture units
};
std::optional<SvgSize> declaredSvgSize(std::string_view text);

}  // namespace gt
