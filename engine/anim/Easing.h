#pragma once

#include <optional>
#include <string_view>

namespace engine {

/// Easing curves. Names as written in data and tween tables ("easeInOutCubic").
enum class EaseType {
    linear,
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,
    easeInQuart,
    easeOutQuart,
    easeInOutQuart,
    easeInSine,
    easeOutSine,
    easeInOutSine,
    easeInExpo,
    easeOutExpo,
    easeInOutExpo,
};

/// The eased fraction for a linear fraction t in [0, 1]; every curve gives exactly 0 at 0 and 1 at 1.
float Ease(EaseType type, float t);

std::optional<EaseType> EaseTypeFromName(std::string_view name);
std::string_view EaseTypeName(EaseType type);

} // namespace engine
