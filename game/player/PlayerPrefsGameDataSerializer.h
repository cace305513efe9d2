#pragma once

#include "engine/io/JsonUtility.h"
#include "engine/io/PlayerPrefs.h"
#include "game/player/IDataSerializer.h"
#include "game/player/PlayerPrefsRecordStore.h"

#include <string>

namespace ZorvGames::Utilities::Serializer {

/// Keeps the balance record as JSON text under "gameData.zorv" in the preference store. Holds
/// no state of its own.
template <class T> class PlayerPrefsGameDataSerializer final : public IDataSerializer<T> {
public:
    static constexpr const char* SAVE_NAME = "gameData.zorv";

    std::string SaveName() const override { return SAVE_NAME; }
    bool isSaveExist() const override { return engine::PlayerPrefs::HasKey(SAVE_NAME); }
    bool Save(const T& data) override {
        return PlayerPrefsRecordStore::SaveText(SAVE_NAME, engine::JsonUtility::ToJson(data));
    }
    std::optional<T> Load() override { return PlayerPrefsRecordStore::LoadRecord<T>(SAVE_NAME); }
    /// Removes the key; the removal reaches storage with the next flush.
    void Delete() override {
        if (isSaveExist())
            engine::PlayerPrefs::DeleteKey(SAVE_NAME);
    }
};

} // namespace ZorvGames::Utilities::Serializer
