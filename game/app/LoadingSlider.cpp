/*
 * Widens a mask by a fixed amount per frame and raises SliderLoaded at full width. The completion
 * event it listens to is static and can outlive the bar, so OnDestroy must take the listener out
 * again.
 */
#include "game/app/LoadingSlider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/app/GameInitManager.h"
#include "game/audio/MusicSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"

using Zorv::InnerCore::GameInitManager;

LoadingSlider* LoadingSlider::Instance() {
    if (!_instance)
        _instance = engine::GameObject::FindObjectOfType<LoadingSlider>();
    return _instance.get();
}

void LoadingSlider::Awake() { _instance = this; }

void LoadingSlider::OnEnable() {
    if (_started)
        return;
    _started = true;
    Zorv::Audio::SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::MusicSounds::FrontendBackgroundMusic);
    GameInitManager::onCompleteAuthorization.Add(this, &LoadingSlider::FastLoad);
}

void LoadingSlider::OnDestroy() {
    GameInitManager::onCompleteAuthorization.Remove(this, &LoadingSlider::FastLoad);
    // An older bar destroyed after a newer one has registered must not clear the newer one.
    if (_instance.get() == this)
        _instance.reset();
}

void LoadingSlider::FastLoad() { _loadMultiplier = 4; }

void LoadingSlider::SLInvoke() {
    SliderLoaded.Invoke();
    SliderLoaded.Clear();
}

void LoadingSlider::ChangeValue() {
    if (!MaskSlider)
        return;
    const engine::Vector2 size = MaskSlider->sizeDelta();
    MaskSlider->SetSizeDelta({size.x + _valueChange * static_cast<float>(_loadMultiplier), size.y});
}

// From zero width, 20 units a frame take 948 steps and 80 units take 237. Once full, this raises
// SliderLoaded on later frames too, but the earlier listeners have been cleared by then, so they
// hear it once.
void LoadingSlider::Update() {
    if (MaskSlider && MaskSlider->sizeDelta().x >= static_cast<float>(MaxMaskValue)) {
        SLInvoke();
        return;
    }
    if (time >= _step)
        ChangeValue();
    time += engine::Time::deltaTime();
}
