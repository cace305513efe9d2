#include "engine/render/RenderModule.h"

#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/io/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/PictureMemory.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {

bool ParsePositive(std::string_view text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && out > 0;
}

SDL_Window* Win(void* p) { return static_cast<SDL_Window*>(p); }

/// Pictures are big blocks that come and go (rasters made again at another size, resampled
/// copies dropped after idling). glibc raises its mapping threshold each time such a block is
/// freed, so later ones come from the heap, which does not shrink: resident memory then climbs to
/// the high-water mark of every picture ever held. A fixed threshold keeps each block of 256 KB
/// or more in a mapping of its own that goes back to the system when freed.
void KeepPictureBlocksReturnable() {
#if defined(__GLIBC__)
    static const bool done = mallopt(M_MMAP_THRESHOLD, 256 * 1024) != 0;
    (void)done;
#endif
}
SDL_Renderer* Ren(void* p) { return static_cast<SDL_Renderer*>(p); }

} // namespace

RenderOptions& CommandLineRenderOptions() {
    static RenderOptions options;
    return options;
}

void RegisterRenderOptions() {
    CommandLine::AddOption({"--no-render", "",
                            "draw nothing (fast simulation; cameras still work; default: draw)",
                            [](std::string_view) {
                                CommandLineRenderOptions().noRender = true;
                                return std::string();
                            }});
    CommandLine::AddOption({"--fullscreen", "",
                            "open the window full screen (default: the setting window.fullscreen, off)",
                            [](std::string_view) {
                                CommandLineRenderOptions().fullscreen = true;
                                return std::string();
                            }});
    CommandLine::AddOption(
        {"--window-size", "WxH",
         "window or offscreen size in pixels (default: the settings window.width x window.height, 1280x720)",
         [](std::string_view v) {
             const std::size_t x = v.find('x');
             int w = 0, h = 0;
             if (x == std::string_view::npos || !ParsePositive(v.substr(0, x), w) ||
                 !ParsePositive(v.substr(x + 1), h) || w > 16384 || h > 16384)
                 return "needs a size like 1280x720, not '" + std::string(v) + "'";
             CommandLineRenderOptions().width = w;
             CommandLineRenderOptions().height = h;
             return std::string();
         }});
    CommandLine::AddOption({"--screenshot", "PATH",
                            "write a PNG of the last frame to PATH at exit (default: none)",
                            [](std::string_view v) {
                                if (v.empty())
                                    return std::string("needs a file name");
                                CommandLineRenderOptions().screenshotPath = std::string(v);
                                return std::string();
                            }});
    ExtraOption every{"--screenshot-every", "N DIR",
                      "write a PNG of every Nth frame into DIR (default: none)", nullptr};
    every.valueCount = 2;
    every.applyValues = [](const std::vector<std::string>& values) {
        int n = 0;
        if (!ParsePositive(values[0], n))
            return "N must be a whole number of frames above 0, not '" + values[0] + "'";
        if (values[1].empty())
            return std::string("needs a folder");
        CommandLineRenderOptions().screenshotEvery = n;
        CommandLineRenderOptions().screenshotDir = values[1];
        return std::string();
    };
    CommandLine::AddOption(std::move(every));
}

// Made before the command line is read: the options are taken from it at Init.
RenderModule::RenderModule() : _fromCommandLine(true) {}
RenderModule::RenderModule(RenderOptions options) : _options(std::move(options)) {}

RenderModule::~RenderModule() { Shutdown(); }

