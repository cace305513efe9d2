/*
 * Holds a virtual input action from press to release; the _holding flag makes a repeated press or
 * release do nothing.
 */
#include "engine/ui/OnScreenButton.h"

#include "engine/input/Input.h"

namespace engine {

void OnScreenButton::SetActionName(std::string action) {
    // Releases under the old name, before the name changes.
    Release();
    _action = std::move(action);
}

void OnScreenButton::OnPointerDown(PointerEventData&) {
    if (_holding || _action.empty())
        return;
    _holding = true;
    Input::SetVirtualAction(_action, true);
}

void OnScreenButton::OnPointerUp(PointerEventData&) { Release(); }

void OnScreenButton::OnDisable() { Release(); }

void OnScreenButton::Release() {
    if (!_holding)
        return;
    _holding = false;
    Input::SetVirtualAction(_action, false);
}

} // namespace engine
