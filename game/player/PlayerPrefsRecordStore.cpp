/*
 * Moves record texts in and out of the preference store and sets unreadable ones aside. LoadRecord
 * reads through LoadText and, when parsing fails, calls KeepCorruptCopy, which leaves the choice
 * of slot to KeepCopy. The original key is not touched on that path.
 */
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

std::string PlayerPrefsRecordStore::KeepCopy(const std::string& key, const std::string& text) {
    const std::string base = key + std::string(CORRUPT_SUFFIX);
    // The first free slot of key.corrupt, key.corrupt-2, ...; a slot that already holds this very
    // text is reused, so the same broken text read at every start is kept once.
    for (int n = 1;; ++n) {
        const std::string copyKey = n == 1 ? base : base + "-" + std::to_string(n);
        const std::optional<std::string> held = engine::PlayerPrefs::TryGetString(copyKey);
        // A missing slot holds no value and so never equals the text, not even an empty one.
        if (held == text)
            return copyKey;
        // Another text lives here, so the search moves on: with .corrupt and .corrupt-2 taken, the
        // copy lands in .corrupt-3.
        if (held)
            continue;
        engine::PlayerPrefs::SetString(copyKey, text);
        // A failed flush is only logged; the key is returned all the same, since the copy has
        // already been set.
        if (!engine::PlayerPrefs::Save())
            engine::Log::Error("[Serializer] the unreadable '" + key + "' could not be copied to '" +
                               copyKey + "'; it stays under '" + key + "' until the next save");
        return copyKey;
    }
}

void PlayerPrefsRecordStore::KeepCorruptCopy(const std::string& key, const std::string& text,
                                             const std::string& reason) {
    // Copied first because the warning names the slot that was chosen.
    const std::string copyKey = KeepCopy(key, text);
    engine::Log::Warning("[Serializer] the stored '" + key + "' cannot be read (" + reason + "); kept as '" +
                         copyKey + "' and treated as missing");
}

} // namespace ZorvGames::Utilities::Serializer
