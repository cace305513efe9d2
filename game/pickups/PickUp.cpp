/*
 * Runs a pick-up from its appearance to the moment it is hidden. The trigger callbacks handle the
 * hero's touch and the magnet's pull; collecting goes through AnimatePickUp, which marks the
 * pick-up and fires one animator trigger. From there the collect clip sets the pace by calling the
 * exposed operations: StartMoving begins the flight to the mouth, Eated ends it, DoTheBlob plays
 * the pop instead of a flight. The flight reads the controller stored by AnimatePickUp, so that
 * call has to come first.
 */
#include "game/pickups/PickUp.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/app/LayersInfo.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/character/CharacterController.h"
#include "game/effects/ParticlesController.h"

#include <string>

using PawBolt::Sounds::SFXSounds;

namespace {

/// Moves from toward to by at most maxStep, without overshooting.
engine::Vector3 MoveTowards(engine::Vector3 from, engine::Vector3 to, float maxStep) {
    // Scales the whole offset down to the step: 10 units away with a step of 4 gives the factor
    // 0.4 and a move of 4. With 3 units left the same step returns the target itself, so loops
    // waiting for arrival do end.
    const engine::Vector3 d = to - from;
    const float distance = d.magnitude();
    if (distance <= maxStep || distance < 1e-6f)
        return to;
    return from + d * (maxStep / distance);
}

/// The same in the plane: the object keeps its depth.
void MoveTowards2D(engine::Transform& t, engine::Vector2 to, float maxStep) {
    const engine::Vector3 p = t.position();
    t.SetPosition(MoveTowards(p, {to.x, to.y, p.z}, maxStep));
}

float Distance2D(const engine::Transform& t, engine::Vector2 to) {
    return engine::Vector2::Distance({t.position().x, t.position().y}, to);
}

} // namespace

std::string_view PickUp::CollectTrigger(PickUpValue type) {
    switch (type) {
    case PickUpValue::SmallValue:
        return "smallValue";
    case PickUpValue::MediumValue:
    case PickUpValue::LargeValue:
        return "largeValue";
    case PickUpValue::HugeValue:
        return "megaValue";
    case PickUpValue::BoostValue:
    case PickUpValue::MagnetValue:
    case PickUpValue::ShieldValue:
        return "hide";
    case PickUpValue::CoinValue:
        return "picked";
    }
    // Reached only by a number outside the enumeration; AnimatePickUp tests for the empty text
    // before setting a trigger.
    return {};
}

std::string_view PickUp::PickUpSound(PickUpValue type) {
    switch (type) {
    case PickUpValue::SmallValue:
        return SFXSounds::SmallCrackerSound;
    case PickUpValue::MediumValue:
        return SFXSounds::MediumCrackerSound;
    case PickUpValue::LargeValue:
        return SFXSounds::LargeCrackerSound;
    case PickUpValue::HugeValue:
        return SFXSounds::HugeCrackerSound;
    case PickUpValue::BoostValue:
        return SFXSounds::BoostPicked;
    case PickUpValue::MagnetValue:
        return SFXSounds::MagnetActivation;
    case PickUpValue::CoinValue:
        return SFXSounds::CoinCollect;
    case PickUpValue::ShieldValue:
        return SFXSounds::ShieldPicked;
    }
    return {};
}

PickUp::PickUp() {
    // The clips find these operations by their text, so a string here must keep its spelling even
    // when the method behind it is renamed.
    ExposeOperation("PlayAppearAnimation", [this] { PlayAppearAnimation(); });
    ExposeOperation("StartMoving", [this] { StartMoving(); });
    ExposeOperation("Eated", [this] { Eated(); });
    ExposeOperation("HideObject", [this] { HideObject(); });
    ExposeOperation("PlayParticles", [this] { PlayParticles(); });
    ExposeOperation("PlayPickUpSound", [this] { PlayPickUpSound(); });
    ExposeOperation("DoTheBlob", [this] { DoTheBlob(); });
}

void PickUp::Recycle() {
    _collected = false;
    // Also ends a flight to the mouth that is still running, since its loop goes on only while
    // this is true.
    _eating = false;
    _pickerTouchStep = -1;
    _charController = nullptr;
}

void PickUp::PlayAppearAnimation() {
    if (!_animator)
        return;
    // Diagnostics of the appear animation, at debug level: a run spawns thousands of pick-ups.
    const bool trace = engine::Log::level() <= engine::LogLevel::Debug;
    if (trace)
        engine::Log::Debug(gameObject().name() + " " + (_animator->IsInState("Init") ? "True" : "False"));
    _animator->SetEnabled(true);
    _animator->SetTrigger("showUp");
    if (trace)
        engine::Log::Debug(gameObject().name() + " " + (_animator->IsInState("ShowUp") ? "True" : "False"));
}

