#include "engine/ui/FocusNavigator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

/// Enabled navigators, oldest first: the last one acts.
std::vector<Ref<FocusNavigator>>& Stack() {
    static std::vector<Ref<FocusNavigator>> stack;
    return stack;
}

void Forget(FocusNavigator* nav) {
    auto& s = Stack();
    s.erase(std::remove_if(s.begin(), s.end(),
                           [nav](const Ref<FocusNavigator>& r) { return !r || r.get() == nav; }),
            s.end());
}

Vector2 Centre(const Button& b) {
    if (const auto* rt = b.GetComponent<RectTransform>())
        return rt->screenRect().center();
    const Vector3 p = b.transform().position();
    return {p.x, p.y};
}

/// The grid layout a button is an entry of, or nullptr.
const GridLayoutGroup* GridOf(const Button& b) {
    const Transform* parent = b.transform().parent();
    return parent != nullptr ? parent->gameObject().GetComponent<GridLayoutGroup>() : nullptr;
}

/// Half the button's height on screen (0 without a rectangle).
float HalfHeight(const Button& b) {
    const auto* rt = b.GetComponent<RectTransform>();
    return rt != nullptr ? rt->screenRect().height / 2 : 0.0f;
}

} // namespace

FocusNavigator* FocusNavigator::current() {
    auto& s = Stack();
    while (!s.empty() && !s.back())
        s.pop_back();
    return s.empty() ? nullptr : s.back().get();
}

void FocusNavigator::OnEnable() {
    Forget(this);
    Stack().emplace_back(this);
}

void FocusNavigator::OnDisable() {
    Forget(this);
    if (Button* b = _selected.get())
        b->SetFocused(false);
}

void FocusNavigator::OnDestroy() { Forget(this); }

Button* FocusNavigator::selected() const { return _selected.get(); }

void FocusNavigator::Select(Button* button) {
    if (_selected.get() == button)
        return;
    if (Button* old = _selected.get())
        old->SetFocused(false);
    _selected = button;
    if (button != nullptr)
        button->SetFocused(true);
}

bool FocusNavigator::Usable(const Button* b) const {
    if (b == nullptr || !b->navigable() || !b->IsInteractable() || !b->gameObject().activeInHierarchy())
        return false;
    // A disabled canvas above hides the button and keeps the pointer off it: the focus too.
    for (const Transform* t = &b->transform(); t != nullptr; t = t->parent()) {
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c != nullptr && !c->enabled())
            return false;
        if (t == &transform())
            break;
    }
    return true;
}

void FocusNavigator::Collect(Transform& t) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy())
        return;
    if (const Canvas* c = go.GetComponent<Canvas>(); c != nullptr && !c->enabled())
        return;
    if (Button* b = go.GetComponent<Button>(); b != nullptr && Usable(b))
        _candidates.push_back(b);
    for (int i = 0; i < t.childCount(); ++i)
        Collect(*t.GetChild(i));
}

void FocusNavigator::EnsureSelection() {
    if (Usable(_selected.get())) {
        _selected->SetFocused(true);
        return;
    }
    if (Usable(firstSelected.get())) {
        Select(firstSelected.get());
        return;
    }
    _candidates.clear();
    Collect(transform());
    Select(_candidates.empty() ? nullptr : _candidates.front());
}

bool FocusNavigator::Move(int dx, int dy) {
    if (interceptMove && interceptMove(dx, dy))
        return true;
    EnsureSelection();
    Button* from = _selected.get();
    if (from == nullptr)
        return false;
    _candidates.clear();
    Collect(transform());
    const Vector2 origin = Centre(*from);
    const Vector2 dir{static_cast<float>(dx), static_cast<float>(dy)};
    // In a grid a sideways move stays in its row, as at the ends of full rows: a short last row
    // that sits in the middle would otherwise lead from its ends to the row above.
    const GridLayoutGroup* grid = dy == 0 ? GridOf(*from) : nullptr;
    const float rowHalf = HalfHeight(*from);
    // Buttons within 45 degrees of the direction come first; the others only when none is.
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    bool bestInCone = false;
    for (Button* b : _candidates) {
        if (b == from)
            continue;
        const Vector2 d = Centre(*b) - origin;
        if (grid != nullptr && GridOf(*b) == grid && std::abs(d.y) >= rowHalf)
            continue; // another row of the same grid
        const float along = d.x * dir.x + d.y * dir.y;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        if (along <= 1.0f)
            continue; // not that way
        // Prefer buttons straight ahead: a button off to the side counts as further away.
        const bool inCone = across <= along;
        const float score = along + 2.0f * across;
        if ((inCone && !bestInCone) || (inCone == bestInCone && score < bestScore)) {
            bestScore = score;
            best = b;
            bestInCone = inCone;
        }
    }
    if (best == nullptr)
        return false;
    Select(best);
    return true;
}

bool FocusNavigator::Submit() {
    EnsureSelection();
    Button* b = _selected.get();
    return b != nullptr && b->Submit();
}

void FocusNavigator::Update() {
    if (!isCurrent()) {
        // A navigator under another one (a menu under its pop-up) shows no focus, so that the
        // screen has one focused look: the one the keys act on. It comes back when this acts again.
        if (Button* b = _selected.get(); b != nullptr && b->isFocused())
            b->SetFocused(false);
        return;
    }
    EnsureSelection();
    int dx = 0;
    int dy = 0;
    if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetGamepadButtonDown(GamepadButton::DPadLeft))
        dx = -1;
    else if (Input::GetKeyDown(KeyCode::RightArrow) || Input::GetGamepadButtonDown(GamepadButton::DPadRight))
        dx = 1;
    else if (Input::GetKeyDown(KeyCode::UpArrow) || Input::GetGamepadButtonDown(GamepadButton::DPadUp))
        dy = 1;
    else if (Input::GetKeyDown(KeyCode::DownArrow) || Input::GetGamepadButtonDown(GamepadButton::DPadDown))
        dy = -1;
    // The stick acts like the d-pad: once when pushed past the threshold, then repeating.
    const float sx = Input::GetGamepadAxis(GamepadAxis::LeftX);
    const float sy = Input::GetGamepadAxis(GamepadAxis::LeftY);
    const int stickDx = sx > stickThreshold ? 1 : sx < -stickThreshold ? -1 : 0;
    const int stickDy = stickDx != 0 ? 0 : sy > stickThreshold ? 1 : sy < -stickThreshold ? -1 : 0;
    const double now = Time::realtimeSinceStartup();
    if (stickDx != _stickDx || stickDy != _stickDy) {
        _stickDx = stickDx;
        _stickDy = stickDy;
        _stickRepeatAt = now + repeatDelay;
        if (dx == 0 && dy == 0) {
            dx = stickDx;
            dy = stickDy;
        }
    } else if ((stickDx != 0 || stickDy != 0) && now >= _stickRepeatAt && dx == 0 && dy == 0) {
        _stickRepeatAt = now + repeatDelay;
        dx = stickDx;
        dy = stickDy;
    }
    if (dx != 0 || dy != 0)
        Move(dx, dy);
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetGamepadButtonDown(GamepadButton::A))
        Submit();
    else if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Backspace) ||
             Input::GetGamepadButtonDown(GamepadButton::B))
        onBack.Invoke();
}

} // namespace engine
