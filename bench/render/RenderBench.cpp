// One 1280 x 720 offscreen frame in software: 300 world sprites drawn from SVG textures (a
// quarter of them turned), and 50 interface elements (10 of them text) on a scaled canvas.
// Reports milliseconds per frame and heap allocations per frame once textures and glyphs are
// cached.
//   BM_RenderFrame             the engine's software rasteriser (what --headless uses)
//   BM_RenderFrameAnimated     the same, with the turned sprites spinning and 30 more pulsing in
//                              size every frame, so those never reuse a resampled picture
//   BM_RenderFrameSdlSoftware  the same scene through SDL's software renderer, for comparison
// With PAWBOLT_BENCH_SHOTS=DIR set, each writes a PNG of its last frame into DIR.
#include "bench/support/CountingAllocator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIModule.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Both shape strings stop inside an open fill attribute, so the colour must be appended next,
// followed by the text that closes the attribute and the element. Shape 0 is a circle and any
// other value a rounded, outlined square.
std::string Svg(const char* fill, int shape) {
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">";
    svg.append(shape == 0 ? "<circle cx=\"32\" cy=\"32\" r=\"30\" fill=\""
                          : "<rect x=\"4\" y=\"4\" width=\"56\" height=\"56\" rx=\"12\" stroke=\"#202020\" "
                            "stroke-width=\"3\" fill=\"");
    svg.append(fill);
    svg.append("\"/></svg>");
    return svg;
}

/// Turns its object a little every frame.
class Spinner final : public Component {
public:
    // 360 is not a whole multiple of 1.37, so a second turn does not land on the angles of the
    // first and pictures made for those are of no use to it.
    void Update() override { transform().SetLocalRotationZ(transform().localRotationZ() + 1.37f); }
};

/// Grows and shrinks its object a little every frame.
class Pulser final : public Component {
public:
    void Update() override {
        // A step of 0.11 radians takes about 57 frames for one cycle, in which the scale swings
        // between 0.8 and 1.2.
        _phase += 0.11f;
        const float s = 1.0f + 0.2f * std::sin(_phase);
        transform().SetLocalScale({s, s, 1.0f});
    }

private:
    float _phase = 0.0f;
};

// BuildScene is registered as a plain function with no argument of its own, so the choice of
// variant reaches it through this global. It has to be set before Init.
bool g_animated = false;

std::shared_ptr<Texture> SvgTexture(const char* fill, int shape) {
    const std::string text = Svg(fill, shape);
    return Texture::LoadFromBytes(std::vector<std::uint8_t>(text.begin(), text.end()),
                                  std::string(fill) + ".svg");
}

void BuildScene(Scene&) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->SetOrthographicSize(5.0f);

    // Shared by all 300 sprites, so the SVG texts are loaded four times and not once per sprite.
    const std::shared_ptr<Texture> textures[4] = {SvgTexture("#e8a33c", 0), SvgTexture("#3c9be8", 1),
                                                  SvgTexture("#7ad04a", 0), SvgTexture("#d04a7a", 1)};
    for (int i = 0; i < 300; ++i) {
        GameObject* go = GameObject::Create("sprite");
        // 37 and 91 share no factor with 300, so the 300 sprites take each column and each row
        // position exactly once, scattered but the same in every run. For i = 10, 370 % 300 is 70,
        // which puts x at about -4.53.
        const float x = -8.5f + 17.0f * static_cast<float>((i * 37) % 300) / 300.0f;
        const float y = -4.5f + 9.0f * static_cast<float>((i * 91) % 300) / 300.0f;
        go->transform().SetPosition({x, y, 0});
        // Every fourth sprite is turned by 7i degrees modulo 360: i = 60 gives 420, so 60 degrees.
        // Sprite 0 belongs to this group but starts at 0.
        go->transform().SetLocalRotationZ(static_cast<float>(i % 4 == 0 ? (i * 7) % 360 : 0));
        auto* r = go->AddComponent<SpriteRenderer>();
        // Four textures and three values (64, 80 and 96) combine into 12 different pairs, since 4
        // and 3 share no factor.
        r->SetSprite(Sprite::Create(textures[i % 4], 64.0f + static_cast<float>(i % 3) * 16.0f));
        r->SetSortingOrder(i % 5);
        // Every sixth sprite, 50 in all, is partly transparent, so blending is part of the
        // measured work.
        r->SetColor(Color(1, 1, 1, i % 6 == 0 ? 0.7f : 1.0f));
        // The 75 turned sprites spin. The pulsing ones are i = 1, 11, up to 291; these 30 are all
        // odd, so they never coincide with a multiple of 4.
        if (g_animated && i % 4 == 0)
            go->AddComponent<Spinner>();
        else if (g_animated && i % 10 == 1)
            go->AddComponent<Pulser>();
    }

    RectTransform* canvasRect = RectTransform::Create("Canvas");
    canvasRect->gameObject().AddComponent<Canvas>();
    // 1280 / 1920 and 720 / 1080 are both 2/3, so width and height agree on the scale and the
    // layout keeps its proportions.
    canvasRect->gameObject().AddComponent<CanvasScaler>()->SetReferenceResolution({1920, 1080});
    const std::shared_ptr<Texture> panel = SvgTexture("#ffffff", 1);
    for (int i = 0; i < 40; ++i) {
        RectTransform* rt = RectTransform::Create("image", &canvasRect->transform());
        // Ten columns and four rows: i % 10 picks the column and the integer division i / 10 the
        // row, so i = 23 is the fourth image of the third row, at (-290, 160).
        rt->SetAnchoredPosition(
            {-800.0f + static_cast<float>(i % 10) * 170.0f, 400.0f - static_cast<float>(i / 10) * 120.0f});
        rt->SetSizeDelta({150, 100});
        auto* image = rt->gameObject().AddComponent<Image>();
        Sprite s = Sprite::Create(panel, 100.0f);
        // A 16 unit border on a 64 x 64 picture leaves a 32 x 32 middle to stretch. Half of the
        // images are drawn sliced and half simple, so both paths are timed.
        s.border = {16, 16, 16, 16};
        image->SetSprite(s);
        image->SetType(i % 2 == 0 ? Image::Type::Sliced : Image::Type::Simple);
        image->SetColor(Color(0.9f, 0.8f, 0.5f, 0.9f));
    }
    for (int i = 0; i < 10; ++i) {
        RectTransform* rt = RectTransform::Create("label", &canvasRect->transform());
        // Two rows of five at y = -250 and -370, below the lowest row of images at y = 40.
        rt->SetAnchoredPosition(
            {-600.0f + static_cast<float>(i % 5) * 300.0f, -250.0f - static_cast<float>(i / 5) * 120.0f});
        rt->SetSizeDelta({280, 100});
        auto* text = rt->gameObject().AddComponent<Text>();
        text->SetFontSize(36);
        // Label 0 carries colour markup and the others bold, from 111 to 999. The text never
        // changes afterwards, so the glyphs cached in the warm-up stay valid.
        text->SetText(i == 0 ? "Best Score <color=#FFA400>12345</color>"
                             : "Coins <b>" + std::to_string(i * 111) + "</b>");
    }
}

