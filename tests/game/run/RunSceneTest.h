#pragma once

#include "engine/anim/AnimationModules.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics2DModule.h"
#include "engine/render/Screen.h"
#include "game/character/CameraController.h"
#include "game/character/CharacterState.h"
#include "game/player/ProgressManager.h"
#include "game/run/GameController.h"
#include "game/run/TutorialController.h"
#include "game/scenes/SceneRegistry.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

/// The run scene "MainScene" built for real, headless, with physics, animation and (silent) sound.
class RunSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Application::AddModule(std::make_unique<engine::InputModule>());
        engine::Application::AddModule(std::make_unique<engine::Physics2DModule>());
        engine::AddAnimationModules();
        engine::Application::AddModule(std::make_unique<engine::AudioModule>());
        RegisterGameScenes();
        engine::Screen::SetSizeOverride(screenWidth, screenHeight);
        EngineTest::SetUp();
        Player::ProgressManager::Reset();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainScene"));
        // The track starts with the tutorial stretch as for a new player, but its lessons' slow
        // motion would stretch every timed check there: they are switched off unless asked for.
        if (!tutorialLessons)
            if (auto* tutorial = engine::GameObject::FindObjectOfType<TutorialController>())
                tutorial->SetEnabled(false);
        gc = GameController::GetInstance();
        hero = CharacterState::Instance();
        camera = CameraController::GetInstance();
        ASSERT_NE(gc, nullptr);
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        EngineTest::TearDown();
        Player::ProgressManager::Reset();
        engine::Screen::ClearOverrides();
        engine::Application::ClearModules();
    }
    /// Runs frames until the condition holds (or the limit passes); true when it held.
    template <class F> bool RunUntil(F condition, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            engine::Application::RunFrame();
        }
        return condition();
    }
    /// Frames until the truck has brought the hero and the camera follows him.
    void StartRun() {
        ASSERT_TRUE(RunUntil([this] { return gc->IsGameStarted() && gc->IsCameraFolloving(); }));
        ASSERT_TRUE(RunUntil([this] { return hero->extraJumpsValue == 2; }, 300)); // landed, running
    }
    /// An obstacle hit that takes his last hit point, as the sensors report one; he then falls
    /// out of the track, and the fall's sensor publishes the death.
    void HitToDeath() {
        ASSERT_TRUE(RunUntil([this] { return hero->CanBeHitted(); }, 300));
        engine::GameObject* obstacle = engine::GameObject::Create("Obstacle");
        const engine::Vector3 at = hero->transform().position();
        while (gc->GetCurrentHp() >= 1.0f)
            gc->CharacterHitObstacle(*obstacle, {at.x, at.y});
        ASSERT_TRUE(hero->IsDead());
    }
    static void Seconds(float s) { engine::Application::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    /// Whether the tutorial's lessons (hints and slow motion) run.
    bool tutorialLessons = false;
    int screenWidth = 1280;
    int screenHeight = 720;
    GameController* gc = nullptr;
    CharacterState* hero = nullptr;
    CameraController* camera = nullptr;
};
