#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

#include <functional>
#include <vector>

namespace engine {

class Button;
class Transform;

/// Keyboard and game-pad navigation over the buttons under its object: the arrow keys and the
/// d-pad (or the left stick) move the focus to the nearest button in that direction on screen,
/// Return or game-pad A presses the focused button (Button::Submit), Escape, Backspace or
/// game-pad B raise onBack. The focused button shows its focused look (Button::SetFocused).
///
/// Several navigators may be enabled at once (a menu, and a panel opened over it): only the one
/// enabled last acts, until it is disabled or destroyed, and only its focused button shows the
/// focused look (the others' come back when they act again). Buttons under a disabled canvas, an
/// inactive object, or that are not interactable or not navigable are skipped. Reads input in
/// Update; allocates nothing per frame once its button list has grown. Main thread only.
class FocusNavigator final : public Component {
public:
    /// The button focused first, and again whenever the focused one can no longer be used
    /// (else the first usable button in hierarchy order). Set in the scene.
    Ref<Button> firstSelected;

    /// Escape, Backspace or game-pad B while this navigator acts.
    Event<> onBack;
    /// Offered every move first, as (-1, 0) left, (1, 0) right, (0, 1) up, (0, -1) down; true
    /// consumes it (a carousel that follows left and right). Empty: every move moves the focus.
    std::function<bool(int dx, int dy)> interceptMove;

    /// The button that has the focus now, or nullptr.
    Button* selected() const;
    /// Gives the focus to a button (under this navigator); nullptr clears it.
    void Select(Button* button);
    /// Moves the focus one step in a direction, as the arrow keys do; false when no button lies
    /// that way (the focus stays).
    bool Move(int dx, int dy);
    /// Presses the focused button, as Return does; false when nothing was pressed.
    bool Submit();
    /// Whether this navigator is the one that acts now.
    bool isCurrent() const { return current() == this; }
    /// The navigator that acts now, or nullptr.
    static FocusNavigator* current();

    /// Stick deflection that counts as a d-pad press, and the delay before a held direction
    /// repeats (seconds of real time).
    static constexpr float stickThreshold = 0.6f;
    static constexpr float repeatDelay = 0.35f;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Collect(Transform& t);
    bool Usable(const Button* b) const;
    void EnsureSelection();

    Ref<Button> _selected;
    std::vector<Button*> _candidates;
    int _stickDx = 0;
    int _stickDy = 0;
    double _stickRepeatAt = 0.0;
};

} // namespace engine
