#pragma once

#include "engine/anim/AnimationModules.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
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
#include "game/scenes/MainSceneBuilder.h"
#include "game/scenes/TrackPrefabs.h"
#include "game/world/DifficultyInfoHolder.h"
#include "game/world/PatternPrefabsFactory.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <memory>

/// A bare stretch of run, built with the run scene's own pieces: physics, camera, hero, run
/// controller (one difficulty step at a chosen speed) and flat ground from x -27 to 60. Tests add
/// track parts from the track's templates and start the run.
class TrackSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Application::AddModule(std::make_unique<engine::InputModule>());
        engine::Application::AddModule(std::make_unique<engine::Physics2DModule>());
        engine::AddAnimationModules();
        engine::Application::AddModule(std::make_unique<engine::AudioModule>());
        engine::Screen::SetSizeOverride(1280, 720);
        EngineTest::SetUp();
        Player::ProgressManager::Reset();
        parts = MakeTrackPrefabs();
        const float speed = timeScale;
        const float groundEnd = groundUntil;
        auto built = parts;
        engine::SceneManager::RegisterScene("TrackTest", [built, speed, groundEnd](engine::Scene&) {
            SetUpRunPhysics();
            CameraController* camera = BuildRunCamera(1000.0f, false);
            engine::GameObject* hero = BuildRunHero(*camera);
            auto table = std::make_shared<DifficultyInfoHolder>();
            table->difficultyInfos.emplace_back(0, 0, speed);
            BuildRunController(*hero, *camera, nullptr, table);
            const engine::Prefab* triple = built->GetPlatformByType(PlatformType::TripleStaticPlatform);
            for (float x = -27.0f; x < groundEnd; x += 9.0f)
                engine::Resources::Instantiate(*triple)->transform().SetPosition({x + 4.5f, 0.0f, 0.0f});
        });
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("TrackTest"));
        gc = GameController::GetInstance();
        hero = CharacterState::Instance();
        ASSERT_NE(gc, nullptr);
        ASSERT_NE(hero, nullptr);
        engine::Application::RunFrame(); // Start: the difficulty step sets the time scale
    }
    void TearDown() override {
        EngineTest::TearDown();
        Player::ProgressManager::Reset();
        engine::Screen::ClearOverrides();
        engine::Application::ClearModules();
    }
    /// A copy of a part template at a world position.
    engine::GameObject* Place(const engine::Prefab& prefab, engine::Vector3 at) {
        engine::GameObject* go = engine::Resources::Instantiate(prefab);
        go->transform().SetPosition(at);
        return go;
    }
    /// The run starts and the hero drops onto the ground; returns once he stands there.
    void StartRun() {
        gc->SetGameStarted();
        ASSERT_TRUE(RunUntil([this] { return gc->IsCameraFolloving() && hero->extraJumpsValue == 2; }, 600));
    }
    template <class F> bool RunUntil(F condition, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            engine::Application::RunFrame();
        }
        return condition();
    }
    static void Seconds(float s) { engine::Application::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    float timeScale = 1.0f;
    float groundUntil = 60.0f;
    std::shared_ptr<PatternPrefabsFactory> parts;
    GameController* gc = nullptr;
    CharacterState* hero = nullptr;
};
