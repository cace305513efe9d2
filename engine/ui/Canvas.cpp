/*
 * Keeps a list of the live canvases and works out each one's parent, layer and scale by walking up
 * the transforms on demand, with nothing cached here. Changes that can affect those answers are
 * announced through RectTransform::CanvasesChanged. UpdateRootLayout then fits a canvas without a
 * parent to the screen.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> all;
    return all;
}

} // namespace

Canvas::Canvas() {
    RectTransform::CanvasesChanged();
    // Taken before the push, so it equals the slot this canvas gets.
    _registryIndex = Registry().size();
    Registry().push_back(this);
}

Canvas::~Canvas() {
    RectTransform::CanvasesChanged();
    auto& all = Registry();
    // Removal in constant time: the last canvas moves into the freed slot and has its index
    // corrected. With four canvases, destroying index 1 moves index 3 there. If this is the last
    // one, it just overwrites itself.
    all[_registryIndex] = all.back();
    all[_registryIndex]->_registryIndex = _registryIndex;
    all.pop_back();
}

void Canvas::SetOverrideSorting(bool value) {
    if (value == _overrideSorting)
        return;
    _overrideSorting = value;
    RectTransform::CanvasesChanged();
    if (RectTransform* rt = GetComponent<RectTransform>())
        rt->MarkLayoutDirty();
}

void Canvas::OnEnable() {
    RectTransform::CanvasesChanged();
    if (RectTransform* rt = GetComponent<RectTransform>())
        rt->MarkLayoutDirty();
}

void Canvas::OnDisable() { RectTransform::CanvasesChanged(); }

float Canvas::scaleFactor() const {
    // isRootCanvas is also true for a nested canvas with override sorting, hence the second test:
    // such a canvas still takes its parent's scale.
    if (!isRootCanvas() || _overrideSorting) {
        if (Canvas* parent = parentCanvas())
            return parent->scaleFactor();
    }
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    if (scaler == nullptr || !scaler->enabled())
        return 1.0f;
    return scaler->ComputeScaleFactor(
        {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

Rect Canvas::pixelRect() const {
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Canvas* Canvas::parentCanvas() const {
    // Starts above this object, so a canvas is never its own parent. Disabled canvases are passed
    // over.
    for (Transform* t = transform().parent(); t != nullptr; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c != nullptr && c->enabled())
            return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const { return _overrideSorting || parentCanvas() == nullptr; }

void Canvas::UpdateRootLayout() {
    if (parentCanvas() != nullptr)
        return; // nested canvases are laid out by their parent's rectangles
    RectTransform* rt = GetComponent<RectTransform>();
    if (rt == nullptr)
        return;
    const float s = scaleFactor();
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // Size times scale gives the screen: at 3840 x 2160 with a scale of 2 the rectangle is 1920 x
    // 1080 units.
    rt->SetDrivenSize({w / s, h / s});
    Transform& t = transform();
    const Vector3 p = t.position();
    // Written only on a difference, so an unchanged screen does not move the transform every
    // frame.
    if (p.x != w * 0.5f || p.y != h * 0.5f)
        t.SetPosition({w * 0.5f, h * 0.5f, p.z});
    const Vector3 scale = t.localScale();
    if (scale.x != s || scale.y != s)
        t.SetLocalScale({s, s, 1.0f});
}

const std::vector<Canvas*>& Canvas::all() { return Registry(); }

} // namespace engine
