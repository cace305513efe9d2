/*
 * Forwards a contact to the tutorial controller, then disables the collider, which uses the zone
 * up even when there is no controller.
 */
#include "game/run/TutorialTrigger.h"

#include "engine/physics/Collider2D.h"
#include "game/run/TutorialController.h"

void TutorialTrigger::OnTriggerEnter2D(engine::Collider2D&) {
    if (_collider && !_collider->enabled())
        return; // a second contact in the same step
    if (TutorialController* tutorial = TutorialController::Instance())
        tutorial->ResolveState();
    if (_collider)
        _collider->SetEnabled(false);
}
