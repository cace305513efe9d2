#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

/// A failed SQLite call: the message names the statement's purpose and SQLite's reason.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One prepared statement; binds by 1-based index, steps, reads columns. Finalised on destruction.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, double value);
    Statement& BindNull(int index);
    /// True while a row is available; false when done. Throws StorageError on failure.
    [[nodiscard]] bool Step();
    /// Steps once and expects no row (INSERT, UPDATE, DELETE).
    void Run();
    void Reset();

    [[nodiscard]] std::string Text(int column) const;
    [[nodiscard]] int64_t Int(int column) const;
    [[nodiscard]] double Real(int column) const;
    [[nodiscard]] bool IsNull(int column) const;

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

/// The server's SQLite file: WAL journal, one connection behind one lock. Every public call of the
/// services takes the lock for its whole read or write, so a write (with its rule checks and index
/// upkeep) is one transaction that other requests never see half done.
class Storage {
public:
    /// Opens (creating if needed) the database file. Throws StorageError naming the file.
    explicit Storage(const std::filesystem::path& file);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    /// Runs SQL with no result rows (schema, pragmas).
    void Exec(std::string_view sql);
    [[nodiscard]] Statement Prepare(std::string_view sql) { return Statement(_db, sql); }
    [[nodiscard]] std::mutex& Lock() { return _lock; }
    [[nodiscard]] sqlite3* Handle() const { return _db; }

private:
    sqlite3* _db = nullptr;
    std::mutex _lock;
};

/// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless Commit was called, so an
/// exception or an early return leaves the data as it was.
class Transaction {
public:
    explicit Transaction(Storage& storage);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Storage& _storage;
    bool _done = false;
};

} // namespace server