Status RenderModule::Init(const AppOptions& appOptions) {
    if (_fromCommandLine)
        _options = CommandLineRenderOptions();
    const int width = _options.width > 0 ? _options.width : Settings::GetInt("window.width", 1280);
    const int height = _options.height > 0 ? _options.height : Settings::GetInt("window.height", 720);
    if (width <= 0 || height <= 0)
        return Status::Fail("the window size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is not usable (settings window.width and window.height)");
    const bool fullscreen = _options.fullscreen.value_or(Settings::GetBool("window.fullscreen", false));
    _finalScreenshotTaken = false;
    _frames = 0;
    Screen::SetTargetSize(width, height);
    Graphics::SetTargetSize(width, height);
    if (_options.noRender) {
        if (!_options.screenshotPath.empty() || _options.screenshotEvery > 0)
            return Status::Fail("screenshots need drawing: drop --no-render or the screenshot options");
        return Status::Ok();
    }

    KeepPictureBlocksReturnable();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (appOptions.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Draw straight into the offscreen driver's framebuffer: no OpenGL window texture behind
        // the software renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    _videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (_videoStarted) {
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (fullscreen && !appOptions.headless)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
        if (_window != nullptr) {
            if (!appOptions.headless)
                _renderer = SDL_CreateRenderer(Win(_window), -1, SDL_RENDERER_ACCELERATED);
            if (_renderer == nullptr && _options.softwareRasteriser && appOptions.headless)
                UseOffscreenSurface(width, height);
            if (_renderer == nullptr && _target == nullptr &&
                !(_options.softwareRasteriser && UseWindowSurface()))
                _renderer = SDL_CreateRenderer(Win(_window), -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!isDrawing() && appOptions.headless) {
        // No video driver at all: draw into a plain surface.
        Log::Warning(std::string("render: the offscreen video driver is unavailable (") + SDL_GetError() +
                     "); drawing into memory instead");
        _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (_surface != nullptr && _options.softwareRasteriser)
            _target = _surface;
        else if (_surface != nullptr)
            _renderer = SDL_CreateSoftwareRenderer(static_cast<SDL_Surface*>(_surface));
    }
    if (!isDrawing()) {
        const std::string why = SDL_GetError();
        Shutdown();
        return Status::Fail("cannot open a window with a renderer (" + why +
                            "); run with --headless to draw offscreen, or --no-render");
    }
    SDL_RendererInfo info{};
    if (_renderer == nullptr)
        _rendererName = "software";
    else if (SDL_GetRendererInfo(Ren(_renderer), &info) == 0 && info.name != nullptr)
        _rendererName = info.name;
    if (_renderer != nullptr)
        Graphics::Attach(_renderer);
    else
        Graphics::AttachSurface(_target);
    UpdateTargetSize();
    Log::Info("render: " + std::to_string(Graphics::targetWidth()) + "x" +
              std::to_string(Graphics::targetHeight()) + " with the " + _rendererName + " renderer" +
              (appOptions.headless ? " (offscreen)" : ""));
    return Status::Ok();
}

void RenderModule::UseOffscreenSurface(int width, int height) {
    // Offscreen nothing is shown, so the rasteriser draws into a surface of ours (the offscreen
    // window's own framebuffer format) over a new PictureMemory block: no page of it is touched
    // until the first frame clears it, which that frame shares out among the compute pool
    // (Graphics::SetSpreadingDraws). The window's framebuffer was cleared by SDL on the main
    // thread at start-up, 4 to 9 ms at 2520x1080.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    void* pixels = PictureMemory::Resource().allocate(bytes, 64);
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
    if (s == nullptr) {
        PictureMemory::Resource().deallocate(pixels, bytes, 64);
        return;
    }
    _surface = s;
    _surfacePixels = pixels;
    _surfaceBytes = bytes;
    _target = s;
}

bool RenderModule::UseWindowSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(Win(_window));
    if (s == nullptr || SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4 ||
        (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888))
        return false;
    _target = s;
    return true;
}

void RenderModule::UpdateTargetSize() {
    int w = 0, h = 0;
    if (_renderer != nullptr) {
        if (SDL_GetRendererOutputSize(Ren(_renderer), &w, &h) != 0)
            return;
    } else {
        if (_window != nullptr && _target != _surface) {
            // A resized window gets a new framebuffer.
            SDL_Surface* s = SDL_GetWindowSurface(Win(_window));
            if (s != _target) {
                if (UseWindowSurface()) {
                    Graphics::AttachSurface(_target);
                } else {
                    Log::Error(std::string("render: the resized window has no usable framebuffer (") +
                               SDL_GetError() + "); drawing stops");
                    Graphics::Detach();
                    _target = nullptr;
                }
            }
        }
        if (_target == nullptr)
            return;
        w = static_cast<SDL_Surface*>(_target)->w;
        h = static_cast<SDL_Surface*>(_target)->h;
    }
    if (w > 0 && h > 0) {
        Graphics::SetTargetSize(w, h);
        Screen::SetTargetSize(w, h);
    }
}

void RenderModule::AddOverlay(RenderOverlay* overlay) {
    if (overlay != nullptr && std::find(_overlays.begin(), _overlays.end(), overlay) == _overlays.end())
        _overlays.push_back(overlay);
}

void RenderModule::RemoveOverlay(RenderOverlay* overlay) { std::erase(_overlays, overlay); }

void RenderModule::Render() {
    if (!isDrawing())
        return;
    UpdateTargetSize();
    Graphics::ResetStats();

    _cameras.clear();
    for (Camera* c : Camera::all())
        if (c->isActiveAndEnabled())
            _cameras.push_back(c);
    std::sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
        return a->depth() != b->depth() ? a->depth() < b->depth() : a->GetInstanceID() < b->GetInstanceID();
    });
    Texture::StartBackgroundTiles();
    const bool madeFirstRasters = Texture::TakeNewVectorTextures();
    if (madeFirstRasters) {
        // Pictures were loaded since the last frame (a scene was built): go through the frame's
        // draws once without drawing to learn which of them it shows and at what size, and make
        // those rasters together on the worker pool rather than one by one as they are drawn.
        // The cameras' pictures (the backdrops) start on the pool as soon as they are known, while
        // the interface is measured (it makes its glyphs meanwhile); its own follow beside them.
        Graphics::SetMeasuring(true);
        DrawCameras();
        const auto scenePictures = Texture::BeginFirstDrawn();
        DrawOverlays();
        Graphics::SetMeasuring(false);
        Texture::RasteriseFirstDrawn();
        Texture::FinishFirstDrawn(scenePictures);
        // The rest of the scene's pictures follow a frame later, so that the first frame (the
        // start-up) does not wait for them.
        _rasteriseAheadIn = 1;
    } else if (_rasteriseAheadIn > 0 && --_rasteriseAheadIn == 0) {
        RasteriseAhead();
    } else if (_rasteriseAheadIn == 0 && Renderer::all().size() != _renderersAhead) {
        // Renderers came since the last look (pools filled a copy a frame early in a run): their
        // pictures too, a frame later.
        _rasteriseAheadIn = 1;
    }
    // The frame that made the scene's first rasters (start-up, a new scene) shares its big draws
    // with the pool as well.
    Graphics::SetSpreadingDraws(madeFirstRasters);
    DrawFrame();
    Graphics::SetSpreadingDraws(false);
    Graphics::EndFrame();
}

