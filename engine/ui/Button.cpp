/*
 * Pointer handlers, focus and Submit only record state; ApplyTint turns it into one tint and, when
 * a normal sprite is set, one picture. Clicks leave through onClick after IsInteractable is asked
 * at that moment. LateUpdate applies the look again each frame, which is also what ends the flash
 * of a submit.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

void Button::SetInteractable(bool value) {
    _interactable = value;
    // Drops a held press, so a button switched off and on again before the release does not come
    // back looking pressed.
    if (!value)
        _pressed = false;
    ApplyTint();
}

bool Button::IsInteractable() const {
    return _interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(*this);
}

Graphic* Button::targetGraphic() const {
    if (Graphic* g = _target.get())
        return g;
    return GetComponent<Graphic>();
}

void Button::BindOperation(Component& target, std::string operation) {
    // The handler keeps a Ref instead of the raw reference, so it can test the target when the
    // click comes.
    Ref<Component> ref(&target);
    onClick.AddOwned(&target, [this, ref, operation]() {
        Component* t = ref.get();
        if (t == nullptr)
            return;
        if (!t->CallOperation(operation))
            Log::Error("button '" + objectName() + "': '" + t->objectName() + "' has no operation '" +
                       operation + "'");
    });
}

void Button::OnPointerDown(PointerEventData&) {
    if (!IsInteractable())
        return;
    _pressed = true;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
    // Cleared without asking IsInteractable: a group may have blocked the button since the press,
    // and the press must still end.
    _pressed = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable())
        onClick.Invoke();
}

void Button::OnPointerEnter(PointerEventData&) {
    _hovered = true;
    ApplyTint();
}

void Button::OnPointerExit(PointerEventData&) {
    _hovered = false;
    ApplyTint();
}

void Button::SetSprites(SpriteState sprites) {
    _sprites = std::move(sprites);
    ApplyTint();
}

void Button::SetFocused(bool value) {
    if (_focused == value)
        return;
    _focused = value;
    ApplyTint();
}

bool Button::Submit() {
    if (!IsInteractable())
        return false;
    // A submit at 10.0 s looks pressed until 10.12 s. _pressed stays untouched, since no pointer
    // release would follow to clear it.
    _flashUntil = Time::realtimeSinceStartup() + pressedFlashSeconds;
    ApplyTint();
    onClick.Invoke();
    return true;
}

void Button::OnDisable() {
    // No release or exit may arrive while disabled, so the pointer state is dropped here. Focus is
    // kept.
    _pressed = false;
    _hovered = false;
    _flashUntil = 0.0;
    if (Graphic* g = targetGraphic())
        g->SetStateTint(Color::white());
}

void Button::LateUpdate() { ApplyTint(); } // a CanvasGroup above may have changed

void Button::ApplyTint() {
    Graphic* g = targetGraphic();
    if (g == nullptr)
        return;
    const bool usable = _interactable && CanvasGroup::AllowsInteraction(*this);
    const bool pressed = _pressed || Time::realtimeSinceStartup() < _flashUntil;
    // The first match wins: a focused button under the pointer shows focused, not highlighted.
    g->SetStateTint(!usable    ? _colors.disabled
                    : pressed  ? _colors.pressed
                    : _focused ? _colors.focused
                    : _hovered ? _colors.highlighted
                               : _colors.normal);
    if (!_sprites.normal.valid())
        return;
    auto* image = dynamic_cast<Image*>(g);
    if (image == nullptr)
        return;
    // A missing picture falls through to the next test: pressed and focused without a pressed
    // sprite shows the focused one, while an unusable button can only show disabled or normal.
    const Sprite& want = !usable && _sprites.disabled.valid()             ? _sprites.disabled
                         : usable && pressed && _sprites.pressed.valid()  ? _sprites.pressed
                         : usable && _focused && _sprites.focused.valid() ? _sprites.focused
                                                                          : _sprites.normal;
    if (!(image->sprite() == want))
        image->SetSprite(want);
}

} // namespace engine
