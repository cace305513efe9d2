#include "game/pickups/Picker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "game/character/CharacterController.h"
#include "game/pickups/PickUp.h"
#include "game/run/GameController.h"

void Picker::Start() { _gameController = GameController::GetInstance(); }

void Picker::OnTriggerEnter2D(engine::Collider2D& other) {
    PickUp* pickUp = other.gameObject().GetComponent<PickUp>();
    if (pickUp == nullptr)
        return;
    // Touched by the picker in this step: the upper body, touching it in the same step, leaves it.
    pickUp->MarkTouchedByPicker(engine::Time::fixedStepCount());
    if (pickUp->IsCollected() || !_gameController)
        return;
    if (!_gameController->PublishItemPicked(pickUp->Type)) {
        ++_refused;
        return;
    }
    ++_taken;
    pickUp->AnimatePickUp(_character.get());
}