void RenderModule::RasteriseAhead() {
    _renderersAhead = Renderer::all().size();
    Graphics::SetMeasuring(true);
    Texture::SetNotingFirstRastersOnly(true); // drawn textures keep their own sizes
    for (Camera* camera : _cameras) {
        RenderContext context(*camera, Graphics::targetWidth(), Graphics::targetHeight());
        context.SetLookingAhead(true);
        for (Renderer* r : Renderer::all())
            r->Draw(context); // active or not, in view or not
    }
    Texture::SetNotingFirstRastersOnly(false);
    Graphics::SetMeasuring(false);
    Texture::RasteriseFirstDrawn(true);
}

void RenderModule::DrawFrame() {
    DrawCameras();
    DrawOverlays();
}

void RenderModule::DrawCameras() {
    for (Renderer* r : Renderer::all())
        r->_visible = false;
    if (_cameras.empty())
        Graphics::Clear(Color::black());
    for (std::size_t i = 0; i < _cameras.size(); ++i)
        DrawCamera(*_cameras[i], i == 0);
}

void RenderModule::DrawOverlays() {
    for (RenderOverlay* overlay : _overlays)
        overlay->DrawOverlay();
}

void RenderModule::DrawCamera(Camera& camera, bool first) {
    if (camera.clearBackground() || first)
        Graphics::Clear(camera.clearBackground() ? camera.backgroundColor() : Color::black());
    RenderContext context(camera, Graphics::targetWidth(), Graphics::targetHeight());
    const Rect& view = context.view();
    _items.clear();
    for (Renderer* r : Renderer::all()) {
        if (!r->isActiveAndEnabled())
            continue;
        const Bounds b = r->bounds();
        const Vector3 lo = b.min(), hi = b.max();
        if (hi.x < view.xMin() || lo.x > view.xMax() || hi.y < view.yMin() || lo.y > view.yMax())
            continue;
        _items.push_back(
            {r, r->sortingLayerID(), r->sortingOrder(), r->transform().position().z, r->GetInstanceID()});
    }
    std::sort(_items.begin(), _items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.order != b.order)
            return a.order < b.order;
        if (a.z != b.z)
            return a.z > b.z;
        return a.id < b.id;
    });
    for (const DrawItem& item : _items) {
        item.renderer->_visible = true;
        item.renderer->Draw(context);
    }
}

