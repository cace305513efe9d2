/*
 * Builds ready-made interface objects under a given parent and hands back the component the caller
 * is most likely to set further. The larger makers are layered on the small ones: a plain
 * rectangle comes first, then its picture or button component, then child labels and icons made by
 * the same kit. Nothing is remembered between calls, so sprites are asked for again each time and
 * a button's caption is later found by its child's name.
 */
#include "game/menus/MenuKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/Paths.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {
// Nine-slice borders in pixels of the art. They belong to the corners drawn in the pictures, so a
// picture redrawn with larger or smaller corners needs its border changed here too.
constexpr SpriteBorder kButtonBorder{64.0f, 64.0f, 64.0f, 64.0f};
constexpr SpriteBorder kPanelBorder{60.0f, 60.0f, 60.0f, 60.0f};
constexpr SpriteBorder kCounterBorder{48.0f, 48.0f, 48.0f, 48.0f};
} // namespace

Sprite MenuKit::LoadSprite(const std::string& art, SpriteBorder border) {
    // Callers pass the path below art/: "ui/coin.svg" is loaded as "art/ui/coin.svg".
    Sprite s = Sprite::Load("art/" + art);
    s.border = border;
    return s;
}

Canvas* MenuKit::MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = &RectTransform::Create(name)->gameObject();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(REFERENCE);
    // Halfway between following the width and following the height, so neither side alone decides
    // the scale on a screen that is not 16:9.
    scaler->SetMatchWidthOrHeight(0.5f);
    return canvas;
}

Canvas* MenuKit::MakeLayer(Transform& parent, const std::string& name) {
    // No scaler is added here: the layer takes its size from the parent it fills.
    return MakeFill(parent, name)->gameObject().AddComponent<Canvas>();
}

