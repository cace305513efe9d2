#pragma once

#include "game/player/PlayerPrefsKeySerializer.h"

#include <string>

namespace ZorvGames::Utilities::Serializer {

/// Keeps the balance record as JSON text under "gameData.zorv" in the preference store. Holds
/// no state of its own.
template <class T> class PlayerPrefsGameDataSerializer final : public PlayerPrefsKeySerializer<T> {
public:
    static constexpr const char* SAVE_NAME = "gameData.zorv";

    std::string SaveName() const override { return SAVE_NAME; }
};

} // namespace ZorvGames::Utilities::Serializer