void RenderModule::SaveScreenshot(const std::string& path) {
    if (Status st = ScreenCapture::SaveNow(path); !st.ok())
        Application::Fail(st.error());
    else
        Log::Info("screenshot written to " + path);
}

void RenderModule::EndOfFrame() {
    if (!isDrawing())
        return;
    ++_frames;
    ScreenCapture::WritePending();
    if (_options.screenshotEvery > 0 && _frames % _options.screenshotEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(_frames));
        SaveScreenshot((std::filesystem::path(_options.screenshotDir) / name).string());
    }
    const std::int64_t limit = Application::options().frames;
    if (!_options.screenshotPath.empty() &&
        (Application::isQuitting() || (limit > 0 && Time::frameCount() >= limit))) {
        SaveScreenshot(_options.screenshotPath);
        _finalScreenshotTaken = true;
    }
    if (_renderer != nullptr)
        SDL_RenderPresent(Ren(_renderer));
    else if (_window != nullptr && _target != _surface)
        SDL_UpdateWindowSurface(Win(_window));
}

void RenderModule::Shutdown() {
    if (isDrawing() && !_options.screenshotPath.empty() && !_finalScreenshotTaken) {
        // The loop ended without passing through the last frame's end (a signal): the software
        // target still holds the last frame.
        SaveScreenshot(_options.screenshotPath);
        _finalScreenshotTaken = true;
    }
    ScreenCapture::ClearPending();
    if (isDrawing())
        Graphics::Detach();
    _target = nullptr;
    if (_renderer != nullptr) {
        SDL_DestroyRenderer(Ren(_renderer));
        _renderer = nullptr;
    }
    if (_surface != nullptr) {
        SDL_FreeSurface(static_cast<SDL_Surface*>(_surface));
        _surface = nullptr;
    }
    if (_surfacePixels != nullptr) {
        PictureMemory::Resource().deallocate(_surfacePixels, _surfaceBytes, 64);
        _surfacePixels = nullptr;
        _surfaceBytes = 0;
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(Win(_window));
        _window = nullptr;
    }
    if (_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        _videoStarted = false;
    }
    _overlays.clear();
    _rendererName.clear();
    Screen::SetTargetSize(0, 0);
}

} // namespace engine
