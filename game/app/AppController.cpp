/*
 * Runs the start-up once, then waits for the loading bar's event to replace the start-up scene
 * with the menus.
 */
#include "game/app/AppController.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/net/FacebookSdk.h"
#include "game/ads/AdsManager.h"
#include "game/app/LoadingSlider.h"

AppController* AppController::GetInstance() {
    if (!_instance)
        _instance = engine::GameObject::FindObjectOfType<AppController>();
    return _instance.get();
}

// _started keeps a later re-enable from repeating the set-up and subscribing to the bar twice.
void AppController::OnEnable() {
    if (_started)
        return;
    _started = true;
    engine::GameObject::DontDestroyOnLoad(&transform().root().gameObject());
    engine::FacebookSdk::Init();
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    if (LoadingSlider* bar = LoadingSlider::Instance())
        bar->SliderLoaded.Add(this, &AppController::OnDataLoaded);
    _instance = this;
}

void AppController::OnDestroy() {
    if (LoadingSlider* bar = LoadingSlider::Instance())
        bar->SliderLoaded.Remove(this, &AppController::OnDataLoaded);
    // Only the registered object clears the reference, so destroying another one leaves
    // GetInstance() intact.
    if (_instance.get() == this)
        _instance.reset();
}

void AppController::OnDataLoaded() {
    // Unsubscribes before loading, so a further event from the bar cannot load the menus again.
    if (LoadingSlider* bar = LoadingSlider::Instance())
        bar->SliderLoaded.Remove(this, &AppController::OnDataLoaded);
    engine::SceneManager::LoadScene(MENU_SCENE);
    if (OnLoadClose)
        OnLoadClose->SetActive(false);
}
