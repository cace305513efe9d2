/*
 * Answers size queries from one shared state: an override wins, then the target size the render
 * module reported, then the settings. Width and height are resolved separately.
 */
#include "engine/render/Screen.h"

#include "engine/io/Settings.h"

#include <optional>

namespace engine {
namespace {

struct ScreenState {
    int targetWidth = 0;
    int targetHeight = 0;
    std::optional<int> overrideWidth;
    std::optional<int> overrideHeight;
    std::optional<Rect> safeArea;
};

ScreenState& S() {
    static ScreenState s;
    return s;
}

} // namespace

int Screen::width() {
    const ScreenState& s = S();
    if (s.overrideWidth)
        return *s.overrideWidth;
    // A target width of 0, as before Init or after the render module's Shutdown, means none is
    // known.
    return s.targetWidth > 0 ? s.targetWidth : Settings::GetInt("window.width", 1280);
}

int Screen::height() {
    const ScreenState& s = S();
    if (s.overrideHeight)
        return *s.overrideHeight;
    return s.targetHeight > 0 ? s.targetHeight : Settings::GetInt("window.height", 720);
}

Rect Screen::safeArea() {
    if (S().safeArea)
        return *S().safeArea;
    // Built from width() and height(), so it follows a size override too.
    return {0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())};
}

void Screen::SetSizeOverride(int w, int h) {
    // Sizes below 1 become 1: (0, 600) gives 1 x 600.
    S().overrideWidth = w > 0 ? w : 1;
    S().overrideHeight = h > 0 ? h : 1;
}

void Screen::SetSafeAreaOverride(Rect area) { S().safeArea = area; }

// The reported target size stays; Reset drops that as well.
void Screen::ClearOverrides() {
    S().overrideWidth.reset();
    S().overrideHeight.reset();
    S().safeArea.reset();
}

void Screen::SetTargetSize(int w, int h) {
    S().targetWidth = w;
    S().targetHeight = h;
}

void Screen::Reset() { S() = ScreenState{}; }

} // namespace engine