void PickUp::DisablePickCollider() {
    // The test makes repeated calls harmless: the hero's touch, the collecting and the start of
    // the flight each come through here.
    if (PickCollider && PickCollider->enabled())
        PickCollider->SetEnabled(false);
}

void PickUp::AnimatePickUp(CharacterController* charController) {
    // Nothing here stops a second call, which would run the sequence again, so a caller has to
    // check IsCollected first. The controller is stored before the trigger is set because the clip
    // later calls StartMoving without arguments.
    _collected = true;
    _charController = charController;
    DisablePickCollider();
    if (!_animator || !_animator->hasController()) {
        // A template whose clips are missing (already reported when they failed to load) still
        // gives its sound and goes, rather than staying on the track untouchable.
        PlayPickUpSound();
        PlayParticles();
        HideObject();
        return;
    }
    const std::string_view trigger = CollectTrigger(Type);
    if (!trigger.empty())
        _animator->SetTrigger(trigger);
}

void PickUp::StartMoving() {
    // Has to be true before the routine starts, or its loop would end at the first test without
    // moving.
    _eating = true;
    DisablePickCollider();
    StartRoutine(MoveToZezudMouth());
}

engine::Routine PickUp::MoveToZezudMouth() {
    engine::Log::Debug("GONE");
    while (_eating) {
        // The mouth's position is read anew every frame, so the flight follows a moving hero. At
        // 60 frames a second one frame covers at most 20 / 60, about 0.33 units. Arriving does not
        // end the loop, only clearing _eating does; without a controller the pick-up waits in
        // place until then.
        if (_charController)
            MoveTowards2D(transform(), _charController->GetMouthPostion(), 20.0f * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
}

void PickUp::HideObject() { gameObject().SetActive(false); }

void PickUp::PlayParticles() {
    if (ParticlesController::Instance) {
        const engine::Vector3 at = transform().position();
        ParticlesController::Instance->ItemPicked({at.x, at.y}, Type, _minColor, _maxColor);
    }
}

void PickUp::PlayPickUpSound() {
    const std::string_view sound = PickUpSound(Type);
    if (!sound.empty())
        Zorv::Audio::SoundsAndMusicHolder::PlaySound(sound);
}

void PickUp::DoTheBlob() { StartRoutine(Blob()); }

engine::Routine PickUp::Blob() {
    engine::Transform& t = transform();
    // The pop rises 1.2 units from here at 6 a second, about 0.2 s, and falls back at 12 a second,
    // about 0.1 s. The shrinking on the way down counts frames, not seconds: six frames bring the
    // scale to 0.9 to the sixth power, about 0.53.
    const engine::Vector2 p0{t.position().x, t.position().y};
    const engine::Vector2 top = p0 + engine::Vector2{0.0f, 1.2f};
    while (Distance2D(t, top) > 0.01f) {
        MoveTowards2D(t, top, 6.0f * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    while (Distance2D(t, p0) > 0.01f) {
        MoveTowards2D(t, p0, 12.0f * engine::Time::deltaTime());
        t.SetLocalScale(t.localScale() * 0.9f);
        co_await engine::NextFrame{};
    }
    co_await engine::WaitForSeconds{0.1f};
    gameObject().SetActive(false);
}

void PickUp::OnTriggerEnter2D(engine::Collider2D& other) {
    // Touched by the hero: whatever the picker decides, it cannot be touched again.
    if (other.gameObject().layer() == LayersInfo::WhatIsPlayer)
        DisablePickCollider();
}

void PickUp::OnTriggerStay2D(engine::Collider2D& other) {
    if (!Magnitable || other.gameObject().layer() != LayersInfo::WhatIsMagnet)
        return;
    // The pull grows as the pick-up comes closer: Speed / distance per second of game time.
    const engine::Vector3 magnet = other.transform().position();
    engine::Transform& t = transform();
    // Measured with depth, although the move is in the plane, so a difference in depth weakens the
    // pull.
    const float d = engine::Vector3::Distance(magnet, t.position());
    if (d < 1e-6f)
        return;
    // In the plane: the pick-up keeps its depth (its drawing order).
    MoveTowards2D(t, magnet, Speed / d * engine::Time::deltaTime());
}
