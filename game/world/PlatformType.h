#pragma once

#include <optional>
#include <string_view>

/// The kinds of platform a pattern is built from.
enum class PlatformType : int {
    SingleStaticPlatform = 0,
    DoubleStaticPlatform = 1,
    TripleStaticPlatform = 2,
    SingleMovingPlatform = 3,
    DoubleMovingPlatform = 4,
    TripleMovingPlatform = 5,
    MovingWithPlayerPlatform = 6,
    FallingPlatform = 7,
};

std::string_view PlatformTypeName(PlatformType type);
std::optional<PlatformType> PlatformTypeFromName(std::string_view name);
