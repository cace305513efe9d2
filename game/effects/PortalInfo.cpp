/*
 * Passes a trigger entry on to the listeners, without the collider.
 */
#include "game/effects/PortalInfo.h"

void PortalInfo::OnTriggerEnter2D(engine::Collider2D&) { _playerTouchedPortal.Invoke(); }
