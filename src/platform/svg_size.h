// An SVG picture's root element: the size it declares, and the picture cut to a strip of rows.
#pragma once

#include <optional>
#include <string>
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

/// Rows [top, top + rows) of the picture's raster at `scale` pixels a unit of its declared
/// size, `width` pixels across, as an SVG of their own: the same text with the root
/// element's width, height and viewBox restated in pixels for the strip. Rasterised at its
/// own size (scale 1) it gives those rows of the whole raster, to the last bit of a
/// coordinate, so a large raster can be made in strips side by side.
///
/// Nothing where the root's geometry is more than this restates: a size in units other
/// than px, a viewBox of another shape than the size, a preserveAspectRatio, a nested
/// <svg> element, or lengths in percent (they would follow the strip's viewBox).
std::optional<std::string> svgStrip(std::string_view text, float scale, int width, int top,
                                    int rows);

}  // namespace gt
