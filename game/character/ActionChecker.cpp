/*
 * Passes the tag of whatever enters the trigger, unfiltered, to ResolveAction; with no
 * GameController instance the contact is dropped.
 */
#include "game/character/ActionChecker.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/run/GameController.h"

void ActionChecker::OnTriggerEnter2D(engine::Collider2D& other) {
    if (auto* gc = GameController::GetInstance())
        gc->ResolveAction(other.gameObject().tag());
}
