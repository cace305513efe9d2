/*
 * Joins the boost meter's counting object to the run around it. Start creates the parts manager,
 * listens to its two events and hands it the spawned parts. Fill then passes arrivals on, and the
 * manager answers through BoostStarted and BoostEnded, which switch the run's boost state, sound
 * and particles. The hero's death takes a shorter way that does not wait for the drain.
 */
#include "game/run/BoostSlider.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/character/CharacterState.h"
#include "game/run/BoostSliderPartsManager.h"
#include "game/run/BoostSliderPrt.h"
#include "game/run/GameController.h"

#include <string>

using PawBolt::Sounds::SFXSounds;
using Zorv::Audio::SoundsAndMusicHolder;

BoostSlider::BoostSlider() = default;
BoostSlider::~BoostSlider() = default;

// Looked up on first need and kept; an empty result is looked up again on the next call.
CharacterState* BoostSlider::CharState() {
    if (!_charState)
        _charState = CharacterState::Instance();
    return _charState.get();
}

void BoostSlider::Start() {
    if (CharacterState* hero = CharState()) {
        hero->PlayerDead.Add(this, &BoostSlider::OnPlayerDeath);
        _subscribedToHero = true;
    }
    _gameController = GameController::GetInstance();
    _boostInfo = std::make_unique<BoostSliderPartsManager>();
    _boostInfo->BoostStarted.Add(this, &BoostSlider::StartBoost);
    _boostInfo->BoostEnded.Add(this, &BoostSlider::EndBoost);
    // Comes last because SpawnSlideParts does nothing without a manager to register the parts
    // with.
    SpawnSlideParts();
}

void BoostSlider::OnDestroy() {
    if (_boostInfo) {
        _boostInfo->BoostStarted.Remove(this, &BoostSlider::StartBoost);
        _boostInfo->BoostEnded.Remove(this, &BoostSlider::EndBoost);
    }
    // Reads the kept reference instead of CharState(), so teardown does not look up a hero it
    // never subscribed to.
    if (_subscribedToHero && _charState)
        _charState->PlayerDead.Remove(this, &BoostSlider::OnPlayerDeath);
}

void BoostSlider::SpawnSlideParts() {
    if (!_boostInfo || !_sliderPartPref.build)
        return;
    for (int i = 0; i < kPartsCount; ++i) {
        engine::GameObject* go = engine::Resources::Instantiate(_sliderPartPref, _sliderPartsParent.get());
        BoostSliderPrt* part = go != nullptr ? go->GetComponent<BoostSliderPrt>() : nullptr;
        if (part == nullptr) {
            engine::Log::Error("BoostSlider: the part template \"" + _sliderPartPref.name +
                               "\" makes no BoostSliderPrt; the meter has no parts");
            return;
        }
        go->SetName("SliderPart " + std::to_string(i));
        // Registration order is fill order: part 0 fills first, and part 4 is the first to drain.
        _boostInfo->AddNewPart(*part);
    }
}

void BoostSlider::Fill() {
    if (_boostSlider && !_boostSlider->activeSelf())
        _boostSlider->SetActive(true);
    if (_boostInfo)
        _boostInfo->Fill();
}

void BoostSlider::StartBoost() {
    ++_boostsStarted;
    if (_gameController)
        _gameController->BoostStarted();
    SoundsAndMusicHolder::PlaySound(SFXSounds::BoostActive);
    if (_particles)
        _particles->Play();
}

void BoostSlider::EndBoost() {
    SoundsAndMusicHolder::StopSound(SFXSounds::BoostActive);
    if (_gameController)
        _gameController->BoostEnded();
    if (_boostSlider)
        _boostSlider->SetActive(false);
    if (_particles)
        _particles->Stop();
}

void BoostSlider::OnPlayerDeath() {
    // FastUnfillAll raises no BoostEnded, so EndBoost is called directly below, even if no boost
    // was running.
    if (_boostInfo)
        _boostInfo->FastUnfillAll();
    SoundsAndMusicHolder::StopSound(SFXSounds::BoostActive);
    EndBoost();
}
