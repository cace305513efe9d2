#pragma once

#include <optional>
#include <string_view>

/// How a named move tween runs: back and forth without end, or once to the target.
enum class MovementType : int {
    Loop = 0,
    OneTime = 1,
};

std::string_view MovementTypeName(MovementType type);
std::optional<MovementType> MovementTypeFromName(std::string_view name);
