#pragma once

#include "engine/core/Color.h"
#include "engine/core/Result.h"

#include <string>
#include <vector>

namespace engine {

/// A block of RGBA pixels read back from the screen.
class Pixels {
public:
    Pixels() = default;
    Pixels(int width, int height, std::vector<Color32> topRowFirst);

    int width() const { return _width; }
    int height() const { return _height; }
    /// The pixel at screen coordinates (origin at the bottom left, y up); transparent black
    /// outside.
    Color32 GetPixel(int x, int y) const;
    /// Rows from the top, as stored in image files.
    const std::vector<Color32>& data() const { return _data; }

    /// Writes a PNG file, making its folder when needed. An error names the file and the cause.
    Status SavePNG(const std::string& path) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<Color32> _data;
};

/// Screenshots of what the render module draws. Main thread only.
class ScreenCapture {
public:
    /// Writes a PNG of the current frame at its end (after the interface is drawn).
    static void CaptureScreenshot(std::string path);
    /// The pixels the target holds now: after a frame, what it drew. Fails when nothing draws
    /// (no render module, or --no-render). In a window the last presented frame may already be
    /// gone; use CaptureScreenshot there.
    static Result<Pixels> CaptureNow();
    /// Writes a PNG of what the target holds now (as CaptureNow reads it) to `path`, making its
    /// folder when needed; the software framebuffer goes straight into the file, without a copy
    /// of the frame. An error names the file and the cause.
    static Status SaveNow(const std::string& path);

    /// The render module writes the requested screenshots at the end of each frame.
    static void WritePending();
    static void ClearPending();
};

} // namespace engine
