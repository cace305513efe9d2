#pragma once

#include "engine/core/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The document size of an SVG picture, in its own pixels, as the rasteriser will make it at
/// scale 1: read from the root element's `width` and `height` (plain numbers, px, pt, pc, mm, cm
/// or in at 96 pixels to the inch), each falling back to the `viewBox` size when absent or given
/// in percent; fractions round up to whole pixels.
struct SvgSize {
    int width = 0;
    int height = 0;
    /// The size before rounding (document pixels).
    float exactWidth = 0.0f;
    float exactHeight = 0.0f;

    /// The height of the rasteriser's picture when it is made `rasterWidth` pixels wide.
    int RasterHeight(int rasterWidth) const;

    /// Reads the root `<svg>` element of an SVG document without drawing anything. An error names
    /// the attribute and the reason (no root element, a number that does not read, a size that is
    /// not above zero, a unit it cannot convert). An empty optional when the root gives no size
    /// at all (then only drawing the shapes tells it).
    static Result<std::optional<SvgSize>> Read(std::string_view document);

    /// A document that draws only the rows rowBegin..rowEnd-1 of `document` rasterised at
    /// `rasterWidth` pixels wide: the root's size and viewBox are narrowed to that band. Drawn at
    /// the same width, its first rowEnd - rowBegin rows are those rows of the whole picture, so a
    /// big picture can be rasterised in bands on several threads. nullopt for a document a band
    /// would not draw the same: sizes relative to the viewport (percentages outside gradients,
    /// userSpaceOnUse), nested <svg>, preserveAspectRatio or a viewBox of another shape.
    static std::optional<std::string> Band(std::string_view document, int rasterWidth, int rowBegin,
                                           int rowEnd);
};

} // namespace engine
