#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"

#include <string>

namespace engine {
class Button;
class Canvas;
class Component;
class Image;
class RectTransform;
class Transform;
} // namespace engine

/// The interface kit the scene builders make menus and panels from, with the art of
/// assets/art/ui/: canvases scaled like the menus (1920 x 1080 reference), labels in the
/// project's font, the wide button (normal, pressed, focused and disabled pictures), round icon
/// buttons, panels, images and the coin counter. Positions and sizes are canvas units; an
/// anchor is also the pivot. Every maker returns what it made, owned by the scene.
class MenuKit {
public:
    static constexpr engine::Vector2 REFERENCE{1920.0f, 1080.0f};
    static constexpr engine::Vector2 BUTTON_SIZE{400.0f, 140.0f};
    static constexpr float ROUND_SIZE = 170.0f;
    /// Ink: labels on the gold buttons, the cream panels and the white counters.
    static constexpr engine::Color INK{0.165f, 0.133f, 0.22f, 1.0f};
    static constexpr engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

    /// A root canvas that scales with the screen, drawn at a sorting order.
    static engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder);
    /// A canvas inside another that fills it (a screen layer that can be switched off alone).
    static engine::Canvas* MakeLayer(engine::Transform& parent, const std::string& name);
    /// An empty interface object.
    static engine::RectTransform* MakeRect(engine::Transform& parent, const std::string& name,
                                           engine::Vector2 anchor, engine::Vector2 position,
                                           engine::Vector2 size);
    /// An interface object stretched over its parent.
    static engine::RectTransform* MakeFill(engine::Transform& parent, const std::string& name);
    /// A bold label.
    static engine::Text* MakeLabel(engine::Transform& parent, const std::string& name, engine::Vector2 anchor,
                                   engine::Vector2 position, engine::Vector2 size, int fontSize,
                                   engine::TextAnchor align, const std::string& text,
                                   engine::Color color = INK);
    /// A picture from assets/art/ (path under art/), at the given size.
    static engine::Image* MakeImage(engine::Transform& parent, const std::string& name,
                                    const std::string& art, engine::Vector2 anchor, engine::Vector2 position,
                                    engine::Vector2 size);
    /// The cream panel, nine-sliced to any size.
    static engine::Image* MakePanel(engine::Transform& parent, const std::string& name,
                                    engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size);
    /// The wide gold button with an ink label. Bind it with Button::BindOperation or onClick.
    static engine::Button* MakeButton(engine::Transform& parent, const std::string& name,
                                      const std::string& label, engine::Vector2 anchor,
                                      engine::Vector2 position, engine::Vector2 size = BUTTON_SIZE,
                                      int fontSize = 52);
    /// A round blue button with an icon (settings, shop, leaderboard, skins, more_games, back,
    /// play, left, right: assets/art/ui/icon_<icon>.svg).
    static engine::Button* MakeIconButton(engine::Transform& parent, const std::string& name,
                                          const std::string& icon, engine::Vector2 anchor,
                                          engine::Vector2 position, float size = ROUND_SIZE);
    /// The coin counter: a white pill with the coin and the count; returns the count's label.
    static engine::Text* MakeCoinCounter(engine::Transform& parent, const std::string& name,
                                         engine::Vector2 anchor, engine::Vector2 position);
    /// A sprite of an art file with nine-slice borders (pixels).
    static engine::Sprite LoadSprite(const std::string& art, engine::SpriteBorder border = {});
    /// The label of a button made by MakeButton, or nullptr.
    static engine::Text* LabelOf(const engine::Button& button);
};
