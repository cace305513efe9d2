/*
 * Stores a JSON tree as one row per primitive value, keyed by its full path text, and keeps a
 * second table of sortable entries so that ordered queries can pick children without loading the
 * whole list. A write clears the old rows at and below its path, inserts the flattened new value
 * and then brings the affected index entries up to date, in that order and in one transaction.
 * Reads go the other way and rebuild nested JSON from the rows below a path. The constructor
 * compares the indexes already built with those in the rules, then drops or builds the difference,
 * so queries can rely on the entries afterwards.
 */
#include "server/database/DatabaseTree.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace server {

namespace {

// These numbers are stored in the cls column and compared there, so their order is the sort order
// between types: null, false, true, numbers, text, objects. Changing one would make entries
// already in the database sort wrongly.
constexpr int CLASS_NULL = 0;
constexpr int CLASS_FALSE = 1;
constexpr int CLASS_TRUE = 2;
constexpr int CLASS_NUMBER = 3;
constexpr int CLASS_TEXT = 4;
constexpr int CLASS_OBJECT = 5;

// Sort key of one value, compared field by field as (cls, num, str). Fields a class doesn't use
// stay 0 or empty rather than NULL, because the columns are NOT NULL and an SQL comparison with
// NULL would match nothing.
struct OrderValue {
    int cls = CLASS_NULL;
    double num = 0;
    std::string str;
};

// Maps a JSON value to its sort key: 7 becomes (3, 7, "") and "a" becomes (4, 0, "a"). Booleans
// need no num, since false and true are classes of their own. Objects and arrays share one key, so
// they tie and are ordered by their child key.
OrderValue OrderOf(const nlohmann::json& value) {
    if (value.is_null())
        return {};
    if (value.is_boolean())
        return {value.get<bool>() ? CLASS_TRUE : CLASS_FALSE, 0, {}};
    if (value.is_number())
        return {CLASS_NUMBER, value.get<double>(), {}};
    if (value.is_string())
        return {CLASS_TEXT, 0, value.get<std::string>()};
    return {CLASS_OBJECT, 0, {}};
}

// Accepts only the canonical spelling of an integer, so that two different keys can't stand for
// the same number: "7" and "-7" pass, while "07", "-0" and "-07" stay text.
std::optional<int32_t> IntegerKey(const std::string& key) {
    if (key.empty() || key == "-" || key == "-0" || (key.size() > 1 && key[0] == '0') ||
        (key.size() > 2 && key[0] == '-' && key[1] == '0'))
        return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // Rejects trailing characters, as in "12a", and values outside 32 bits, such as "2147483648";
    // those keys are sorted as text.
    if (error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return value;
}

/// Keys that read as 32-bit integers sort first, by number; the others after them, by text.
std::string KeySort(const std::string& key) {
    if (const auto number = IntegerKey(key)) {
        // Adding 2^31 moves the signed range to 0..2^32-1, so fixed-width hex sorts as text in
        // numeric order: -1 gives 7fffffff, 0 gives 80000000 and 10 gives 8000000a. The sum is
        // done in 64 bits because it would overflow an int32_t. The leading \x01 or \x02 keeps
        // integers ahead of other keys.
        const auto biased = static_cast<uint32_t>(static_cast<int64_t>(*number) + 2147483648LL);
        char hex[9];
        std::snprintf(hex, sizeof(hex), "%08x", biased);
        return std::string("\x01") + hex;
    }
    return "\x02" + key;
}

bool KeyLess(const std::string& a, const std::string& b) { return KeySort(a) < KeySort(b); }

// Reverses PathText: "/a/b" gives {"a", "b"}. Scanning starts at 1 because the text is expected to
// begin with a slash.
TreePath Split(const std::string& text) {
    TreePath path;
    size_t start = 1;
    while (start <= text.size()) {
        const size_t slash = std::min(text.find('/', start), text.size());
        path.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    return path;
}

// Splits an index's child path, which has no leading slash, and drops empty pieces: "a/b" and
// "/a//b" both give {"a", "b"}.
TreePath SplitChild(const std::string& child) {
    TreePath path;
    size_t start = 0;
    while (start <= child.size()) {
        const size_t slash = std::min(child.find('/', start), child.size());
        if (slash > start)
            path.push_back(child.substr(start, slash - start));
        start = slash + 1;
    }
    return path;
}

// Compares the first count keys, where a pattern key starting with "$" matches any key. Both paths
// must hold at least count keys, as there is no bounds check here.
bool Matches(const TreePath& pattern, const TreePath& path, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!pattern[i].starts_with("$") && pattern[i] != path[i])
            return false;
    }
    return true;
}

/// Lists whose keys are mostly 0..n read back as arrays, with null holes.
void Arrayify(nlohmann::json& value) {
    if (!value.is_object())
        return;
    int64_t maxKey = -1;
    bool allIntegers = true;
    for (auto& [key, child] : value.items()) {
        // Children are converted first, so nested lists become arrays even when this level stays
        // an object.
        Arrayify(child);
        const auto number = IntegerKey(key);
        if (!number || *number < 0)
            allIntegers = false;
        else
            maxKey = std::max<int64_t>(maxKey, *number);
    }
    // Converts only when more than half of the slots 0..maxKey are filled. Keys 0, 1 and 3 give 3
    // * 2 > 4 and become an array with null at 2; keys 0 and 5 give 2 * 2 <= 6 and stay an object.
    if (!allIntegers || value.empty() || static_cast<int64_t>(value.size()) * 2 <= maxKey + 1)
        return;
    nlohmann::json array = nlohmann::json::array();
    for (int64_t i = 0; i <= maxKey; ++i) {
        const auto it = value.find(std::to_string(i));
        array.push_back(it == value.end() ? nlohmann::json() : std::move(*it));
    }
    value = std::move(array);
}

// Inserts one row per primitive, rebinding the same statement for each. Array elements are stored
// under their index as key. Nulls and empty containers produce no rows, so they read back as
// absent.
void Flatten(const nlohmann::json& value, const std::string& prefix, Statement& insert) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items())
            Flatten(child, prefix + "/" + key, insert);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            Flatten(value[i], prefix + "/" + std::to_string(i), insert);
    } else if (!value.is_null()) {
        insert.Bind(1, prefix).Bind(2, value.dump());
        insert.Run();
    }
}

