#include "server/core/Storage.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace server {

namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw StorageError(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_stmt, nullptr) != SQLITE_OK)
        Fail(db, "preparing \"" + std::string(sql.substr(0, 60)) + "\"");
}

Statement::~Statement() { sqlite3_finalize(_stmt); }

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before Step.
    if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Fail(_db, "binding text");
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK)
        Fail(_db, "binding an integer");
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK)
        Fail(_db, "binding a number");
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(_stmt, index);
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(_db, "running a statement");
}

void Statement::Run() {
    // Rows, if there are some, are stepped over and dropped; the reset then frees the statement
    // for new bindings.
    while (Step()) {
    }
    Reset();
}

void Statement::Reset() {
    sqlite3_reset(_stmt);
    // sqlite3_reset alone keeps the bound values; clearing them makes a parameter left unbound
    // next time NULL, not the old value.
    sqlite3_clear_bindings(_stmt);
}

std::string Statement::Text(int column) const {
    // Text first, then its byte count: the count belongs to the UTF-8 form the first call made.
    // NULL reads as an empty string; IsNull tells them apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(_stmt, column))) : std::string();
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(_stmt, column); }
double Statement::Real(int column) const { return sqlite3_column_double(_stmt, column); }
bool Statement::IsNull(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }

Storage::Storage(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.string().c_str(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string reason = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw StorageError("cannot open the database file " + file.string() + ": " + reason);
    }
    sqlite3_busy_timeout(_db, 5000);
    // Switching a new file to WAL needs it to itself, and SQLite answers "locked" at once rather
    // than waiting when another connection opens it at the same moment (two servers starting over
    // one new data folder): try again for as long as the busy timeout would wait.
    for (int attempt = 0;; ++attempt) {
        const int code = sqlite3_exec(_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            break;
        // Attempts 0 to 500 with 10 ms between them make about 5 seconds, as the busy timeout
        // above.
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || attempt == 500) {
            const std::string reason = sqlite3_errmsg(_db);
            sqlite3_close(_db);
            _db = nullptr;
            throw StorageError("cannot open the database file " + file.string() + " in WAL mode: " + reason);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
}

Storage::~Storage() { sqlite3_close(_db); }

void Storage::Exec(std::string_view sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : "unknown error";
        sqlite3_free(message);
        throw StorageError("running \"" + std::string(sql.substr(0, 60)) + "\": " + reason);
    }
}

// IMMEDIATE takes the write lock here, so a competing writer is met before the first read, not
// halfway through.
Transaction::Transaction(Storage& storage) : _storage(storage) { _storage.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // Calls SQLite directly, since Exec could throw out of a destructor.
    if (!_done)
        sqlite3_exec(_storage.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    // A COMMIT that throws leaves _done false, so the destructor still rolls back.
    _storage.Exec("COMMIT");
    _done = true;
}

} // namespace server
