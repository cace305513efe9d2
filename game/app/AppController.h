#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
} // namespace engine

namespace Services::Ads {
class AdsManager;
} // namespace Services::Ads

/// The application object: made in the start-up scene and kept across every scene load, found
/// by its tag "AppController" or through GetInstance(). It starts the social network SDK, sets
/// the frame rate, loads the menus once the loading bar is full, and holds the game's one ads
/// manager.
class AppController final : public engine::Component {
public:
    static constexpr const char* TAG = "AppController";
    static constexpr int TARGET_FRAME_RATE = 60;
    static constexpr const char* MENU_SCENE = "Frontend";

    // Set in the scene.
    /// Hidden when the menu scene is loaded (the start-up scene's cover).
    engine::Ref<engine::GameObject> OnLoadClose;
    /// The game's one ads manager, on this object (the run's interface reaches it through
    /// GetInstance()).
    engine::Ref<Services::Ads::AdsManager> AdsManager;

    /// The application object, or nullptr before the start-up scene made it.
    static AppController* GetInstance();

    /// The loading bar is full: the menus replace the start-up scene.
    void OnDataLoaded();

    void OnEnable() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<AppController> _instance;
    bool _started = false;
};
