#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/CharacterSkin.h"

namespace engine {
class Armature;
class GameObject;
class RectTransform;
class Text;
} // namespace engine

/// One card of the skin carousel: its slot, the visual part the carousel scales and moves, the
/// skin's figure, the price or "use" caption, the worn mark and the button that wears or buys.
class SkinChooserObject final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::RectTransform> ThisRect;
    engine::Ref<engine::RectTransform> ScaleObj;
    /// Blocks the card's buttons on every card but the selected one.
    engine::Ref<engine::GameObject> _buttonMask;
    engine::Ref<engine::Armature> _aramture;
    /// The object that holds the figure and its card back in the world; the armature's own
    /// object when unset.
    engine::Ref<engine::GameObject> _figureRoot;
    engine::Ref<engine::GameObject> _choosenImage;
    engine::Ref<engine::GameObject> _confirmButton;
    engine::Ref<engine::GameObject> _coinsPrice;
    engine::Ref<engine::GameObject> _videoPrice;
    engine::Ref<engine::GameObject> _useText;
    engine::Ref<engine::Text> _priceText;
    int Price = 0;
    ZorvGames::InnerPlayer::CharacterSkin Skin = ZorvGames::InnerPlayer::CharacterSkin::MainCat;

    void SwitchButtonMask(bool on);
    /// The figure's object on or off.
    void SwitchArmature(bool on);
    /// The worn look: the worn mark, no button.
    void SetSkinActive();
    /// The owned look: the "use" caption and the button, no price.
    void CanUse();
    /// The look for the player's record: worn, owned, or (unchanged) the price.
    void SelfResolve();
    void PlayBuyAnim();

    void Start() override;
    void Update() override;
};
