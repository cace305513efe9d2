/*
 * Gives render tests a small offscreen engine and helpers to place sprites, draw a frame and
 * compare its colours. A test usually makes a texture, hands it to a sprite, then runs a frame and
 * reads back the pixels at places it can work out by hand. The fixture adds its render module
 * before the engine starts and its camera afterwards.
 */
#pragma once

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace render_test {

/// A headless engine drawing into a 160 x 120 offscreen target, with a camera at the origin
/// whose view is 16 x 12 units: 10 pixels per unit, so world (x, y) lands on pixel
/// (10 x + 80, 10 y + 60).
class RenderFixture : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::RenderOptions o;
        o.width = 160;
        o.height = 120;
        engine::Application::AddModule(std::make_unique<engine::RenderModule>(o));
        EngineTest::SetUp();
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
        _camera = cam->AddComponent<engine::Camera>();
        // The size is half the view's height: 2 x 6 = 12 units over 120 pixels gives the 10 pixels
        // per unit that tests count on.
        _camera->SetOrthographicSize(6.0f);
        _camera->SetBackgroundColor(engine::Color::black());
    }
    // The engine shuts down while its modules are still registered. The texture cache, sorting
    // layers and screen size are static and would otherwise carry over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
        engine::Texture::ClearCache();
        engine::SortingLayer::Reset();
        engine::Screen::Reset();
    }

    static std::shared_ptr<engine::Texture> Solid(int w, int h, engine::Color32 c) {
        std::vector<engine::Color32> px(static_cast<std::size_t>(w * h), c);
        return engine::Texture::FromPixels(w, h, px, "solid");
    }

    /// A sprite object at a world position showing a texture at 10 pixels per unit.
    static engine::SpriteRenderer* SpriteAt(engine::Vector3 p, std::shared_ptr<engine::Texture> t) {
        engine::GameObject* go = engine::GameObject::Create("sprite");
        go->transform().SetPosition(p);
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->SetSprite(engine::Sprite::Create(std::move(t), 10.0f));
        return r;
    }

    /// Draws one frame and reads it back.
    static engine::Pixels Frame() {
        engine::Application::RunFrame();
        auto p = engine::ScreenCapture::CaptureNow();
        EXPECT_TRUE(p.ok()) << p.error();
        // A failed capture is recorded as a test failure and yields an empty picture, so the
        // caller still runs on.
        return p.ok() ? std::move(p).value() : engine::Pixels();
    }

    // The channels are promoted to int before subtracting, so 0 - 3 is -3 and does not wrap round.
    static bool Near(engine::Color32 a, engine::Color32 b, int tolerance = 3) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
    }

    engine::Camera* _camera = nullptr;
};

constexpr engine::Color32 kRed{255, 0, 0, 255};
constexpr engine::Color32 kGreen{0, 255, 0, 255};
constexpr engine::Color32 kBlue{0, 0, 255, 255};
constexpr engine::Color32 kWhite{255, 255, 255, 255};
constexpr engine::Color32 kBlack{0, 0, 0, 255};

} // namespace render_test

namespace engine {
// Has to sit in the namespace of Color32 for GoogleTest to find it. The casts print numbers where
// bytes would come out as characters.
inline void PrintTo(const Color32& c, std::ostream* os) {
    *os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
} // namespace engine
