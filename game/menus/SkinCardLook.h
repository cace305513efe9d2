#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "game/player/CharacterSkin.h"

namespace engine {
class SpriteRenderer;
} // namespace engine

/// The back of a carousel card in the world: the worn, owned or locked picture, by the player's
/// record for the card's skin.
class SkinCardLook final : public engine::Component {
public:
    // Set in the scene.
    ZorvGames::InnerPlayer::CharacterSkin Skin = ZorvGames::InnerPlayer::CharacterSkin::MainCat;
    engine::Ref<engine::SpriteRenderer> back;
    engine::Sprite worn;
    engine::Sprite owned;
    engine::Sprite locked;

    void LateUpdate() override;
};
