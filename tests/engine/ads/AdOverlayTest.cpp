/*
 * Checks how a full-screen ad takes over from the running game and hands control back. One fixture
 * draws a red, full-screen game button, so pixels and a click counter show whether the game is
 * visible or reachable under the ad; the other leaves drawing out and steps through a whole video.
 * Both advance time by a fixed step per frame, so durations are written as frame counts. The tests
 * present an ad, run frames, close it and examine the result passed to the callback.
 */
#include "engine/ads/AdOverlay.h"

#include "engine/ads/AdsModule.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIModule.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

/// The whole desktop stack: input, a 640 x 360 offscreen target, the interface and the ads
/// module, with a full-screen button under where an ad would be.
class AdOverlayTest : public testing_support::EngineTest {
protected:
    static constexpr double kDt = 0.05; // 20 frames a second: the drawing is what takes the time
    AppOptions Options() const override {
        AppOptions o = EngineTest::Options();
        o.fixedDt = kDt;
        return o;
    }
    // Modules are added before the base SetUp and the scene is built after it. The button's
    // callback captures this fixture, whose counter the tests read.
    void SetUp() override {
        Application::AddModule(std::make_unique<InputModule>());
        RenderOptions o;
        o.width = 640;
        o.height = 360;
        Application::AddModule(std::make_unique<RenderModule>(o));
        Application::AddModule(std::make_unique<UIModule>());
        Application::AddModule(std::make_unique<AdsModule>());
        EngineTest::SetUp();
        RectTransform* canvas = RectTransform::Create("Canvas");
        canvas->gameObject().AddComponent<Canvas>();
        RectTransform* rt = RectTransform::Create("GameButton", &canvas->transform());
        // Anchored to both corners with no extra size, the button fills the canvas, so a click
        // anywhere would hit it if the ad let it through.
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({0, 0});
        rt->gameObject().AddComponent<Image>()->SetColor(Color::red());
        auto* button = rt->gameObject().AddComponent<Button>();
        button->onClick.Add([this] { ++gameClicks; });
        Application::RunFrame();
    }
    // The base is torn down while the modules are still registered. The texture cache and the
    // screen are static state that would otherwise carry over into the next test.
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
        Texture::ClearCache();
        Screen::Reset();
    }
    AdOverlay& Overlay() { return Application::GetModule<AdsModule>()->overlay(); }
    // The catalog must hold at least one ad of this kind, since front() on an empty list is
    // undefined.
    const HouseAd& First(HouseAd::Kind kind) {
        return *Application::GetModule<AdsModule>()->network()->catalog().OfKind(kind).front();
    }

    int gameClicks = 0;
};

/// Input and the ads module only: nothing is drawn, so an ad's whole length runs fast.
class AdOverlayClockTest : public testing_support::EngineTest {
protected:
    static constexpr double kDt = 0.1;
    AppOptions Options() const override {
        AppOptions o = EngineTest::Options();
        o.fixedDt = kDt;
        return o;
    }
    void SetUp() override {
        Application::AddModule(std::make_unique<InputModule>());
        Application::AddModule(std::make_unique<AdsModule>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
    }
    AdOverlay& Overlay() { return Application::GetModule<AdsModule>()->overlay(); }
    const HouseAd& First(HouseAd::Kind kind) {
        return *Application::GetModule<AdsModule>()->network()->catalog().OfKind(kind).front();
    }
};

} // namespace

