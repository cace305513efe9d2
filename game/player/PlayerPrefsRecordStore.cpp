#include "game/player/PlayerPrefsRecordStore.h"

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"

namespace ZorvGames::Utilities::Serializer {

bool PlayerPrefsRecordStore::SaveText(const std::string& key, const std::string& text) {
    engine::PlayerPrefs::SetString(key, text);
    return engine::PlayerPrefs::Save();
}

std::optional<std::string> PlayerPrefsRecordStore::LoadText(const std::string& key) {
    std::optional<std::string> text = engine::PlayerPrefs::TryGetString(key);
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

void PlayerPrefsRecordStore::KeepCorruptCopy(const std::string& key, const std::string& text,
                                             const std::string& reason) {
    const std::string copyKey = key + std::string(CORRUPT_SUFFIX);
    if (engine::PlayerPrefs::TryGetString(copyKey) != text) {
        engine::PlayerPrefs::SetString(copyKey, text);
        if (!engine::PlayerPrefs::Save())
            engine::Log::Error("[Serializer] the unreadable '" + key + "' could not be copied to '" +
                               copyKey + "'; it stays under '" + key + "' until the next save");
    }
    engine::Log::Warning("[Serializer] the stored '" + key + "' cannot be read (" + reason + "); kept as '" +
                         copyKey + "' and treated as missing");
}

} // namespace ZorvGames::Utilities::Serializer
