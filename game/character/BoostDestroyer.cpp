/*
 * Runs the bubble through three callbacks that share the hero's boosted state. SwitchBoost shows
 * or hides it and restarts its growth, Update grows it or hides it once the boost is gone, and
 * LateUpdate places it ahead of the hero. Obstacles it touches are reported to the run controller
 * as hits at their own position.
 */
#include "game/character/BoostDestroyer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CharacterState.h"
#include "game/run/GameController.h"

GameController* BoostDestroyer::Controller() {
    if (!_gameController)
        _gameController = GameController::GetInstance();
    return _gameController.get();
}

void BoostDestroyer::SwitchBoost(bool state) {
    gameObject().SetActive(state);
    if (_characterBoostPart)
        _characterBoostPart->SetActive(state);
    transform().SetLocalScale({0.1f, 0.1f, 0.1f});
    t = 0.0f;
}

void BoostDestroyer::Update() {
    // A hero who is no longer boosted (saved after dying boosted) must not keep a bubble that
    // would report obstacles as his own hits.
    if (const CharacterState* hero = CharacterState::Instance(); hero != nullptr && !hero->Boosted()) {
        SwitchBoost(false);
        return;
    }
    // Unscaled time keeps the growth rate the same whatever the time scale. Growth stops at the
    // first scale above 1.49: at 60 frames a second, 22 frames give 1.47 and the 23rd gives 1.53.
    t += engine::Time::unscaledDeltaTime();
    if (transform().localScale().x <= kGrownScale - 0.01f) {
        const float s = 4.0f * t;
        transform().SetLocalScale({s, s, s});
    }
}

void BoostDestroyer::LateUpdate() {
    if (!_characterPosition)
        return;
    const engine::Vector3 p = transform().position();
    transform().SetPosition({_characterPosition->position().x + kAhead, 0.0f, p.z});
}

void BoostDestroyer::OnTriggerEnter2D(engine::Collider2D& other) {
    if (other.gameObject().layer() != LayersInfo::WhatIsObsticle)
        return;
    // Checked here too, because a contact can arrive after the boost ends but before Update hides
    // the bubble.
    const CharacterState* hero = CharacterState::Instance();
    if (hero == nullptr || !hero->Boosted())
        return;
    if (GameController* gc = Controller()) {
        const engine::Vector3 p = other.transform().position();
        gc->CharacterHitObstacle(other.gameObject(), {p.x, p.y});
    }
}
