#include "game/pickups/Picker.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/character/CharacterController.h"
#include "game/pickups/PickUp.h"
#include "game/run/GameController.h"

void Picker::Start() { _gameController = GameController::GetInstance(); }

void Picker::OnTriggerEnter2D(engine::Collider2D& other) {
    PickUp* pickUp = other.gameObject().GetComponent<PickUp>();
    // The upper body may have taken it in the same physics step.
    if (pickUp == nullptr || pickUp->IsCollected() || !_gameController)
        return;
    if (!_gameController->PublishItemPicked(pickUp->Type)) {
        ++_refused;
        return;
    }
    ++_taken;
    pickUp->AnimatePickUp(_character.get());
}
