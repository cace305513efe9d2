// One 1280 x 720 offscreen frame on the software renderer: 300 world sprites drawn from SVG
// textures, and 50 interface elements (10 of them text) on a scaled canvas. Reports
// milliseconds per frame and heap allocations per frame once textures and glyphs are cached.
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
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
std::atomic<long long> g_allocations{0};
}

[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Deletion stays the library's: it frees with free(), matching the malloc above.

namespace {

using namespace engine;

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

    const std::shared_ptr<Texture> textures[4] = {SvgTexture("#e8a33c", 0), SvgTexture("#3c9be8", 1),
                                                  SvgTexture("#7ad04a", 0), SvgTexture("#d04a7a", 1)};
    for (int i = 0; i < 300; ++i) {
        GameObject* go = GameObject::Create("sprite");
        const float x = -8.5f + 17.0f * static_cast<float>((i * 37) % 300) / 300.0f;
        const float y = -4.5f + 9.0f * static_cast<float>((i * 91) % 300) / 300.0f;
        go->transform().SetPosition({x, y, 0});
        go->transform().SetLocalRotationZ(static_cast<float>(i % 4 == 0 ? (i * 7) % 360 : 0));
        auto* r = go->AddComponent<SpriteRenderer>();
        r->SetSprite(Sprite::Create(textures[i % 4], 64.0f + static_cast<float>(i % 3) * 16.0f));
        r->SetSortingOrder(i % 5);
        r->SetColor(Color(1, 1, 1, i % 6 == 0 ? 0.7f : 1.0f));
    }

    RectTransform* canvasRect = RectTransform::Create("Canvas");
    canvasRect->gameObject().AddComponent<Canvas>();
    canvasRect->gameObject().AddComponent<CanvasScaler>()->SetReferenceResolution({1920, 1080});
    const std::shared_ptr<Texture> panel = SvgTexture("#ffffff", 1);
    for (int i = 0; i < 40; ++i) {
        RectTransform* rt = RectTransform::Create("image", &canvasRect->transform());
        rt->SetAnchoredPosition(
            {-800.0f + static_cast<float>(i % 10) * 170.0f, 400.0f - static_cast<float>(i / 10) * 120.0f});
        rt->SetSizeDelta({150, 100});
        auto* image = rt->gameObject().AddComponent<Image>();
        Sprite s = Sprite::Create(panel, 100.0f);
        s.border = {16, 16, 16, 16};
        image->SetSprite(s);
        image->SetType(i % 2 == 0 ? Image::Type::Sliced : Image::Type::Simple);
        image->SetColor(Color(0.9f, 0.8f, 0.5f, 0.9f));
    }
    for (int i = 0; i < 10; ++i) {
        RectTransform* rt = RectTransform::Create("label", &canvasRect->transform());
        rt->SetAnchoredPosition(
            {-600.0f + static_cast<float>(i % 5) * 300.0f, -250.0f - static_cast<float>(i / 5) * 120.0f});
        rt->SetSizeDelta({280, 100});
        auto* text = rt->gameObject().AddComponent<Text>();
        text->SetFontSize(36);
        text->SetText(i == 0 ? "Best Score <color=#FFA400>12345</color>"
                             : "Coins <b>" + std::to_string(i * 111) + "</b>");
    }
}

void BM_RenderFrame(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / "pawbolt-bench-render";
    std::filesystem::create_directories(dataDir);
    SceneManager::RegisterScene("Bench", BuildScene);
    RenderOptions o;
    o.width = 1280;
    o.height = 720;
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
    const long long before = g_allocations.load();
    for (auto _ : state) {
        Application::RunFrame();
        ++frames;
    }
    const long long allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    Application::Shutdown();
    Application::ClearModules();
}

BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
