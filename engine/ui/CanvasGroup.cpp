/*
 * Two static counters of refusing groups let the queries skip the walk up the hierarchy, so they
 * must match the flags of the living groups exactly.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

CanvasGroup::~CanvasGroup() {
    // Restoring both flags takes this group out of the counters; otherwise they would never return
    // to zero.
    SetInteractable(true);
    SetBlocksRaycasts(true);
}

void CanvasGroup::SetInteractable(bool value) {
    // Counts changes only: setting false twice adds one.
    if (value != _interactable)
        s_notInteractable += value ? -1 : 1;
    _interactable = value;
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
    if (value != _blocksRaycasts)
        s_notBlocking += value ? -1 : 1;
    _blocksRaycasts = value;
}

bool CanvasGroup::AllowsInteraction(const Component& from) {
    if (s_notInteractable == 0)
        return true;
    // Starts at the object itself. One enabled refusing group is enough; a permissive group nearer
    // the object does not override it.
    for (const Transform* t = &from.transform(); t != nullptr; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
            g != nullptr && g->enabled() && !g->_interactable)
            return false;
    return true;
}

bool CanvasGroup::AllowsRaycasts(const Component& from) {
    if (s_notBlocking == 0)
        return true;
    for (const Transform* t = &from.transform(); t != nullptr; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
            g != nullptr && g->enabled() && !g->_blocksRaycasts)
            return false;
    return true;
}

} // namespace engine
