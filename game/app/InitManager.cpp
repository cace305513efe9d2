/*
 * Drives the truck to its target with one coroutine and plays the riding sound along with it. The
 * first enable starts both and subscribes to the pause state; OnPaused only pauses or resumes the
 * sound, while the movement follows Time::deltaTime.
 */
#include "game/app/InitManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/audio/MusicSounds.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/run/UIController.h"

using PawBolt::Sounds::SFXSounds;
using Zorv::Audio::SoundsAndMusicHolder;

void InitManager::OnEnable() {
    if (_started)
        return;
    _started = true;
    _riding = true;
    StartRoutine(Ride());
    SoundsAndMusicHolder::PlaySound(SFXSounds::TruckRiding);
    if (_uiController)
        _uiController->GamePauseState.Add(this, &InitManager::OnPaused);
}

void InitManager::OnDisable() {
    // The ride may have stopped the sound already, so it is stopped here only while playing.
    if (SoundsAndMusicHolder::isAnyPlaying(SFXSounds::TruckRiding))
        SoundsAndMusicHolder::StopSound(SFXSounds::TruckRiding);
}

void InitManager::OnDestroy() {
    if (_uiController)
        _uiController->GamePauseState.Remove(this, &InitManager::OnPaused);
}

void InitManager::OnPaused(bool paused) {
    if (paused)
        SoundsAndMusicHolder::PauseSound(SFXSounds::TruckRiding);
    else
        SoundsAndMusicHolder::UnpauseSound(SFXSounds::TruckRiding);
}

engine::Routine InitManager::Ride() {
    while (_track && _trackTargetPos) {
        engine::Transform& truck = _track->transform();
        const engine::Vector2 at = truck.position();
        const engine::Vector2 target = _trackTargetPos->position();
        if (at == target)
            break;
        if (_trackStartRunPos && at.x > _trackStartRunPos->position().x)
            TrackReachedStartPoint.Invoke();
        const float step = _trackSpeed * engine::Time::deltaTime();
        // With a speed of 6 and a frame of 0.05 s the step is 0.3; a truck 0.2 away is put exactly
        // on the target instead of past it, so the equality test above can end the ride.
        const engine::Vector2 next =
            engine::Vector2::Distance(at, target) <= step ? target : at + (target - at).normalized() * step;
        truck.SetPosition({next.x, next.y, 0.0f});
        co_await engine::NextFrame{};
    }
    if (_track)
        engine::Object::Destroy(_track.get());
    SoundsAndMusicHolder::StopSound(SFXSounds::TruckRiding);
    _riding = false;
}