TEST_F(AdOverlayTest, AnAdCoversEveryCanvasTakesAllInputAndHoldsTheGame) {
    std::optional<AdPresentationResult> result;
    // A scale other than 1 shows whether the game's own value survives the ad, rather than a reset
    // to the default.
    Time::SetTimeScale(0.25f);
    const double gameTime = Time::time();
    const auto frames = Time::frameCount();
    ASSERT_TRUE(
        Overlay().Present(First(HouseAd::Kind::Interstitial), [&](AdPresentationResult r) { result = r; }));
    EXPECT_FALSE(Overlay().Present(First(HouseAd::Kind::Interstitial), [](AdPresentationResult) {}))
        << "one ad at a time";
    Application::RunFrame();
    // Drawn over the red button: the top-left corner shows the ad's badge plate, not red.
    auto pixels = ScreenCapture::CaptureNow();
    ASSERT_TRUE(pixels.ok()) << pixels.error();
    // Two opposite corners and the centre of the 640 x 360 target.
    for (Vector2 p : {Vector2{5, 5}, Vector2{320, 180}, Vector2{635, 355}}) {
        const Color32 c = pixels->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_FALSE(c.r > 200 && c.g < 60 && c.b < 60) << "the game's red canvas shows through at " << p.x;
    }

    // A tap on the game's button goes to the ad (a click on it), not to the game.
    Input::InjectClick({320, 180});
    Application::RunFrames(3);
    EXPECT_EQ(gameClicks, 0);
    // Four frames have run, 0.2 s, so the ad cannot be closed yet.
    EXPECT_FALSE(Overlay().closeAvailable());
    // 2.0 / 0.05 is 40 frames, less the 4 already run, leaves 36.
    Application::RunFrames(static_cast<int>(2.0 / kDt) - 4); // 2 s of frames in all
    EXPECT_TRUE(Overlay().closeAvailable());
    // Forty frames have passed without moving the game's time or frame count.
    EXPECT_EQ(Time::time(), gameTime);
    EXPECT_EQ(Time::frameCount(), frames);

    const Rect close = Overlay().CloseButtonRect();
    Input::InjectClick(close.center());
    Application::RunFrame();
    ASSERT_TRUE(result.has_value());
    // Set by the earlier tap in the middle of the ad; the click on the close button ends it.
    EXPECT_TRUE(result->clicked);
    EXPECT_FALSE(result->watchedToEnd);
    EXPECT_FALSE(Application::isHeld());
    EXPECT_EQ(gameClicks, 0);
    Application::RunFrame();
    // Two frames have run since the close click but one is counted: the frame that closes the ad
    // still belongs to the ad.
    EXPECT_EQ(Time::frameCount(), frames + 1);
    EXPECT_EQ(Time::timeScale(), 0.25f);
    // 0.05 s at a scale of 0.25 is 0.0125 s, so none of the time spent in the ad is added
    // afterwards.
    EXPECT_NEAR(Time::time() - gameTime, kDt * 0.25, 1e-6) << "one ordinary frame, at the game's own scale";
    Input::InjectClick({320, 180});
    Application::RunFrames(2);
    EXPECT_EQ(gameClicks, 1) << "the game has its input back";
}

TEST_F(AdOverlayClockTest, ARewardedVideoEarnsItsRewardOnlyAtItsEndOnRealTime) {
    const HouseAd& video = First(HouseAd::Kind::Rewarded);
    std::optional<AdPresentationResult> result;
    Time::SetTimeScale(0.0f); // the pause menu: the ad's clock is not the game's
    ASSERT_TRUE(Overlay().Present(video, [&](AdPresentationResult r) { result = r; }));
    // Stops two frames short of the end; a video of 15 s would run 148 of its 150 frames.
    Application::RunFrames(static_cast<int>(video.seconds / kDt) - 2);
    Overlay().Close();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->watchedToEnd);

    result.reset();
    ASSERT_TRUE(Overlay().Present(video, [&](AdPresentationResult r) { result = r; }));
    // One frame past the full length, so the video has ended while the overlay is still up.
    Application::RunFrames(static_cast<int>(video.seconds / kDt) + 1);
    ASSERT_FALSE(result.has_value()) << "without auto-close the player closes it";
    Input::InjectKey(KeyCode::Escape, true);
    Application::RunFrame();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->watchedToEnd);
    // The game stays paused, as it was before the ads.
    EXPECT_EQ(Time::timeScale(), 0.0f);
}
