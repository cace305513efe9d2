/*
 * Turns a linear fraction into an eased one with closed-form curves, and converts between curves
 * and their text names through one shared table. Ease settles both ends before it picks a curve,
 * so the formulas themselves need not hit 0 and 1. Nothing here keeps state between calls.
 */
#include "engine/anim/Easing.h"

#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Both name lookups scan this table, so a curve added to the enum needs a row here to be found by
// name or written back under its own.
constexpr std::pair<std::string_view, EaseType> kNames[] = {
    {"linear", EaseType::linear},
    {"easeInQuad", EaseType::easeInQuad},
    {"easeOutQuad", EaseType::easeOutQuad},
    {"easeInOutQuad", EaseType::easeInOutQuad},
    {"easeInCubic", EaseType::easeInCubic},
    {"easeOutCubic", EaseType::easeOutCubic},
    {"easeInOutCubic", EaseType::easeInOutCubic},
    {"easeInQuart", EaseType::easeInQuart},
    {"easeOutQuart", EaseType::easeOutQuart},
    {"easeInOutQuart", EaseType::easeInOutQuart},
    {"easeInSine", EaseType::easeInSine},
    {"easeOutSine", EaseType::easeOutSine},
    {"easeInOutSine", EaseType::easeInOutSine},
    {"easeInExpo", EaseType::easeInExpo},
    {"easeOutExpo", EaseType::easeOutExpo},
    {"easeInOutExpo", EaseType::easeInOutExpo},
};

} // namespace

float Ease(EaseType type, float t) {
    // The ends are pinned because the exponential curves miss them: easeInExpo at 0 would give
    // 2^-10, about 0.001.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    switch (type) {
    case EaseType::linear:
        return t;
    case EaseType::easeInQuad:
        return t * t;
    case EaseType::easeOutQuad:
        return t * (2.0f - t);
    case EaseType::easeInOutQuad:
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case EaseType::easeInCubic:
        return t * t * t;
    case EaseType::easeOutCubic: {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case EaseType::easeInOutCubic: {
        if (t < 0.5f)
            return 4.0f * t * t * t;
        // u runs from -1 to 0 over the second half: t = 0.75 gives u = -0.5 and a result of
        // 0.9375.
        const float u = 2.0f * t - 2.0f;
        return 0.5f * u * u * u + 1.0f;
    }
    case EaseType::easeInQuart:
        return t * t * t * t;
    case EaseType::easeOutQuart: {
        const float u = t - 1.0f;
        return 1.0f - u * u * u * u;
    }
    case EaseType::easeInOutQuart: {
        if (t < 0.5f)
            return 8.0f * t * t * t * t;
        const float u = t - 1.0f;
        return 1.0f - 8.0f * u * u * u * u;
    }
    case EaseType::easeInSine:
        return 1.0f - std::cos(t * kPi / 2.0f);
    case EaseType::easeOutSine:
        return std::sin(t * kPi / 2.0f);
    case EaseType::easeInOutSine:
        return -0.5f * (std::cos(kPi * t) - 1.0f);
    case EaseType::easeInExpo:
        return std::pow(2.0f, 10.0f * (t - 1.0f));
    case EaseType::easeOutExpo:
        return 1.0f - std::pow(2.0f, -10.0f * t);
    case EaseType::easeInOutExpo:
        return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f)
                        : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    }
    return t;
}

// The match is exact and case-sensitive; an unknown name gives nullopt, which leaves the error to
// the caller.
std::optional<EaseType> EaseTypeFromName(std::string_view name) {
    for (const auto& [n, type] : kNames)
        if (n == name)
            return type;
    return std::nullopt;
}

std::string_view EaseTypeName(EaseType type) {
    for (const auto& [n, t] : kNames)
        if (t == type)
            return n;
    return "linear";
}

} // namespace engine
