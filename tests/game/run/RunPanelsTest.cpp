/*
 * Checks how the run screen's canvas fits itself to the display and how the worn skin picks the
 * figure to show. The canvas tests feed sizes and safe areas through screen overrides, then read
 * what the helper wrote to the scaler and the safe rectangle. The skin test sets the saved player
 * data, resolves, and listens for the figure reported. All of them work on process-wide state,
 * which has to be cleared so that one test does not shape the next.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/player/ProgressManager.h"
#include "game/run/CanvasHelper.h"
#include "game/run/GameSkinObject.h"
#include "game/run/MainSceneSkinResolver.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using engine::GameObject;

class RunPanelsTest : public testing_support::EngineTest {
protected:
    // Screen overrides, the stored aspect ratio and the player data are static and outlive the
    // fixture. The skin override is not cleared here, so the test that sets it resets it itself.
    void TearDown() override {
        EngineTest::TearDown();
        engine::Screen::ClearOverrides();
        CanvasHelper::ResetAspectRatio();
        Player::ProgressManager::Reset();
    }
};

TEST_F(RunPanelsTest, NotchScreensMatchTheCanvasHeightAndOthersItsWidth) {
    struct Case {
        int w, h;
        bool notch;
    };
    // Notch detection is not a plain "wider than" check: ratios 2.0 and 2.17 count as notch
    // screens, while 1.78, 2.22 and 2.33 do not.
    for (const Case c : {Case{2340, 1080, true}, Case{1920, 1080, false}, Case{2400, 1080, false},
                         Case{2520, 1080, false}, Case{2160, 1080, true}}) {
        // The ratio is kept after its first read, so without this every case would be judged as
        // 2340x1080.
        CanvasHelper::ResetAspectRatio();
        engine::Screen::SetSizeOverride(c.w, c.h);
        // Insets the safe area by 100 pixels on the left and right. At width 2340 the anchors
        // become 100/2340, about 0.043, and about 0.957.
        engine::Screen::SetSafeAreaOverride(
            {100.0f, 0.0f, static_cast<float>(c.w) - 200.0f, static_cast<float>(c.h)});
        GameObject* canvas = &engine::RectTransform::Create("Canvas")->gameObject();
        canvas->AddComponent<engine::Canvas>();
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        engine::RectTransform* safe = engine::RectTransform::Create("Safe", &canvas->transform());
        canvas->SetActive(false); // Awake waits for the safe area to be set, as in a scene
        auto* helper = canvas->AddComponent<CanvasHelper>();
        helper->SaveAreaTransform = safe;
        canvas->SetActive(true);
        EXPECT_EQ(helper->IsNotchPhone, c.notch) << c.w;
        EXPECT_EQ(scaler->matchWidthOrHeight(), c.notch ? 1.0f : 0.0f) << c.w;
        EXPECT_FLOAT_EQ(safe->anchorMin().x, 100.0f / static_cast<float>(c.w)) << c.w;
        EXPECT_FLOAT_EQ(safe->anchorMax().x, 1.0f - 100.0f / static_cast<float>(c.w)) << c.w;
        EXPECT_EQ(safe->offsetMin().x, 0.0f);
        GameObject::DestroyImmediate(canvas);
    }
}

TEST_F(RunPanelsTest, TheAspectRatioIsTakenOnceForTheProcess) {
    // Gives a ratio of about 2.17; reading it afresh after the change to 1920x1080 would give
    // about 1.78.
    engine::Screen::SetSizeOverride(2340, 1080);
    const float first = CanvasHelper::aspectRatio();
    engine::Screen::SetSizeOverride(1920, 1080);
    EXPECT_EQ(CanvasHelper::aspectRatio(), first);
}

TEST_F(RunPanelsTest, TheWornSkinsFigureIsShownAndReportedAndAnUnknownSkinFallsBackToTheDefault) {
    // Each figure's skin number equals its index in the list, and figure 0 is the default.
    auto make = [](int skins) {
        auto* resolver = GameObject::Create("Resolver")->AddComponent<MainSceneSkinResolver>();
        for (int i = 0; i < skins; ++i) {
            auto* figure = GameObject::Create("Figure")->AddComponent<GameSkinObject>();
            figure->Skin = static_cast<ZorvGames::InnerPlayer::CharacterSkin>(i);
            resolver->_kittens.push_back(figure);
        }
        resolver->_defaultSkin = resolver->_kittens.front();
        return resolver;
    };
    Player::ProgressManager::playerData().Settings.CurrentSkin = 2;
    MainSceneSkinResolver* resolver = make(4);
    std::vector<GameSkinObject*> heard;
    resolver->SkinResolved.Add([&](GameSkinObject& s) { heard.push_back(&s); });
    resolver->ResolveSkin();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], resolver->_kittens[2].get());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(resolver->_kittens[static_cast<std::size_t>(i)]->gameObject().activeSelf(), i == 2);
    EXPECT_FALSE(resolver->SkinResolved.HasSubscribers()); // told once

    // Only two figures: the worn skin 3 has none, the default stands in (and is shown).
    Player::ProgressManager::playerData().Settings.CurrentSkin = 3;
    MainSceneSkinResolver* few = make(2);
    heard.clear();
    few->SkinResolved.Add([&](GameSkinObject& s) { heard.push_back(&s); });
    few->ResolveSkin();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], few->_defaultSkin.get());
    EXPECT_TRUE(few->_defaultSkin->gameObject().activeSelf());

    // --skin overrides the worn skin.
    MainSceneSkinResolver::skinOverride = 1;
    EXPECT_EQ(MainSceneSkinResolver::ChosenSkin(), 1);
    // With the override gone, the choice returns to the saved skin, still 3 from above.
    MainSceneSkinResolver::skinOverride.reset();
    EXPECT_EQ(MainSceneSkinResolver::ChosenSkin(), 3);
}
