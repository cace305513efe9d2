#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/CharacterSkin.h"

namespace engine {
class Armature;
} // namespace engine

/// One hero figure of a skin (on the main screen, or a carousel card's): which skin it shows and
/// its armature.
class SkinObject final : public engine::Component {
public:
    // Set in the scene.
    ZorvGames::InnerPlayer::CharacterSkin Skin = ZorvGames::InnerPlayer::CharacterSkin::MainCat;
    engine::Ref<engine::Armature> Armature;

    engine::Armature* GetArmature() const { return Armature.get(); }
};
