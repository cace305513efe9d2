#pragma once

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

#include <string>

namespace engine {

/// A pressable control: raises onClick when a press and a release land on it (PointerEventData's
/// rules), or when it has the keyboard or game-pad focus and is submitted (FocusNavigator), while
/// it is interactable (and no CanvasGroup above forbids interaction). It tints its target graphic
/// (the Graphic on its own object unless set) by state: normal, highlighted (pointer over it),
/// focused, pressed, disabled; with a sprite set it also swaps the target Image's sprite by state
/// (a button kit's normal, pressed, focused and disabled pictures).
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
public:
    struct ColorBlock {
        Color normal = Color::white();
        Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
        Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
        Color focused = Color::white();
    };
    /// Pictures by state for an Image target. An invalid sprite keeps the normal one for that
    /// state; with no normal sprite the button never swaps sprites.
    struct SpriteState {
        Sprite normal;
        Sprite pressed;
        Sprite focused;
        Sprite disabled;
    };

    Event<> onClick;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value);
    /// Interactable, enabled and not under a CanvasGroup that forbids interaction.
    bool IsInteractable() const;
    bool isPressed() const { return _pressed; }

    const ColorBlock& colors() const { return _colors; }
    void SetColors(const ColorBlock& colors) { _colors = colors; }
    void SetTargetGraphic(Graphic* graphic) { _target = graphic; }
    Graphic* targetGraphic() const;
    const SpriteState& sprites() const { return _sprites; }
    /// Sets the pictures by state and shows the one of the current state.
    void SetSprites(SpriteState sprites);

    /// Keyboard and game-pad focus (set by a FocusNavigator): shows the focused look.
    bool isFocused() const { return _focused; }
    void SetFocused(bool value);
    /// Whether a FocusNavigator may move the focus here (default true; off for tap areas that
    /// have no look of their own).
    bool navigable() const { return _navigable; }
    void SetNavigable(bool value) { _navigable = value; }
    /// A press from the keyboard or game-pad: raises onClick when interactable, and shows the
    /// pressed look for pressedFlashSeconds of real time. Returns whether it clicked.
    bool Submit();
    static constexpr float pressedFlashSeconds = 0.12f;

    /// On click, calls the named operation on a component (the way scenes wire controls). An
    /// operation the target lacks logs an error naming both when the click comes.
    void BindOperation(Component& target, std::string operation);

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void ApplyTint();

    bool _interactable = true;
    bool _pressed = false;
    bool _hovered = false;
    bool _focused = false;
    bool _navigable = true;
    /// Real time until which a submit shows the pressed look.
    double _flashUntil = 0.0;
    ColorBlock _colors;
    SpriteState _sprites;
    Ref<Graphic> _target;
};

} // namespace engine
