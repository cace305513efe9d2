#pragma once

#include "engine/anim/AnimationModules.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics2DModule.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIModule.h"
#include "game/app/GameInitManager.h"
#include "game/player/ProgressManager.h"
#include "game/run/RunControls.h"
#include "game/scenes/MainSceneBuilder.h"
#include "game/scenes/SceneRegistry.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

/// The game's scenes built for real, headless, with the interface laid out on an offscreen
/// target of the given size (nothing is drawn), physics, animation and silent sound. Starts in an
/// empty scene; the tests load the scene they look at.
class MenuSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Application::AddModule(std::make_unique<engine::InputModule>());
        engine::RenderOptions o;
        o.noRender = true;
        o.width = screenWidth;
        o.height = screenHeight;
        engine::Application::AddModule(std::make_unique<engine::RenderModule>(o));
        engine::Application::AddModule(std::make_unique<engine::UIModule>());
        engine::Application::AddModule(std::make_unique<engine::Physics2DModule>());
        engine::AddAnimationModules();
        engine::Application::AddModule(std::make_unique<engine::AudioModule>());
        RegisterGameScenes();
        engine::Screen::SetSizeOverride(screenWidth, screenHeight);
        EngineTest::SetUp();
        Player::ProgressManager::Reset();
        Zorv::InnerCore::GameInitManager::onCompleteAuthorization.Clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Player::ProgressManager::Reset();
        Zorv::InnerCore::GameInitManager::onCompleteAuthorization.Clear();
        RunControls::autoplay = false;
        SetRunSkin(-1);
        engine::Screen::ClearOverrides();
        engine::Application::ClearModules();
        engine::Texture::ClearCache();
    }
    /// Runs frames until the condition holds (or the limit passes); true when it held.
    template <class F> bool RunUntil(F condition, int limit = 3000) {
        return testing_support::RunFramesUntil(condition, limit);
    }
    static void Seconds(float s) { engine::Application::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
    static std::string SceneName() { return engine::SceneManager::GetActiveScene().name(); }
    /// A control of the scene, by its object's name.
    static engine::Button* ButtonNamed(const char* name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go != nullptr ? go->GetComponent<engine::Button>() : nullptr;
    }
    static void Key(engine::KeyCode key) {
        engine::Input::InjectKey(key, true);
        engine::Input::InjectKey(key, false);
        engine::Application::RunFrame();
    }

    int screenWidth = 1280;
    int screenHeight = 720;
};
