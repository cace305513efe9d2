#pragma once

#include "engine/ui/PointerEventData.h"

#include <string>

namespace engine {

/// Binds an interface object to an input action: the action is held while a pointer presses the
/// object (an on-screen jump or crouch button acts like the key). Needs a raycast-target graphic
/// on the object or a child.
class OnScreenButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    const std::string& actionName() const { return _action; }
    void SetActionName(std::string action);

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnDisable() override;

private:
    void Release();
    std::string _action;
    bool _holding = false;
};

} // namespace engine
