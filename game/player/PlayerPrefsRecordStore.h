#pragma once

#include "engine/io/JsonUtility.h"

#include <optional>
#include <string>
#include <string_view>

namespace ZorvGames::Utilities::Serializer {

/// Records kept as JSON text in the engine's preference store, shared by the preference
/// serializers. A stored text that cannot be read back as the record is never dropped: it is
/// copied under the key followed by ".corrupt" (".corrupt-2", ".corrupt-3", ... once that is
/// taken by another text: a kept copy is never replaced) and the record counts as missing, so
/// the next save does not silently destroy the only copy of someone's progress.
class PlayerPrefsRecordStore {
public:
    static constexpr std::string_view CORRUPT_SUFFIX = ".corrupt";

    /// Writes the text under the key and flushes the store. False when the flush failed.
    static bool SaveText(const std::string& key, const std::string& text);
    /// The stored text, or none when the key is missing or holds an empty text.
    static std::optional<std::string> LoadText(const std::string& key);
    /// Keeps a copy of an unreadable stored text under the first free key + ".corrupt[-N]" (none
    /// is written when a kept copy holds the same text) and logs a warning naming the key, the
    /// copy and the reason.
    static void KeepCorruptCopy(const std::string& key, const std::string& text, const std::string& reason);
    /// Keeps the text under the first free key + ".corrupt[-N]" (or the slot already holding it)
    /// and returns that key.
    static std::string KeepCopy(const std::string& key, const std::string& text);

    /// The record stored under the key, or none (missing, empty, or unreadable and kept aside).
    template <class T> static std::optional<T> LoadRecord(const std::string& key) {
        std::optional<std::string> text = LoadText(key);
        if (!text)
            return std::nullopt;
        engine::Result<T> record = engine::JsonUtility::FromJson<T>(*text);
        if (!record.ok()) {
            KeepCorruptCopy(key, *text, record.error());
            return std::nullopt;
        }
        return std::move(record).value();
    }
};

} // namespace ZorvGames::Utilities::Serializer
