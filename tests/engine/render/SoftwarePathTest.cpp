#include "engine/core/Mathf.h"
#include "engine/render/Graphics.h"
#include "engine/render/SoftwareDrawCache.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <cmath>

using namespace engine;
using namespace render_test;

namespace {

/// 4 x 4 texture, one colour per 2 x 2 quadrant: red top left, green top right, blue bottom left,
/// yellow bottom right.
std::shared_ptr<Texture> Quadrants() {
    std::vector<Color32> px(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            px[static_cast<std::size_t>(y * 4 + x)] =
                y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : Color32{255, 255, 0, 255});
    return Texture::FromPixels(4, 4, px, "quadrants");
}

bool Close(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

struct Placed {
    Vector3 position;
    float rotation;
    float scale;
    bool flipX;
    Color tint;
};

/// Sprites of the quadrant texture shown 2 x 2 units (at scale 1), plain, stretched, turned and
/// mirrored, some tinted and see-through; and an opaque backdrop.
const Placed kScene[] = {
    {{-5.0f, 2.5f, 0.0f}, 0.0f, 1.0f, false, Color::white()},
    {{-1.0f, 2.5f, 0.0f}, 0.0f, 1.37f, false, Color::white()},
    {{3.5f, 2.5f, 0.0f}, 0.0f, 1.8f, true, Color(1.0f, 1.0f, 1.0f, 0.6f)},
    {{-5.0f, -2.5f, 0.0f}, 30.0f, 1.5f, false, Color::white()},
    {{-0.5f, -2.5f, 0.0f}, 90.0f, 1.2f, true, Color(0.5f, 1.0f, 1.0f, 1.0f)},
    {{4.0f, -2.5f, 0.0f}, 200.0f, 1.6f, false, Color(1.0f, 1.0f, 1.0f, 0.5f)},
};

class SoftwarePathTest : public RenderFixture {
protected:
    void Build() {
        auto backdrop = SpriteAt({0.0f, 0.0f, 5.0f}, Solid(2, 2, Color32{40, 80, 120, 255}));
        backdrop->transform().SetLocalScale({80.0f, 60.0f, 1.0f}); // 16 x 12 units: the whole view
        backdrop->SetSortingOrder(-1);
        const auto quadrants = Quadrants();
        for (const Placed& p : kScene) {
            SpriteRenderer* r = SpriteAt(p.position, quadrants);
            r->SetSprite(Sprite::Create(quadrants, 2.0f)); // 4 pixels over 2 units
            r->transform().SetRotationZ(p.rotation);
            r->transform().SetLocalScale({p.scale, p.scale, 1.0f});
            r->SetFlipX(p.flipX);
            r->SetColor(p.tint);
            _sprites.push_back(r);
        }
    }

    /// Where the centre of a quadrant (qx, qy in 0..1, 0 = left / top) of a placed sprite lands,
    /// in screen pixels (origin bottom left).
    static Vector2 QuadrantCentre(const Placed& p, int qx, int qy) {
        float lx = (qx == 0 ? -0.5f : 0.5f) * p.scale; // quadrant centres sit half a unit out
        const float ly = (qy == 0 ? 0.5f : -0.5f) * p.scale;
        if (p.flipX)
            lx = -lx;
        const float r = p.rotation * Mathf::Deg2Rad;
        const float wx = p.position.x + std::cos(r) * lx - std::sin(r) * ly;
        const float wy = p.position.y + std::sin(r) * lx + std::cos(r) * ly;
        return {10.0f * wx + 80.0f, 10.0f * wy + 60.0f};
    }

    static Color32 Expected(const Placed& p, int qx, int qy) {
        const Color32 texel =
            qy == 0 ? (qx == 0 ? kRed : kGreen) : (qx == 0 ? kBlue : Color32{255, 255, 0, 255});
        const Color32 back{40, 80, 120, 255};
        auto mix = [&](std::uint8_t t, float tint, std::uint8_t b) {
            return static_cast<std::uint8_t>(std::lround(t * tint * p.tint.a + b * (1.0f - p.tint.a)));
        };
        return {mix(texel.r, p.tint.r, back.r), mix(texel.g, p.tint.g, back.g),
                mix(texel.b, p.tint.b, back.b), 255};
    }

    std::vector<SpriteRenderer*> _sprites;
};

TEST_F(SoftwarePathTest, QuadrantsOfPlainStretchedTurnedAndMirroredSpritesLandWhereExpected) {
    Build();
    const Pixels p = Frame();
    for (const Placed& s : kScene)
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                const Vector2 at = QuadrantCentre(s, qx, qy);
                const Color32 got = p.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
                EXPECT_TRUE(Near(got, Expected(s, qx, qy), 3))
                    << "sprite at " << s.position.x << "," << s.position.y << " quadrant " << qx << qy << ": "
                    << testing::PrintToString(got);
            }
}

TEST_F(SoftwarePathTest, CachedPicturesDrawTheSameBytesAsDirectDrawing) {
    Build();
    const Pixels direct = Frame(); // first sight of every draw: drawn directly
    EXPECT_EQ(Graphics::cacheHitCount(), 0);
    EXPECT_EQ(Graphics::cacheBuildCount(), 0);
    Frame(); // drawn the same way twice: pictures are made
    EXPECT_GT(Graphics::cacheBuildCount(), 0);
    const Pixels cached = Frame();
    EXPECT_EQ(Graphics::cacheBuildCount(), 0);
    EXPECT_EQ(Graphics::cacheHitCount(), 7) << "the six sprites and the backdrop";
    ASSERT_EQ(direct.data().size(), cached.data().size());
    int differing = 0;
    for (std::size_t i = 0; i < direct.data().size(); ++i)
        differing += !(direct.data()[i] == cached.data()[i]);
    EXPECT_EQ(differing, 0);
}

TEST_F(SoftwarePathTest, PicturesUpToFourTimesTheScreenAreKeptLargerOnesDrawnDirectly) {
    // A backdrop half as wide again as the 160 x 120 view: redrawn from its kept picture.
    SpriteRenderer* backdrop = SpriteAt({0.0f, 0.0f, 5.0f}, Solid(2, 2, Color32{40, 80, 120, 255}));
    backdrop->transform().SetLocalScale({120.0f, 60.0f, 1.0f}); // 240 x 120 pixels
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Graphics::cacheHitCount(), 1);
    // Six times the view: only its visible part is drawn, and nothing is kept.
    backdrop->transform().SetLocalScale({240.0f, 120.0f, 1.0f}); // 480 x 240 pixels
    for (int i = 0; i < 3; ++i) {
        const Pixels p = Frame();
        EXPECT_EQ(Graphics::cacheHitCount(), 0) << i;
        EXPECT_EQ(Graphics::cacheBuildCount(), 0) << i;
        EXPECT_TRUE(Near(p.GetPixel(80, 60), Color32{40, 80, 120, 255}, 1));
    }
}