// Shared body of the three benchmarks: it starts a new engine with the chosen rasteriser, warms it
// up, times single frames, and can save the last one before shutting down.
void RunFrames(benchmark::State& state, bool softwareRasteriser, bool animated, const char* shot) {
    const auto dataDir = std::filesystem::temp_directory_path() / "pawbolt-bench-render";
    std::filesystem::create_directories(dataDir);
    // Must come before Init, as BuildScene reads the flag while it adds components.
    g_animated = animated;
    SceneManager::RegisterScene("Bench", BuildScene);
    RenderOptions o;
    o.width = 1280;
    o.height = 720;
    o.softwareRasteriser = softwareRasteriser;
    Application::AddModule(std::make_unique<RenderModule>(o));
    Application::AddModule(std::make_unique<UIModule>());
    AppOptions app;
    app.headless = true;
    app.dataDir = dataDir.string();
    app.scene = "Bench";
    app.logLevel = LogLevel::Warning;
    if (Status st = Application::Init(app); !st.ok()) {
        state.SkipWithError(st.error().c_str());
        return;
    }
    Application::RunFrames(10); // textures rasterised for their size, glyphs cached
    long long frames = 0;
    // Read after the warm-up, so making textures and glyphs does not count towards the per-frame
    // figure.
    const std::uint64_t before = bench_support::AllocationCount();
    for (auto _ : state) {
        Application::RunFrame();
        ++frames;
    }
    const std::uint64_t allocations = bench_support::AllocationCount() - before;
    // The check avoids a division by zero if the loop ran no frame.
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    // An unset or empty variable means no picture. The capture needs the running engine, so it
    // comes before Shutdown, and it follows the counting so that its own allocations stay out of
    // the result. A failed save is ignored on purpose.
    if (const char* dir = std::getenv("PAWBOLT_BENCH_SHOTS"); dir != nullptr && *dir != '\0') {
        if (Result<Pixels> p = ScreenCapture::CaptureNow(); p.ok())
            (void)p->SavePNG((std::filesystem::path(dir) / shot).string());
    }
    Application::Shutdown();
    // The library may call a benchmark several times while it looks for an iteration count, and
    // each call adds both modules again, so none may be left behind.
    Application::ClearModules();
}

void BM_RenderFrame(benchmark::State& state) { RunFrames(state, true, false, "software.png"); }
void BM_RenderFrameAnimated(benchmark::State& state) { RunFrames(state, true, true, "animated.png"); }
void BM_RenderFrameSdlSoftware(benchmark::State& state) { RunFrames(state, false, false, "sdl.png"); }

// All three use the same minimum of 2 s of measured time, which lets the library pick as many
// frames as each variant needs.
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderFrameAnimated)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderFrameSdlSoftware)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
