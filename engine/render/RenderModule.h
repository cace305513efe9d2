#pragma once

#include "engine/core/EngineModule.h"
#include "engine/render/Renderer.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Camera;

/// How the render module draws. Defaults come from the command line (RegisterRenderOptions) and
/// the settings "window.width", "window.height" and "window.fullscreen".
struct RenderOptions {
    /// Draw nothing (fast simulation): no window, no renderer; cameras and Screen still work.
    bool noRender = false;
    /// Unset: the setting "window.fullscreen" (default false). Desktop fullscreen when true.
    std::optional<bool> fullscreen;
    /// Window or offscreen target size in pixels; 0 takes "window.width" / "window.height"
    /// (1280 x 720).
    int width = 0;
    int height = 0;
    /// A PNG written from the last frame at exit.
    std::string screenshotPath;
    /// Every N frames a PNG "frame_NNNNNN.png" in screenshotDir; 0 for none.
    int screenshotEvery = 0;
    std::string screenshotDir;
    std::string title = "PawBolt";
    /// Offscreen targets and windows without an accelerated renderer draw with the engine's own
    /// software rasteriser straight into the framebuffer (true, the default), or through SDL's
    /// software renderer (false: slower; kept to compare the two).
    bool softwareRasteriser = true;
};

/// Something drawn after the world cameras, in screen pixels (the interface canvases).
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    virtual void DrawOverlay() = 0;
};

/// Adds --no-render, --fullscreen, --window-size WxH, --screenshot PATH and
/// --screenshot-every N DIR to the command line; a RenderModule made afterwards with the default
/// constructor follows what they set. Call before Application::Run.
void RegisterRenderOptions();
/// What the command line set (defaults when RegisterRenderOptions was not called).
RenderOptions& CommandLineRenderOptions();

/// The window (or, with --headless, SDL's offscreen driver and a software target) and the
/// drawing of each frame: every enabled camera by depth, its visible renderers back to front,
/// then the overlays; at the end of the frame the screenshots, then the frame is shown. A window
/// draws through an accelerated SDL renderer when there is one; offscreen targets and windows
/// without one draw in software (RenderOptions::softwareRasteriser).
class RenderModule final : public EngineModule {
public:
    RenderModule();
    explicit RenderModule(RenderOptions options);
    ~RenderModule() override;

    const char* moduleName() const override { return "render"; }
    Status Init(const AppOptions& options) override;
    void Render() override;
    void EndOfFrame() override;
    void Shutdown() override;

    /// Whether frames are drawn (false with --no-render or before Init).
    bool isDrawing() const { return _renderer != nullptr || _target != nullptr; }
    const RenderOptions& options() const { return _options; }
    /// Which SDL renderer draws ("software", "opengl", ...); empty when none.
    const std::string& rendererName() const { return _rendererName; }

    /// Overlays draw after the cameras in the order added. The overlay must outlive its entry
    /// (remove it in its own Shutdown).
    void AddOverlay(RenderOverlay* overlay);
    void RemoveOverlay(RenderOverlay* overlay);

private:
    /// Every camera, then the overlays.
    void DrawFrame(); // the cameras, then the overlays
    void DrawCameras();
    void DrawOverlays();
    void DrawCamera(Camera& camera, bool first);
    /// Rasterises, together, the SVG textures the scene holds but has not drawn yet (pooled track
    /// parts, effects and pick-ups that show later), each at the size its renderers would draw
    /// it with these cameras as the objects stand (or at the largest size a renderer says it will
    /// be drawn at), so that showing them mid-run rasterises nothing. Runs a frame after a scene loads and a
    /// frame after renderers were added.
    void RasteriseAhead();
    void SaveScreenshot(const std::string& path);
    void UpdateTargetSize();
    /// Draws in software into the window's own framebuffer; false when its format does not suit.
    bool UseWindowSurface();
    /// Offscreen: draws into a surface of its own instead of the window's (see the .cpp).
    void UseOffscreenSurface(int width, int height);

    struct DrawItem {
        Renderer* renderer;
        int layer;
        int order;
        float z;
        std::int64_t id;
    };

    bool _fromCommandLine = false;
    RenderOptions _options;
    void* _window = nullptr;        // SDL_Window
    void* _renderer = nullptr;      // SDL_Renderer
    void* _surface = nullptr;       // SDL_Surface we own when drawing offscreen or without a video driver
    void* _surfacePixels = nullptr; // its pixels, from PictureMemory, when offscreen
    std::size_t _surfaceBytes = 0;
    void* _target = nullptr; // SDL_Surface the software rasteriser draws into (window's or ours)
    bool _videoStarted = false;
    bool _finalScreenshotTaken = false;
    std::int64_t _frames = 0;
    int _rasteriseAheadIn = 0;       // drawn frames until RasteriseAhead, 0: none due
    std::size_t _renderersAhead = 0; // renderers there were at the last RasteriseAhead
    std::string _rendererName;
    std::vector<RenderOverlay*> _overlays;
    std::vector<Camera*> _cameras;
    std::vector<DrawItem> _items;
};

} // namespace engine
