#pragma once

#include "game/player/PlayerPrefsKeySerializer.h"

#include <string>

namespace ZorvGames::Utilities::Serializer {

/// Keeps the player record as JSON text under "playerSave.zorv" in the preference store. Holds
/// no state of its own.
template <class T> class PlayerPrefsSerializer final : public PlayerPrefsKeySerializer<T> {
public:
    static constexpr const char* SAVE_NAME = "playerSave.zorv";

    std::string SaveName() const override { return SAVE_NAME; }
};

} // namespace ZorvGames::Utilities::Serializer
