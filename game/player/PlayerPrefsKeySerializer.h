#pragma once

#include "engine/io/JsonUtility.h"
#include "engine/io/PlayerPrefs.h"
#include "game/player/IDataSerializer.h"
#include "game/player/PlayerPrefsRecordStore.h"

#include <optional>
#include <string>

namespace ZorvGames::Utilities::Serializer {

/// Keeps a record as JSON text under its SaveName() in the preference store; the two stores of
/// the game differ only in that key. Holds no state of its own.
template <class T> class PlayerPrefsKeySerializer : public IDataSerializer<T> {
public:
    bool isSaveExist() const override { return engine::PlayerPrefs::HasKey(this->SaveName()); }
    bool Save(const T& data) override {
        return PlayerPrefsRecordStore::SaveText(this->SaveName(), engine::JsonUtility::ToJson(data));
    }
    std::optional<T> Load() override { return PlayerPrefsRecordStore::LoadRecord<T>(this->SaveName()); }
    /// Removes the key; the removal reaches storage with the next flush.
    void Delete() override {
        if (isSaveExist())
            engine::PlayerPrefs::DeleteKey(this->SaveName());
    }
};

} // namespace ZorvGames::Utilities::Serializer
