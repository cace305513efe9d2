/*
 * Builds the menu scene with its outside world replaced by parts a test controls: ads, clock,
 * network reachability, link opening and the run scene. SetUp resets the record, installs the
 * replacements, lets a derived fixture change the record, and then loads "Frontend", so the menus
 * see all of it from their first frame. Tests press buttons by object name, step frames, and read
 * the results from the record, the opened links and the ad network's counter. TearDown takes the
 * global replacements out again.
 */
#pragma once

#include "engine/anim/AnimationModules.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/WallClock.h"
#include "engine/input/InputModule.h"
#include "engine/net/Links.h"
#include "engine/net/Network.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIModule.h"
#include "game/ads/AdProviderBase.h"
#include "game/ads/AdsManager.h"
#include "game/ads/IInterstitialVideo.h"
#include "game/ads/IRewardedVideo.h"
#include "game/app/AppController.h"
#include "game/menus/FrontendUIController.h"
#include "game/player/ProgressManager.h"
#include "game/scenes/SceneRegistry.h"
#include "tests/support/EngineTest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Stands in for the commercial ad network: always ready, and a show ends at once with the
/// outcome the test chose (watched, skipped or failed).
class ScriptedRewardedNetwork final : public Services::Ads::AdProviderBase,
                                      public Services::Ads::IInterstitialVideo,
                                      public Services::Ads::IRewardedVideo {
public:
    using AdProviderBase::AdProviderBase;
    // Set this before the show; it is both the reported result and the state kept afterwards.
    Services::Ads::AdState outcome = Services::Ads::AdState::Finished;
    int shows = 0;

    Services::Ads::Provider provider() const override { return Services::Ads::Provider::AdMob; }
    bool IsInialized() const override { return true; }
    void Initialize() override {}
    Services::Ads::AdState GetStateInterstitial() override { return Services::Ads::AdState::Ready; }
    bool IsReadyInterstitial() override { return true; }
    void RequestInterstitial() override {}
    // Reports from inside the call, so whatever listens for the result has run before the show
    // returns.
    void ShowInterstitial() override { ReportInterstitial(Services::Ads::AdState::Finished); }
    Services::Ads::AdState GetStateRewarded() override { return _state; }
    bool IsReadyRewardedVideo() override { return true; }
    // Undoes the state left by the last show. IsReadyRewardedVideo does not look at the state and
    // answers true even after a failed one.
    void RequestRewardedVideo() override { _state = Services::Ads::AdState::Ready; }
    void ShowRewardedVideo() override {
        ++shows;
        // Stored before the report, so a listener that asks for the state during the callback
        // already gets the new outcome.
        _state = outcome;
        ReportRewarded(outcome);
    }

private:
    Services::Ads::AdState _state = Services::Ads::AdState::Ready;
};

/// The real menu scene "Frontend", headless with a 20 ms frame, the application object with an
/// ads manager over the scripted network, an injected UTC clock, a recording link opener and a
/// light "MainScene" (a marker object) for the run the menus start.
class MenuScreensTest : public testing_support::EngineTest {
protected:
    static constexpr std::int64_t START = 1'750'000'000; // whole Unix seconds

    engine::AppOptions Options() const override {
        engine::AppOptions o = EngineTest::Options();
        // RunSeconds divides by the same 0.02, so the two have to change together.
        o.fixedDt = 0.02;
        o.seed = 11;
        return o;
    }

