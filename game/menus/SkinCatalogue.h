#pragma once

#include "engine/core/Result.h"
#include "game/player/CharacterSkin.h"

#include <string>
#include <string_view>
#include <vector>

/// The skin cards of the carousel as designers list them (assets/data/skins.json): the skin,
/// its price in coins and its card title, in carousel order.
struct SkinCatalogue {
    struct Entry {
        ZorvGames::InnerPlayer::CharacterSkin Skin = ZorvGames::InnerPlayer::CharacterSkin::MainCat;
        int Price = 0;
        std::string Title;
    };
    std::vector<Entry> skins;

    static constexpr const char* DEFAULT_PATH = "data/skins.json";

    /// Reads and checks the file: every entry names a known skin once, with a price of 0 or more
    /// and a title. An error names the file, the entry and the field.
    static engine::Result<SkinCatalogue> Load(const std::string& relativePath = DEFAULT_PATH);
    static engine::Result<SkinCatalogue> Parse(std::string_view text, const std::string& source);
    /// The skin's name ("MainCat"), as the armature's skins are named.
    static const char* SkinName(ZorvGames::InnerPlayer::CharacterSkin skin);
};
