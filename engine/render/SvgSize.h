#pragma once

#include "engine/core/Result.h"

#include <optional>
#include <string_view>

namespace engine {

/// The document size of an SVG picture, in its own pixels, as the rasteriser will make it at
/// scale 1: read from the root element's `width` and `height` (plain numbers, px, pt, pc, mm, cm
/// or in at 96 pixels to the inch), each falling back to the `viewBox` size when absent or given
/// in percent; fractions round up to whole pixels.
struct SvgSize {
    int width = 0;
    int height = 0;

    /// Reads the root `<svg>` element of an SVG document without drawing anything. An error names
    /// the attribute and the reason (no root element, a number that does not read, a size that is
    /// not above zero, a unit it cannot convert). An empty optional when the root gives no size
    /// at all (then only drawing the shapes tells it).
    static Result<std::optional<SvgSize>> Read(std::string_view document);
};

} // namespace engine
