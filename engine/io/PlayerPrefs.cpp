#include "engine/io/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/io/Paths.h"

#include <map>
#include <sqlite3.h>
#include <system_error>

namespace engine {
namespace {

// How long a call waits for a store that another program holds locked. Opening happens once, at
// start-up; a save happens during play, on the main thread, so it does not wait: a locked store
// keeps the changes pending for the next save instead of stalling frames.
constexpr int kOpenBusyTimeoutMs = 2000;
constexpr int kSaveBusyTimeoutMs = 0;
constexpr int kLastSaveBusyTimeoutMs = 2000;

struct PrefsState {
    sqlite3* db = nullptr;
    // A save failed and its changes wait for the next one (the store was locked, say).
    bool retryPending = false;
    bool lockReported = false;
    std::filesystem::path file;
    bool openFailed = false;
    // Changes not yet saved: a value, or nullopt for a deleted key.
    std::map<std::string, std::optional<std::string>, std::less<>> pending;
    bool deleteAll = false;
};

PrefsState& S() {
    static PrefsState s;
    return s;
}

std::string Describe(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error != nullptr)
        *error = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

/// Opens and checks the file; nullptr with a reason when it is not a usable database.
sqlite3* TryOpen(const std::filesystem::path& file, std::string& error, bool& corrupt) {
    corrupt = false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = Describe(db);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
    std::string why;
    if (!Exec(db, "PRAGMA journal_mode=WAL;", &why) || !Exec(db, "PRAGMA synchronous=FULL;", &why) ||
        !Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);",
              &why)) {
        const int code = sqlite3_errcode(db);
        corrupt = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        error = why;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_stmt* check = nullptr;
    bool healthy = false;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        healthy = text != nullptr && std::string_view(text) == "ok";
        if (!healthy)
            error = text != nullptr ? text : "integrity check failed";
    } else {
        error = Describe(db);
    }
    sqlite3_finalize(check);
    // A store another program holds locked past the timeout is busy, not broken: it is used as
    // it is, and saves go through once the lock is gone.
    const int checkCode = sqlite3_errcode(db);
    if (!healthy && (checkCode == SQLITE_BUSY || checkCode == SQLITE_LOCKED)) {
        Log::Warning("PlayerPrefs: '" + file.string() +
                     "' is locked by another program; it is not checked now");
        return db;
    }
    if (!healthy) {
        corrupt = true;
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

/// ".corrupt-<unix time>", with "-2", "-3", ... when a copy of that name is kept already (two
/// starts in one second, or every start of a --seed run, whose clock is fixed).
std::string FreeCorruptSuffix(const std::filesystem::path& file) {
    const std::string base = ".corrupt-" + std::to_string(WallClock::UtcNowUnixSeconds());
    for (int n = 1;; ++n) {
        const std::string suffix = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = false;
        for (const char* extra : {"", "-wal", "-shm"}) {
            std::filesystem::path candidate = file;
            candidate += suffix;
            candidate += extra;
            std::error_code ec;
            taken = taken || std::filesystem::exists(std::filesystem::symlink_status(candidate, ec));
        }
        if (!taken)
            return suffix;
    }
}

void MoveAside(const std::filesystem::path& file) {
    const std::string suffix = FreeCorruptSuffix(file);
    for (const char* extra : {"", "-wal", "-shm"}) {
        std::filesystem::path from = file;
        from += extra;
        std::error_code ec;
        if (!std::filesystem::exists(from, ec))
            continue;
        std::filesystem::path to = file;
        to += suffix;
        to += extra;
        std::filesystem::rename(from, to, ec);
        if (ec)
            Log::Error("PlayerPrefs: cannot move '" + from.string() + "' aside: " + ec.message());
    }
    Log::Warning("PlayerPrefs: '" + file.string() + "' is not a readable database; kept as '" +
                 file.string() + suffix + "' and a new store begins");
}

sqlite3* Db() {
    PrefsState& s = S();
    if (s.db == nullptr && !s.openFailed)
        PlayerPrefs::Open(Paths::DataDir() / "prefs.db");
    return s.db;
}

std::optional<std::string> ReadStored(std::string_view key) {
    sqlite3* db = Db();
    if (db == nullptr)
        return std::nullopt;
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::string> out;
    // A read that came back empty because of a lock would read as a missing record: reads wait.
    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1;", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const int bytes = sqlite3_column_bytes(stmt, 0);
            out = std::string(text != nullptr ? text : "", static_cast<std::size_t>(bytes));
        }
    } else {
        Log::Error("PlayerPrefs: cannot read '" + std::string(key) + "': " + Describe(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_busy_timeout(db, kSaveBusyTimeoutMs);
    return out;
}

} // namespace

bool PlayerPrefs::Open(const std::filesystem::path& file) {
    Close();
    PrefsState& s = S();
    s.file = file;
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    bool corrupt = false;
    s.db = TryOpen(file, error, corrupt);
    if (s.db == nullptr && corrupt) {
        MoveAside(file);
        s.db = TryOpen(file, error, corrupt);
    }
    if (s.db != nullptr)
        sqlite3_busy_timeout(s.db, kSaveBusyTimeoutMs);
    if (s.db == nullptr) {
        s.openFailed = true;
        Log::Error("PlayerPrefs: cannot open '" + file.string() + "': " + error +
                   "; preferences live in memory only this session");
        return false;
    }
    return true;
}

void PlayerPrefs::Close() {
    PrefsState& s = S();
    if (s.db != nullptr)
        sqlite3_close(s.db);
    s.db = nullptr;
    s.openFailed = false;
    s.pending.clear();
    s.deleteAll = false;
    s.retryPending = false;
    s.lockReported = false;
}

bool PlayerPrefs::SaveBeforeExit() {
    PrefsState& s = S();
    if (!s.retryPending || s.db == nullptr)
        return true;
    sqlite3_busy_timeout(s.db, kLastSaveBusyTimeoutMs);
    const bool saved = Save();
    sqlite3_busy_timeout(s.db, kSaveBusyTimeoutMs);
    return saved;
}

std::filesystem::path PlayerPrefs::path() { return S().file; }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Db();
    S().pending.insert_or_assign(std::string(key), std::string(value));
}

std::optional<std::string> PlayerPrefs::TryGetString(std::string_view key) {
    PrefsState& s = S();
    if (auto it = s.pending.find(key); it != s.pending.end())
        return it->second;
    if (s.deleteAll)
        return std::nullopt;
    return ReadStored(key);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) {
    std::optional<std::string> v = TryGetString(key);
    return v ? *v : std::string(fallback);
}

bool PlayerPrefs::HasKey(std::string_view key) { return TryGetString(key).has_value(); }

void PlayerPrefs::DeleteKey(std::string_view key) {
    Db();
    S().pending.insert_or_assign(std::string(key), std::nullopt);
}

void PlayerPrefs::DeleteAll() {
    Db();
    S().pending.clear();
    S().deleteAll = true;
}

bool PlayerPrefs::Save() {
    PrefsState& s = S();
    sqlite3* db = Db();
    if (db == nullptr)
        return false;
    if (s.pending.empty() && !s.deleteAll)
        return true;
    std::string error;
    if (!Exec(db, "BEGIN IMMEDIATE;", &error)) {
        s.retryPending = true;
        const int code = sqlite3_errcode(db);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            // Said once per lock, not at every retry.
            if (!s.lockReported)
                Log::Warning(
                    "PlayerPrefs: '" + s.file.string() +
                    "' is locked by another program; the changes are kept and saved once it is free");
            s.lockReported = true;
        } else {
            Log::Error("PlayerPrefs: cannot write '" + s.file.string() + "': " + error +
                       "; changes kept for the next save");
        }
        return false;
    }
    bool ok = true;
    if (s.deleteAll)
        ok = Exec(db, "DELETE FROM prefs;", &error);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db,
                            "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET "
                            "value = excluded.value;",
                            -1, &upsert, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1;", -1, &remove, nullptr) == SQLITE_OK;
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) {
        sqlite3_stmt* stmt = it->second ? upsert : remove;
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
        if (it->second)
            sqlite3_bind_text(stmt, 2, it->second->data(), static_cast<int>(it->second->size()),
                              SQLITE_STATIC);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    }
    if (!ok && error.empty())
        error = Describe(db);
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    if (ok && !Exec(db, "COMMIT;", &error))
        ok = false;
    if (!ok) {
        Exec(db, "ROLLBACK;");
        s.retryPending = true;
        Log::Error("PlayerPrefs: cannot write '" + s.file.string() + "': " + error +
                   "; changes kept for the next save");
        return false;
    }
    s.pending.clear();
    s.deleteAll = false;
    s.retryPending = false;
    s.lockReported = false;
    return true;
}

} // namespace engine