    void SetUp() override {
        // Keeps the result independent of the machine's own connection; TearDown passes nullopt to
        // lift the override.
        engine::Network::ForceReachability(true);
        Player::ProgressManager::Reset();
        engine::Application::AddModule(std::make_unique<engine::InputModule>());
        engine::RenderOptions render;
        render.noRender = true;
        render.width = 1280;
        render.height = 720;
        engine::Application::AddModule(std::make_unique<engine::RenderModule>(render));
        engine::Application::AddModule(std::make_unique<engine::UIModule>());
        engine::AddAnimationModules();
        engine::Application::AddModule(std::make_unique<engine::AudioModule>());
        EngineTest::SetUp();
        now = START;
        // The lambda reads the member on each call, so a test moves the clock by changing now. The
        // member counts seconds and the clock ticks, hence the factor.
        engine::WallClock::SetSource([this] { return now * engine::WallClock::kTicksPerSecond; });
        // The last argument is the address. It is recorded before the outcome is decided, so a
        // refused link appears in opened too, and a fallback shows up as a second entry.
        engine::Links::SetLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return failMarketLinks && argv.back().starts_with("market:")
                       ? engine::Status::Fail("no store app")
                       : engine::Status::Ok();
        });
        RegisterGameScenes();
        // Registered after the game's scenes, so that this name leads to the marker scene and not
        // to the full run.
        engine::SceneManager::RegisterScene(
            "MainScene", [](engine::Scene&) { engine::GameObject::Create("RunSceneMarker"); });
        // Comes after the reset, which would wipe the changes, and before the scene is loaded,
        // which reads them.
        PrepareRecord(Player::ProgressManager::playerData());
        MakeAppController();
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend"));
        engine::Application::RunFrames(2);
        controller = engine::GameObject::FindObjectOfType<FrontendUIController>();
        ASSERT_NE(controller, nullptr);
    }

    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
        engine::Texture::ClearCache();
        engine::Screen::Reset();
        // The launcher and the clock source both capture this fixture, so they are removed before
        // it is destroyed.
        engine::Links::SetLauncher({});
        engine::WallClock::Reset();
        Player::ProgressManager::Reset();
        engine::Network::ForceReachability(std::nullopt);
    }

    /// Changes to the record before the menu scene is built.
    virtual void PrepareRecord(ZorvGames::InnerPlayer::PlayerData&) {}

    void MakeAppController() {
        engine::GameObject* go = engine::GameObject::Create("AppController");
        go->AddComponent<AppController>();
        Services::Ads::AdsSettings settings;
        // Initialisation must wait until the scripted network is in place; Init is called by hand
        // further down.
        settings.AutoStart = false;
        auto* ads = go->AddComponent<Services::Ads::AdsManager>(settings);
        auto net = std::make_unique<ScriptedRewardedNetwork>(ads, Services::Ads::AdProviderID{}, 1.0f);
        // The raw pointer is taken before ownership moves on to the ads manager. It is for looking
        // and setting outcomes, never for deleting.
        network = net.get();
        std::vector<std::unique_ptr<Services::Ads::AdProviderBase>> providers;
        providers.push_back(std::move(net));
        ads->SetupCustomProviders(std::move(providers));
        go->GetComponent<AppController>()->AdsManager = ads;
        ads->Init(false, true);
        // Waits at most 100 frames, which is 2 s of game time, and stops as soon as the manager is
        // ready.
        for (int i = 0; i < 100 && !ads->isInitialized(); ++i)
            engine::Application::RunFrame();
    }

    /// Runs frames until the condition holds or maxFrames have run; whether it held.
    static bool RunUntil(const std::function<bool()>& condition, int maxFrames = 500) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition())
                return true;
            engine::Application::RunFrame();
        }
        // The condition is tested before each frame and once more here. One that already holds
        // costs no frame, and one that comes true in the last frame still counts.
        return condition();
    }
    static void RunSeconds(double seconds) {
        // The added half rounds to the nearest frame, since the cast alone cuts off: 0.3 / 0.02
        // may come out just below 15 and would lose a frame. 3.1 s gives 155 frames.
        engine::Application::RunFrames(static_cast<int>(seconds / 0.02 + 0.5));
    }

    template <class T> static T* Find() { return engine::GameObject::FindObjectOfType<T>(); }
    static engine::GameObject* Named(const char* name) { return engine::GameObject::Find(name); }
    static engine::Button* ButtonNamed(const char* name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go != nullptr ? go->GetComponent<engine::Button>() : nullptr;
    }
    /// Presses a button as the keyboard's Return does; false when it could not be pressed.
    static bool Press(const char* name) {
        engine::Button* b = ButtonNamed(name);
        // A missing object, an object without a Button and a button that refuses the press all
        // give false.
        return b != nullptr && b->Submit();
    }
    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }

    std::int64_t now = START;
    std::vector<std::string> opened;
    bool failMarketLinks = true;
    ScriptedRewardedNetwork* network = nullptr;
    FrontendUIController* controller = nullptr;
};
