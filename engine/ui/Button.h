#pragma once

#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"

#include <string>

namespace engine {

class Graphic;

/// A pressable control: raises onClick when a press and a release land on it (PointerEventData's
/// rules) while it is interactable (and no CanvasGroup above forbids interaction). It tints its
/// target graphic (the Graphic on its own object unless set) by state: normal, highlighted
/// (pointer over it), pressed, disabled.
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
    ColorBlock _colors;
    Ref<Graphic> _target;
};

} // namespace engine
