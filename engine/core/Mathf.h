/*
 * Stateless float helpers for clamping, blending, comparing and stepping; the blend functions
 * limit their factor through Clamp01, except LerpUnclamped.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

/// Small float helpers with the usual game-engine meanings.
struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;

    static constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static constexpr float InverseLerp(float a, float b, float v) {
        // Equal ends would divide by zero, so they give 0. Reversed ends work: from 10 to 0, the
        // value 2.5 gives -7.5 / -10 = 0.75.
        return a == b ? 0.0f : Clamp01((v - a) / (b - a));
    }
    static bool Approximately(float a, float b) {
        // The tolerance grows with the larger value but stays at least 1e-6: near 1000 it is about
        // 0.001.
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
    }
    static float MoveTowards(float current, float target, float maxDelta) {
        // Stops on the target instead of overshooting: from 9 towards 10 by 3 gives 10.
        if (std::fabs(target - current) <= maxDelta)
            return target;
        return current + (target > current ? maxDelta : -maxDelta);
    }
};

} // namespace engine
