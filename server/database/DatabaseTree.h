#pragma once

#include "server/core/Storage.h"
#include "server/rules/DatabaseRules.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace server {

/// An ordered query on the children of one location, as the REST parameters give it.
struct TreeQuery {
    enum class Order { Key, Value, Child };
    Order order = Order::Key;
    std::string child;                     ///< for Order::Child; may be a path "a/b"
    std::optional<nlohmann::json> startAt; ///< a primitive
    std::optional<nlohmann::json> endAt;   ///< a primitive
    std::optional<int64_t> limitToFirst;
    std::optional<int64_t> limitToLast;
};

/// The JSON tree in SQLite. Each primitive is one row keyed by its full path ("/users/id/Coins"), so
/// a subtree is one range of the primary key and a write replaces one range. For every `.indexOn`
/// of the rules an index table holds each list entry's order value (type class, number, text, key),
/// kept up to date inside the same transaction as the write, so an ordered, limited query is one
/// index range scan followed by a read of the entries it returns.
///
/// Not locked: the caller holds the storage lock for each call (and across rule checks).
class DatabaseTree {
public:
    /// Makes the tables, and builds or drops index entries so they match the rules' `.indexOn`s.
    DatabaseTree(Storage& storage, const DatabaseRules& rules);

    /// The subtree's JSON; null when nothing is stored there. Lists whose keys are mostly the
    /// numbers 0..n come back as JSON arrays, as the hosted service answers.
    [[nodiscard]] nlohmann::json Read(const TreePath& path) const;
    /// Replaces each path's subtree with the value (null deletes), all in one transaction.
    void Write(const std::vector<std::pair<TreePath, nlohmann::json>>& writes);
    /// Whether the location has a usable index for the query (Key order needs none).
    [[nodiscard]] bool HasIndex(const TreePath& path, const TreeQuery& query) const;
    /// The matching children as one JSON object (null when none). Needs HasIndex.
    [[nodiscard]] nlohmann::json Query(const TreePath& path, const TreeQuery& query) const;
    /// How many children the query matches, without reading them: one COUNT over the index range
    /// (limits are not applied). Needs HasIndex.
    [[nodiscard]] int64_t Count(const TreePath& path, const TreeQuery& query) const;

    /// "/a/b" for {"a", "b"}; "" for the root.
    [[nodiscard]] static std::string PathText(const TreePath& path);

private:
    /// The WHERE terms of a query's start and end bounds, and their values bound after the
    /// location and child (returns the next parameter index).
    static std::string RangeSql(const TreeQuery& query);
    static int BindRange(Statement& select, const TreePath& path, const TreeQuery& query);
    void WriteOne(const TreePath& path, const nlohmann::json& value);
    void UpdateEntry(const std::string& location, const std::string& child, const std::string& key);
    void PutEntry(const std::string& location, const std::string& child, const std::string& key,
                  const nlohmann::json& orderValue);
    void BuildIndex(const IndexSpec& indexDef);
    void IndexWrite(const IndexSpec& indexDef, const TreePath& path, const nlohmann::json& value);

    Storage& _storage;
    const DatabaseRules& _rules;
};

} // namespace server
