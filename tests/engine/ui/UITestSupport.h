/*
 * Gives the interface tests a running engine with an offscreen screen, one root canvas and helpers
 * to build boxes, inject the mouse, capture a frame and compare colours. Derived fixtures that
 * build more call UIFixture::SetUp() first and then add objects under _canvasRect. Layout() brings
 * changed rectangles up to date without running a frame, while Frame() runs one and returns its
 * pixels.
 */
#pragma once

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIModule.h"
#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace ui_test {

/// Input, a 400 x 300 offscreen target and the interface, with one root canvas (no scaler, so
/// canvas units are pixels) whose rectangle is the screen.
class UIFixture : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Application::AddModule(std::make_unique<engine::InputModule>());
        engine::RenderOptions o;
        o.width = 400;
        o.height = 300;
        engine::Application::AddModule(std::make_unique<engine::RenderModule>(o));
        engine::Application::AddModule(std::make_unique<engine::UIModule>());
        EngineTest::SetUp();
        _canvasRect = engine::RectTransform::Create("Canvas");
        _canvas = _canvasRect->gameObject().AddComponent<engine::Canvas>();
        // Gives the canvas its rectangle, so a test can measure against it at once.
        Layout();
    }
    void TearDown() override {
        // The base tears down while the modules are still registered. The texture cache and the
        // screen overrides are static state and would otherwise carry over into the next test.
        EngineTest::TearDown();
        engine::Application::ClearModules();
        engine::Texture::ClearCache();
        engine::Screen::Reset();
    }

    static void Layout() { engine::Application::GetModule<engine::UIModule>()->UpdateLayout(); }

    /// A coloured box: anchored at the parent's centre, `size` big, its centre `at` from there.
    static engine::Image* Box(engine::Transform& parent, engine::Vector2 at, engine::Vector2 size,
                              engine::Color color = engine::Color::white(), const char* name = "box") {
        engine::RectTransform* rt = engine::RectTransform::Create(name, &parent);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(at);
        auto* image = rt->gameObject().AddComponent<engine::Image>();
        image->SetColor(color);
        return image;
    }

    // A failed capture marks the test as failed but does not stop it: the caller gets an empty
    // Pixels and has to cope with that.
    static engine::Pixels Frame() {
        engine::Application::RunFrame();
        auto p = engine::ScreenCapture::CaptureNow();
        EXPECT_TRUE(p.ok()) << p.error();
        return p.ok() ? std::move(p).value() : engine::Pixels();
    }

    // The pointer is moved to the point before the button goes down, so the press does not start
    // from an old position.
    static void Press(engine::Vector2 p) {
        engine::Input::InjectMouseMove(p);
        engine::Input::InjectMouseButton(0, true, p);
    }
    static void Release(engine::Vector2 p) {
        engine::Input::InjectMouseMove(p);
        engine::Input::InjectMouseButton(0, false, p);
    }

    // The limit is inclusive and applies to each channel alone, alpha too: with 3, 252 matches 255
    // and 251 does not.
    static bool Near(engine::Color32 a, engine::Color32 b, int tolerance = 3) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
    }

    engine::RectTransform* _canvasRect = nullptr;
    engine::Canvas* _canvas = nullptr;
};

constexpr engine::Color32 kRed{255, 0, 0, 255};
constexpr engine::Color32 kGreen{0, 255, 0, 255};
constexpr engine::Color32 kBlue{0, 0, 255, 255};
constexpr engine::Color32 kBlack{0, 0, 0, 255};

} // namespace ui_test

namespace engine {
// Sits in the namespace of Color32 so that GoogleTest finds it; the int casts print the channels
// as numbers, not as characters.
inline void PrintTo(const Color32& c, std::ostream* os) {
    *os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
} // namespace engine
