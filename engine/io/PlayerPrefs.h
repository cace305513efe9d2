#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The preference store: string values under string keys, kept in SQLite at
/// <data dir>/prefs.db. Values set and not yet saved are visible to reads at once; Save writes
/// them all in one durable transaction, so a crash leaves each key with its old or its new value.
/// A file that is not a readable database is moved aside as prefs.db.corrupt-<unix time> (with a
/// warning) and a fresh store begins. Main thread only.
class PlayerPrefs {
public:
    static void SetString(std::string_view key, std::string_view value);
    /// The value, or fallback when the key is absent.
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static std::optional<std::string> TryGetString(std::string_view key);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the pending changes. False (with an error logged naming the file) when the store
    /// cannot be written; the changes then stay pending for the next Save. A store that another
    /// program holds locked is not waited for (the frame goes on): Save answers false at once,
    /// with one warning per lock, and a later Save writes the changes.
    static bool Save();
    /// At exit: when a Save failed and its changes still wait, tries once more, waiting up to
    /// 2 s for a lock to clear. True when nothing is left unsaved.
    static bool SaveBeforeExit();

    /// Opens the store at a file (by default <data dir>/prefs.db, opened on first use).
    static bool Open(const std::filesystem::path& file);
    /// Closes the store; unsaved changes are dropped.
    static void Close();
    static std::filesystem::path path();
};

} // namespace engine
