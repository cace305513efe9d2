#pragma once

#include "engine/core/Component.h"

/// The show and hide base of every screen: SwitchScreen flips the shown state, and a screen that
/// derives from it shows or hides its own content by the new state. One call shows a hidden
/// screen, the next hides it again. A plain UIScreen shows nothing (a slot whose screen has not
/// been built yet).
class UIScreen : public engine::Component {
public:
    virtual void SwitchScreen() { _state = !_state; }
    /// Whether the screen is shown now.
    bool isShown() const { return _state; }

protected:
    bool _state = false;
};