// Follows path down through objects and returns null when a step is missing. An empty path returns
// value itself, which is how ".value" indexes get their order value. The pointer refers into value
// and must not outlive it.
const nlohmann::json* ChildOf(const nlohmann::json& value, const TreePath& path) {
    const nlohmann::json* at = &value;
    for (const auto& key : path) {
        if (!at->is_object())
            return nullptr;
        const auto it = at->find(key);
        if (it == at->end())
            return nullptr;
        at = &*it;
    }
    return at;
}

} // namespace

// The root is the empty string, and other paths start with a slash and have none at the end. Row
// lookups and range scans depend on this exact form.
std::string DatabaseTree::PathText(const TreePath& path) {
    std::string text;
    for (const auto& key : path)
        text += "/" + key;
    return text;
}

DatabaseTree::DatabaseTree(Storage& storage, const DatabaseRules& rules) : _storage(storage), _rules(rules) {
    _storage.Exec(
        "CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID");
    _storage.Exec("CREATE TABLE IF NOT EXISTS index_entries (location TEXT NOT NULL, child TEXT NOT NULL, "
                  "key TEXT NOT NULL, cls INTEGER NOT NULL, num REAL NOT NULL, str TEXT NOT NULL, "
                  "ksort TEXT NOT NULL, PRIMARY KEY (location, child, key)) WITHOUT ROWID");
    // Column order matters: location and child are fixed by equality, and the rest follow the
    // ORDER BY of Query, so ranges and limits can be read straight off the index without a sort.
    _storage.Exec(
        "CREATE INDEX IF NOT EXISTS index_order ON index_entries (location, child, cls, num, str, ksort)");
    _storage.Exec("CREATE TABLE IF NOT EXISTS index_specs (pattern TEXT NOT NULL, child TEXT NOT NULL, "
                  "PRIMARY KEY (pattern, child)) WITHOUT ROWID");

    // Bring the index tables in line with the rules file this start uses.
    std::set<std::pair<std::string, std::string>> wanted;
    for (const auto& indexDef : _rules.Indexes())
        wanted.insert({PathText(indexDef.location), indexDef.child});
    std::set<std::pair<std::string, std::string>> built;
    {
        auto select = _storage.Prepare("SELECT pattern, child FROM index_specs");
        while (select.Step())
            built.insert({select.Text(0), select.Text(1)});
    }
    // Entries and their index_specs rows change in the same transaction, so a pattern is recorded
    // as built only together with its entries.
    Transaction transaction(_storage);
    for (const auto& [pattern, child] : built) {
        if (wanted.contains({pattern, child}))
            continue;
        const TreePath patternPath = pattern.empty() ? TreePath{} : Split(pattern);
        auto locations = _storage.Prepare("SELECT DISTINCT location FROM index_entries WHERE child = ?");
        locations.Bind(1, child);
        // Locations are collected before anything is deleted, so the table isn't changed under a
        // running select.
        std::vector<std::string> drop;
        while (locations.Step()) {
            const std::string location = locations.Text(0);
            const TreePath path = location.empty() ? TreePath{} : Split(location);
            // The depth must be equal as well: pattern "/rooms/$r" covers "/rooms/a" but not
            // "/rooms" or "/rooms/a/b".
            if (path.size() == patternPath.size() && Matches(patternPath, path, path.size()))
                drop.push_back(location);
        }
        for (const auto& location : drop) {
            auto remove = _storage.Prepare("DELETE FROM index_entries WHERE location = ? AND child = ?");
            remove.Bind(1, location).Bind(2, child);
            remove.Run();
        }
        auto forget = _storage.Prepare("DELETE FROM index_specs WHERE pattern = ? AND child = ?");
        forget.Bind(1, pattern).Bind(2, child);
        forget.Run();
    }
    for (const auto& indexDef : _rules.Indexes()) {
        if (!built.contains({PathText(indexDef.location), indexDef.child}))
            BuildIndex(indexDef);
    }
    transaction.Commit();
}

