#pragma once

#include "engine/render/Sprite.h"
#include "game/player/CharacterSkin.h"

/// A picture of the hero in a skin (the leaderboard's rows show it).
struct ImageToSkin {
    ZorvGames::InnerPlayer::CharacterSkin Skin = ZorvGames::InnerPlayer::CharacterSkin::MainCat;
    engine::Sprite CharacterSprite;
};
