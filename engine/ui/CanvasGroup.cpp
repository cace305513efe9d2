#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

bool CanvasGroup::AllowsInteraction(const Component& from) {
    for (const Transform* t = &from.transform(); t != nullptr; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
            g != nullptr && g->enabled() && !g->_interactable)
            return false;
    return true;
}

bool CanvasGroup::AllowsRaycasts(const Component& from) {
    for (const Transform* t = &from.transform(); t != nullptr; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
            g != nullptr && g->enabled() && !g->_blocksRaycasts)
            return false;
    return true;
}

} // namespace engine