TEST_F(SoftwarePathTest, AnimatedDrawsAreNotCachedAndChangedPixelsAreRedrawn) {
    Build();
    for (int i = 0; i < 3; ++i)
        Frame();
    const std::int64_t settled = Graphics::cacheHitCount();
    // Turning and growing every frame: drawn directly, no picture made for a passing angle.
    for (int i = 0; i < 5; ++i) {
        _sprites[3]->transform().SetRotationZ(30.0f + 3.0f * static_cast<float>(i + 1));
        const float grow = 1.5f + 0.1f * static_cast<float>(i); // 30, 32, 34... pixels wide
        _sprites[1]->transform().SetLocalScale({grow, grow, 1.0f});
        Frame();
        EXPECT_EQ(Graphics::cacheBuildCount(), 0) << i;
        EXPECT_EQ(Graphics::cacheHitCount(), settled - 2) << i;
    }
    // New pixels in the texture reach the screen through the cached pictures too.
    const Placed& s = kScene[2];
    const Vector2 at = QuadrantCentre(s, 0, 0);
    std::vector<Color32> white(16, kWhite);
    _sprites[2]->sprite().texture->SetPixels(0, 0, 4, 4, white);
    const Pixels p = Frame();
    const Color32 got = p.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(Near(got, Color32{169, 185, 201, 255}, 3)) << testing::PrintToString(got);
}