RectTransform* MenuKit::MakeRect(Transform& parent, const std::string& name, Vector2 anchor, Vector2 position,
                                 Vector2 size) {
    RectTransform* rt = RectTransform::Create(name, &parent);
    // Both anchors are the same point, so the size delta is the real size, and with the pivot
    // there too the position is the offset between matching points. Anchor {1, 0.5} with position
    // {-28, 4} puts the middle of the right edge 28 units inside the parent's right edge and 4
    // units up.
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

RectTransform* MenuKit::MakeFill(Transform& parent, const std::string& name) {
    RectTransform* rt = RectTransform::Create(name, &parent);
    // With the anchors on opposite corners the size delta is the difference from the parent's
    // size, so zero means exactly as large, also after the parent is resized.
    rt->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rt->SetSizeDelta({0.0f, 0.0f});
    return rt;
}

Text* MenuKit::MakeLabel(Transform& parent, const std::string& name, Vector2 anchor, Vector2 position,
                         Vector2 size, int fontSize, TextAnchor align, const std::string& text, Color color) {
    RectTransform* rt = MakeRect(parent, name, anchor, position, size);
    auto* label = rt->gameObject().AddComponent<Text>();
    label->SetFontSize(fontSize);
    label->SetBold(true);
    label->SetAlignment(align);
    label->SetColor(color);
    label->SetText(text);
    // Text lets the pointer through, so a tap on a button's caption reaches the button behind it.
    label->SetRaycastTarget(false);
    return label;
}

Image* MenuKit::MakeImage(Transform& parent, const std::string& name, const std::string& art, Vector2 anchor,
                          Vector2 position, Vector2 size) {
    RectTransform* rt = MakeRect(parent, name, anchor, position, size);
    auto* image = rt->gameObject().AddComponent<Image>();
    image->SetSprite(LoadSprite(art));
    // As with labels, a picture must not catch taps meant for what lies under it, such as the
    // round button under its icon.
    image->SetRaycastTarget(false);
    return image;
}

Image* MenuKit::MakePanel(Transform& parent, const std::string& name, Vector2 anchor, Vector2 position,
                          Vector2 size) {
    RectTransform* rt = MakeRect(parent, name, anchor, position, size);
    auto* image = rt->gameObject().AddComponent<Image>();
    image->SetSprite(LoadSprite("ui/panel.svg", kPanelBorder));
    image->SetType(Image::Type::Sliced);
    return image;
}

// The caption's box is 60 units narrower and 40 lower than the button: 340 x 100 for the default
// 400 x 140. Its object must keep the name "Label", which LabelOf searches for.
Button* MenuKit::MakeButton(Transform& parent, const std::string& name, const std::string& label,
                            Vector2 anchor, Vector2 position, Vector2 size, int fontSize) {
    RectTransform* rt = MakeRect(parent, name, anchor, position, size);
    auto* image = rt->gameObject().AddComponent<Image>();
    image->SetType(Image::Type::Sliced);
    auto* button = rt->gameObject().AddComponent<Button>();
    // The pictures carry the states; the tint stays white except a slight dim under the pointer.
    Button::ColorBlock colors;
    colors.pressed = Color::white();
    colors.disabled = Color::white();
    button->SetColors(colors);
    // The pictures are told apart only by position: normal, pressed, focused, disabled.
    button->SetSprites({LoadSprite("ui/button_normal.svg", kButtonBorder),
                        LoadSprite("ui/button_pressed.svg", kButtonBorder),
                        LoadSprite("ui/button_focused.svg", kButtonBorder),
                        LoadSprite("ui/button_disabled.svg", kButtonBorder)});
    // The slab's face is the upper part of the picture: the label sits a little above the middle.
    MakeLabel(rt->transform(), "Label", {0.5f, 0.5f}, {0.0f, 6.0f}, {size.x - 60.0f, size.y - 40.0f},
              fontSize, TextAnchor::MiddleCenter, label);
    return button;
}

Button* MenuKit::MakeIconButton(Transform& parent, const std::string& name, const std::string& icon,
                                Vector2 anchor, Vector2 position, float size) {
    // One size serves both sides, which keeps the unsliced round pictures from being stretched
    // into ovals.
    RectTransform* rt = MakeRect(parent, name, anchor, position, {size, size});
    rt->gameObject().AddComponent<Image>();
    auto* button = rt->gameObject().AddComponent<Button>();
    Button::ColorBlock colors;
    colors.pressed = Color::white();
    colors.disabled = Color::white();
    button->SetColors(colors);
    button->SetSprites({LoadSprite("ui/round_normal.svg"), LoadSprite("ui/round_pressed.svg"),
                        LoadSprite("ui/round_focused.svg"), LoadSprite("ui/round_disabled.svg")});
    // The default button of 170 units gets an icon of 85.
    const float iconSize = size * 0.5f;
    MakeImage(rt->transform(), "Icon", "ui/icon_" + icon + ".svg", {0.5f, 0.5f}, {0.0f, 0.0f},
              {iconSize, iconSize})
        ->rectTransform()
        ->SetPivot({0.5f, 0.5f});
    return button;
}

Text* MenuKit::MakeCoinCounter(Transform& parent, const std::string& name, Vector2 anchor, Vector2 position) {
    RectTransform* rt = MakeRect(parent, name, anchor, position, {320.0f, 96.0f});
    auto* frame = rt->gameObject().AddComponent<Image>();
    frame->SetSprite(LoadSprite("ui/counter_frame.svg", kCounterBorder));
    frame->SetType(Image::Type::Sliced);
    frame->SetRaycastTarget(false);
    // The coin covers 8 to 88 units from the left edge. The count's box ends at 292 of the 320 and
    // is aligned right, so longer numbers grow towards the coin.
    MakeImage(rt->transform(), "Coin", "ui/coin.svg", {0.0f, 0.5f}, {8.0f, 4.0f}, {80.0f, 80.0f});
    return MakeLabel(rt->transform(), "Count", {1.0f, 0.5f}, {-28.0f, 4.0f}, {210.0f, 80.0f}, 50,
                     TextAnchor::MiddleRight, "0");
}

Text* MenuKit::LabelOf(const Button& button) {
    // Looks among the button's children by name, so a round button, which gets only an "Icon"
    // child, gives nullptr.
    Transform* label = button.transform().Find("Label");
    return label != nullptr ? label->gameObject().GetComponent<Text>() : nullptr;
}
