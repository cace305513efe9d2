#pragma once

#include "engine/core/Ref.h"
#include "game/menus/UIScreen.h"

#include <vector>

namespace engine {
class Animator;
class Canvas;
} // namespace engine

class AppController;
class SkinChooserObject;

/// The skins screen: the carousel's canvas, and every card's figure and look.
class SkinsScreen final : public UIScreen {
public:
    // Set in the scene.
    engine::Ref<engine::Animator> _screenAnimator;
    engine::Ref<engine::Canvas> _skinsUI;
    std::vector<engine::Ref<SkinChooserObject>> _skins;

    void SwitchScreen() override;
    /// Whether the screen's canvas is on.
    bool CanvasIsActive() const;

    void Start() override;

private:
    engine::Ref<AppController> _appController;
};