// Fills one index from data already stored, then records it in index_specs so that the next start
// skips the build. The constructor calls it inside its transaction.
void DatabaseTree::BuildIndex(const IndexSpec& indexDef) {
    // Walk the stored rows under the pattern's fixed part once; each entry's order value is its
    // child's primitive, or "object" when the child has children of its own.
    TreePath fixed;
    for (const auto& key : indexDef.location) {
        if (key.starts_with("$"))
            break;
        fixed.push_back(key);
    }
    const TreePath childPath = indexDef.child == ".value" ? TreePath{} : SplitChild(indexDef.child);
    const std::string base = PathText(fixed);
    std::map<std::pair<std::string, std::string>, nlohmann::json> entries;
    // In ASCII '0' comes right after '/', so the range from base + "/" to base + "0" holds exactly
    // the paths below base. For "/a" it takes in "/a/b" but not "/ab" or "/a-b". The same bounds
    // are used wherever a subtree is selected.
    auto rows = _storage.Prepare("SELECT path, value FROM nodes WHERE path > ? AND path < ?");
    rows.Bind(1, base + "/").Bind(2, base + "0");
    const size_t n = indexDef.location.size();
    while (rows.Step()) {
        const TreePath path = Split(rows.Text(0));
        // A row at or above the list's own depth has no child key at position n, so it can't
        // belong to an entry.
        if (path.size() <= n || !Matches(indexDef.location, path, n))
            continue;
        TreePath parent(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
        // Looking the entry up creates it as null, so a child that lacks the ordered value is
        // still indexed and sorts first.
        auto& order = entries[{PathText(parent), path[n]}];
        const size_t rest = path.size() - n - 1;
        if (rest < childPath.size() || !std::equal(childPath.begin(), childPath.end(),
                                                   path.begin() + static_cast<std::ptrdiff_t>(n) + 1))
            continue;
        // With location "/users" and child "age", the row "/users/u1/age" has rest 1, equal to the
        // child path's length, and gives its primitive. A deeper row, "/users/u1/age/x", shows
        // that the ordered value is an object.
        order = rest == childPath.size() ? nlohmann::json::parse(rows.Text(1)) : nlohmann::json::object();
    }
    for (const auto& [where, order] : entries)
        PutEntry(where.first, indexDef.child, where.second, order);
    auto remember = _storage.Prepare("INSERT OR REPLACE INTO index_specs (pattern, child) VALUES (?, ?)");
    remember.Bind(1, PathText(indexDef.location)).Bind(2, indexDef.child);
    remember.Run();
}

// Returns the primitive stored exactly at path, or else the object assembled from the rows below
// it, or null when there are none. Looking for the exact row first is enough because WriteOne
// keeps a primitive from having rows beneath it.
nlohmann::json DatabaseTree::Read(const TreePath& path) const {
    const std::string base = PathText(path);
    nlohmann::json result;
    {
        auto exact = _storage.Prepare("SELECT value FROM nodes WHERE path = ?");
        exact.Bind(1, base);
        if (exact.Step())
            return nlohmann::json::parse(exact.Text(0));
    }
    auto rows = _storage.Prepare("SELECT path, value FROM nodes WHERE path > ? AND path < ?");
    rows.Bind(1, base + "/").Bind(2, base + "0");
    while (rows.Step()) {
        const std::string full = rows.Text(0);
        nlohmann::json* at = &result;
        // Skips base and its slash: for base "/a" and row "/a/b/c" it starts at 3, and the loop
        // descends through "b" and "c".
        size_t start = base.size() + 1;
        while (start <= full.size()) {
            const size_t slash = std::min(full.find('/', start), full.size());
            // Indexing a null JSON value turns it into an object, so missing levels appear on the
            // way down. This would throw if a primitive were already there.
            at = &(*at)[full.substr(start, slash - start)];
            start = slash + 1;
        }
        *at = nlohmann::json::parse(rows.Text(1));
    }
    Arrayify(result);
    return result;
}

// Applies the writes in order, so a later one sees the results of those before it. Index upkeep
// must follow WriteOne because UpdateEntry reads the new state back from nodes.
void DatabaseTree::Write(const std::vector<std::pair<TreePath, nlohmann::json>>& writes) {
    Transaction transaction(_storage);
    for (const auto& [path, value] : writes) {
        WriteOne(path, value);
        for (const auto& indexDef : _rules.Indexes())
            IndexWrite(indexDef, path, value);
    }
    transaction.Commit();
}

// Replaces everything at and below path. Null means delete: the old rows go and nothing is
// inserted.
void DatabaseTree::WriteOne(const TreePath& path, const nlohmann::json& value) {
    const std::string base = PathText(path);
    auto removeExact = _storage.Prepare("DELETE FROM nodes WHERE path = ?");
    removeExact.Bind(1, base);
    removeExact.Run();
    auto removeBelow = _storage.Prepare("DELETE FROM nodes WHERE path > ? AND path < ?");
    removeBelow.Bind(1, base + "/").Bind(2, base + "0");
    removeBelow.Run();
    if (value.is_null())
        return;
    // A primitive above the written path turns into the path's parent object.
    std::string ancestor;
    // For path "/a/b/c" this deletes any rows at the root, "/a" and "/a/b", but not at the path
    // itself. Without it Read would stop at the ancestor's primitive and hide the new value.
    for (size_t i = 0; i + 1 <= path.size(); ++i) {
        removeExact.Bind(1, ancestor);
        removeExact.Run();
        ancestor += "/" + path[i];
    }
    auto insert = _storage.Prepare("INSERT INTO nodes (path, value) VALUES (?, ?)");
    Flatten(value, base, insert);
}

// The primary key is (location, child, key), so a repeated put replaces the child's earlier entry
// instead of adding a second one.
void DatabaseTree::PutEntry(const std::string& location, const std::string& child, const std::string& key,
                            const nlohmann::json& orderValue) {
    const OrderValue order = OrderOf(orderValue);
    auto put =
        _storage.Prepare("INSERT OR REPLACE INTO index_entries (location, child, key, cls, num, str, ksort) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
    put.Bind(1, location).Bind(2, child).Bind(3, key).Bind(4, int64_t{order.cls}).Bind(5, order.num);
    put.Bind(6, order.str).Bind(7, KeySort(key));
    put.Run();
}

// Recomputes one child's entry from the stored tree, so it works however deep below the child the
// write was. A child that no longer exists loses its entry; one that exists without the ordered
// value keeps an entry with a null order.
void DatabaseTree::UpdateEntry(const std::string& location, const std::string& child,
                               const std::string& key) {
    const TreePath entryPath = Split(location + "/" + key);
    const nlohmann::json entry = Read(entryPath);
    if (entry.is_null()) {
        auto remove =
            _storage.Prepare("DELETE FROM index_entries WHERE location = ? AND child = ? AND key = ?");
        remove.Bind(1, location).Bind(2, child).Bind(3, key);
        remove.Run();
        return;
    }
    const auto* order = child == ".value" ? &entry : ChildOf(entry, SplitChild(child));
    PutEntry(location, child, key, order ? *order : nlohmann::json());
}

// Updates one index after a write. A path longer than the location lies within a single child, so
// one entry is recomputed; a shorter or equal path may replace many lists. For "/rooms/$r",
// writing "/rooms/a/m1/ts" touches only entry m1 of "/rooms/a", while writing "/rooms" rebuilds
// the entries of every room.
void DatabaseTree::IndexWrite(const IndexSpec& indexDef, const TreePath& path, const nlohmann::json& value) {
    const size_t n = indexDef.location.size();
    if (path.size() > n) {
        if (Matches(indexDef.location, path, n)) {
            TreePath parent(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
            UpdateEntry(PathText(parent), indexDef.child, path[n]);
        }
        return;
    }
    if (!Matches(indexDef.location, path, path.size()))
        return;
    // The write replaced whole lists (or their ancestors): drop their entries and index the
    // written value, which is now all there is below the path.
    const std::string base = PathText(path);
    std::vector<std::string> stale;
    {
        auto locations = _storage.Prepare("SELECT DISTINCT location FROM index_entries WHERE child = ? AND "
                                          "(location = ? OR (location > ? AND location < ?))");
        locations.Bind(1, indexDef.child).Bind(2, base).Bind(3, base + "/").Bind(4, base + "0");
        while (locations.Step()) {
            const std::string location = locations.Text(0);
            const TreePath concrete = location.empty() ? TreePath{} : Split(location);
            // Other indexes may order by the same child name at a different depth or place, so
            // only locations that fit this pattern are dropped.
            if (concrete.size() == n && Matches(indexDef.location, concrete, n))
                stale.push_back(location);
        }
    }
    for (const auto& location : stale) {
        auto remove = _storage.Prepare("DELETE FROM index_entries WHERE location = ? AND child = ?");
        remove.Bind(1, location).Bind(2, indexDef.child);
        remove.Run();
    }
    const TreePath childPath = indexDef.child == ".value" ? TreePath{} : SplitChild(indexDef.child);
    TreePath location = path;
    // Descends through the written value along the pattern, with location tracking the current
    // path, until it reaches the list's depth and indexes the children there. A null or primitive
    // adds nothing, which leaves just the removal above.
    const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& at) {
        if (!at.is_object())
            return;
        if (location.size() == n) {
            const std::string locationText = PathText(location);
            for (const auto& [key, entry] : at.items()) {
                const auto* order = ChildOf(entry, childPath);
                PutEntry(locationText, indexDef.child, key, order ? *order : nlohmann::json());
            }
            return;
        }
        const std::string& want = indexDef.location[location.size()];
        for (const auto& [key, child] : at.items()) {
            if (!want.starts_with("$") && want != key)
                continue;
            location.push_back(key);
            walk(child);
            location.pop_back();
        }
    };
    walk(value);
}

// Ordering by key works without a declared index. For other orders Query and Count read
// index_entries without checking, so a missing index would look like an empty list.
bool DatabaseTree::HasIndex(const TreePath& path, const TreeQuery& query) const {
    if (query.order == TreeQuery::Order::Key)
        return true;
    const auto children = _rules.IndexedChildren(path);
    const std::string want = query.order == TreeQuery::Order::Value ? ".value" : query.child;
    return std::find(children.begin(), children.end(), want) != children.end();
}

// Bounds are inclusive and compare type before value: startAt 5 also takes in text and objects,
// and endAt 5 takes in null and booleans. Equal bounds select just the children with that value.
// The placeholders must stay in the order BindRange fills them.
std::string DatabaseTree::RangeSql(const TreeQuery& query) {
    std::string sql;
    if (query.startAt)
        sql += " AND (cls, num, str) >= (?, ?, ?)";
    if (query.endAt)
        sql += " AND (cls, num, str) <= (?, ?, ?)";
    return sql;
}

// Binds location, child and then three values per bound, start before end. Returns the next free
// position, 3 without bounds and 9 with both, which Query uses for its LIMIT.
int DatabaseTree::BindRange(Statement& select, const TreePath& path, const TreeQuery& query) {
    int index = 1;
    select.Bind(index++, PathText(path));
    select.Bind(index++, query.order == TreeQuery::Order::Value ? std::string(".value") : query.child);
    for (const auto* bound : {&query.startAt, &query.endAt}) {
        if (!*bound)
            continue;
        const OrderValue order = OrderOf(**bound);
        select.Bind(index++, int64_t{order.cls});
        select.Bind(index++, order.num);
        select.Bind(index++, order.str);
    }
    return index;
}

// Counts the children within the bounds and ignores limits. For value and child orders the index
// alone answers, without reading any child.
int64_t DatabaseTree::Count(const TreePath& path, const TreeQuery& query) const {
    if (query.order == TreeQuery::Order::Key) {
        // Keys have no index table: the matching children are listed (limits left out) and counted.
        TreeQuery unlimited = query;
        unlimited.limitToFirst.reset();
        unlimited.limitToLast.reset();
        const nlohmann::json matches = Query(path, unlimited);
        return matches.is_object() ? static_cast<int64_t>(matches.size()) : 0;
    }
    auto count = _storage.Prepare("SELECT COUNT(*) FROM index_entries WHERE location = ? AND child = ?" +
                                  RangeSql(query));
    BindRange(count, path, query);
    return count.Step() ? count.Int(0) : 0;
}

// Returns the selected children as an object, or null when there are none. Key order loads the
// whole list and filters it in memory; the other orders choose keys from the index and read only
// those children. By default the JSON object sorts its keys as text, so the query order decides
// which children are chosen, not how they are laid out in the result.
nlohmann::json DatabaseTree::Query(const TreePath& path, const TreeQuery& query) const {
    nlohmann::json result = nlohmann::json::object();
    if (query.order == TreeQuery::Order::Key) {
        nlohmann::json all = Read(path);
        // Read may have turned the list into an array, so it is changed back to keys here, leaving
        // out the null holes that aren't children.
        if (all.is_array()) {
            nlohmann::json object = nlohmann::json::object();
            for (size_t i = 0; i < all.size(); ++i) {
                if (!all[i].is_null())
                    object[std::to_string(i)] = all[i];
            }
            all = std::move(object);
        }
        if (!all.is_object())
            return nlohmann::json();
        std::vector<std::string> keys;
        for (const auto& [key, unused] : all.items()) {
            // Key bounds must be JSON strings, as get would throw on another type. Both ends are
            // inclusive, and KeyLess compares integer keys as numbers, so startAt "9" keeps "10".
            if (query.startAt && KeyLess(key, query.startAt->get<std::string>()))
                continue;
            if (query.endAt && KeyLess(query.endAt->get<std::string>(), key))
                continue;
            keys.push_back(key);
        }
        std::sort(keys.begin(), keys.end(), KeyLess);
        size_t first = 0;
        size_t last = keys.size();
        if (query.limitToFirst)
            last = std::min(last, static_cast<size_t>(*query.limitToFirst));
        // The last limit applies within what the first limit left: ten keys with limitToFirst 5
        // and limitToLast 2 give positions 3 and 4.
        if (query.limitToLast && last - first > static_cast<size_t>(*query.limitToLast))
            first = last - static_cast<size_t>(*query.limitToLast);
        for (size_t i = first; i < last; ++i)
            result[keys[i]] = std::move(all[keys[i]]);
        return result.empty() ? nlohmann::json() : result;
    }

    std::string sql = "SELECT key FROM index_entries WHERE location = ? AND child = ?" + RangeSql(query);
    // With only limitToLast the index is read backwards, so LIMIT keeps the highest entries. ksort
    // breaks ties between equal values by key, and it has to be reversed along with the other
    // columns.
    const bool fromEnd = query.limitToLast && !query.limitToFirst;
    sql += fromEnd ? " ORDER BY cls DESC, num DESC, str DESC, ksort DESC" : " ORDER BY cls, num, str, ksort";
    const auto limit = query.limitToFirst ? query.limitToFirst : query.limitToLast;
    if (limit)
        sql += " LIMIT ?";
    auto select = _storage.Prepare(sql);
    int index = BindRange(select, path, query);
    if (limit)
        select.Bind(index++, *limit);
    std::vector<std::string> keys;
    while (select.Step())
        keys.push_back(select.Text(0));
    // When both limits are set, SQL has applied limitToFirst in ascending order, so the surplus is
    // cut from the front to match the key-order branch.
    if (query.limitToFirst && query.limitToLast && keys.size() > static_cast<size_t>(*query.limitToLast))
        keys.erase(keys.begin(), keys.end() - *query.limitToLast);
    TreePath entry = path;
    // Adds a slot for the child key, which the loop overwrites for each selected child.
    entry.emplace_back();
    for (const auto& key : keys) {
        entry.back() = key;
        result[key] = Read(entry);
    }
    return result.empty() ? nlohmann::json() : result;
}

} // namespace server
