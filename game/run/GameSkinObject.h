#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/CharacterSkin.h"

namespace engine {
class Armature;
class GameObject;
} // namespace engine

/// One hero figure of the run scene: the skin it wears, its skeletal figure and the mouth point
/// that pick-ups fly to.
class GameSkinObject final : public engine::Component {
public:
    // Set in the scene.
    ZorvGames::InnerPlayer::CharacterSkin Skin = ZorvGames::InnerPlayer::CharacterSkin::MainCat;
    engine::Ref<engine::Armature> Armature;
    engine::Ref<engine::GameObject> _zezudMouth;

    engine::GameObject* GetMouth() const { return _zezudMouth.get(); }
};
