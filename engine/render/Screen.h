#pragma once

#include "engine/render/Rect.h"

namespace engine {

/// The size of what is drawn, in pixels, and the part of it that no notch or rounded corner
/// covers. Screen coordinates have their origin at the bottom left, y up. Until a renderer sets
/// the size it comes from the settings "window.width" and "window.height" (1280 x 720). Tests
/// may override the size and the safe area. Main thread only.
class Screen {
public:
    static int width();
    static int height();
    /// The safe area in screen pixels; the whole screen unless overridden.
    static Rect safeArea();

    static void SetSizeOverride(int width, int height);
    static void SetSafeAreaOverride(Rect area);
    static void ClearOverrides();

    /// The render module reports the drawing target's size here.
    static void SetTargetSize(int width, int height);
    /// Forgets the target size and the overrides.
    static void Reset();
};

} // namespace engine