TEST_F(SoftwarePathTest, PicturesNoLongerDrawnAreDroppedAfterAWhile) {
    const std::size_t before = SoftwareDrawCache::totalBytes();
    Build();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_GT(SoftwareDrawCache::totalBytes(), before);
    for (SpriteRenderer* r : _sprites)
        r->SetEnabled(false);
    for (int i = 0; i <= SoftwareDrawCache::IDLE_FRAMES + 1; ++i)
        Application::RunFrame();
    // Only the backdrop's picture is left.
    EXPECT_LT(SoftwareDrawCache::totalBytes() - before, std::size_t{200} * 1024);
}

/// The same scene drawn by SDL's software renderer and by the engine's rasteriser.
class BackEndsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {}
    void TearDown() override {}

    Pixels Draw(bool softwareRasteriser) {
        RenderOptions o;
        o.width = 160;
        o.height = 120;
        o.softwareRasteriser = softwareRasteriser;
        Application::AddModule(std::make_unique<RenderModule>(o));
        EngineTest::SetUp();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
        cam->AddComponent<Camera>()->SetOrthographicSize(6.0f);
        BuildScene();
        Application::RunFrames(3);
        auto p = ScreenCapture::CaptureNow();
        EXPECT_TRUE(p.ok()) << p.error();
        EngineTest::TearDown();
        Application::ClearModules();
        Texture::ClearCache();
        Screen::Reset();
        return p.ok() ? std::move(p).value() : Pixels();
    }

    static void BuildScene() {
        auto backdrop = GameObject::Create("backdrop")->AddComponent<SpriteRenderer>();
        std::vector<Color32> px(4, Color32{40, 80, 120, 255});
        backdrop->SetSprite(Sprite::Create(Texture::FromPixels(2, 2, px, "back"), 10.0f));
        backdrop->transform().SetLocalScale({80.0f, 60.0f, 1.0f});
        backdrop->SetSortingOrder(-1);
        const auto quadrants = Quadrants();
        for (const Placed& p : kScene) {
            GameObject* go = GameObject::Create("sprite");
            go->transform().SetPosition(p.position);
            go->transform().SetRotationZ(p.rotation);
            go->transform().SetLocalScale({p.scale, p.scale, 1.0f});
            auto* r = go->AddComponent<SpriteRenderer>();
            r->SetSprite(Sprite::Create(quadrants, 2.0f));
            r->SetFlipX(p.flipX);
            r->SetColor(p.tint);
        }
    }
};

TEST_F(BackEndsTest, SdlsSoftwareRendererAndTheRasteriserDrawTheSamePicture) {
    const Pixels sdl = Draw(false);
    const Pixels ours = Draw(true);
    ASSERT_EQ(sdl.width(), 160);
    ASSERT_EQ(ours.width(), 160);
    ASSERT_EQ(sdl.height(), ours.height());
    // At known points (quadrant centres) both hold the texel colour.
    for (const Placed& s : kScene)
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                float lx = (qx == 0 ? -0.5f : 0.5f) * s.scale;
                const float ly = (qy == 0 ? 0.5f : -0.5f) * s.scale;
                if (s.flipX)
                    lx = -lx;
                const float r = s.rotation * Mathf::Deg2Rad;
                const int x =
                    static_cast<int>(10.0f * (s.position.x + std::cos(r) * lx - std::sin(r) * ly) + 80.0f);
                const int y =
                    static_cast<int>(10.0f * (s.position.y + std::sin(r) * lx + std::cos(r) * ly) + 60.0f);
                EXPECT_TRUE(Close(sdl.GetPixel(x, y), ours.GetPixel(x, y), 4))
                    << x << "," << y << " sdl " << testing::PrintToString(sdl.GetPixel(x, y)) << " ours "
                    << testing::PrintToString(ours.GetPixel(x, y));
            }
    // Everywhere else they differ only along edges, where one samples the nearest texel and the
    // other blends neighbours.
    int close = 0;
    for (std::size_t i = 0; i < sdl.data().size(); ++i)
        close += Close(sdl.data()[i], ours.data()[i], 16);
    const double share = static_cast<double>(close) / static_cast<double>(sdl.data().size());
    EXPECT_GT(share, 0.93);
    RecordProperty("share_within_16", std::to_string(share));
}

} // namespace
