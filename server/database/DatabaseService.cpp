/*
 * Serves a JSON tree over HTTP, one node per URL ending in .json. Handle turns the request into a
 * Call (path, print mode, signed-in account, time) and passes it to Get or Write. Get checks the
 * query parameters, Write turns the body into path and value pairs; both do this before taking the
 * storage lock. Under the lock the rules decide, reading through a PendingView that shows the tree
 * before and after the pending writes, and only then is the request answered from the tree or
 * stored in it.
 */
#include "server/database/DatabaseService.h"

#include "server/auth/Accounts.h"
#include "server/core/Crypto.h"

#include <httplib.h>
#include <map>
#include <set>

namespace server {

namespace {

constexpr size_t MAX_KEY_BYTES = 768;

/// The reason a key cannot be stored, or empty when it can.
std::string KeyProblem(const std::string& key) {
    if (key.empty())
        return "an empty key";
    if (key.size() > MAX_KEY_BYTES)
        return "a key longer than 768 bytes";
    for (const unsigned char c : key) {
        // Reading bytes as unsigned keeps UTF-8 letters (128 and up) clear of the c < 32 test; as
        // signed chars they would be negative and refused. A slash cannot occur in a key cut from
        // a path, but it can in a key from a JSON body.
        if (c < 32 || c == 127 || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/')
            return "the key \"" + key + "\" (keys may not contain . $ # [ ] / or control characters)";
    }
    return {};
}

/// Firebase-style push keys: 8 characters of the time in milliseconds, then 12 random ones, so
/// keys made later sort later.
std::string PushKey(int64_t nowMs) {
    // The 64 characters stand in ascending byte order, so comparing two keys as text compares
    // their times as numbers. Reordering them would break the sorting.
    static constexpr char ALPHABET[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    std::string key(20, '-');
    // Writes the time in base 64 from the last digit back. For 65 the remainder 1 puts '0' at
    // index 7, the quotient 1 puts '0' at index 6, and the rest stay '-', the zero digit:
    // "------00". Eight digits hold times below 2^48 ms.
    for (int i = 7; i >= 0; --i) {
        key[static_cast<size_t>(i)] = ALPHABET[nowMs % 64];
        nowMs /= 64;
    }
    const std::string random = Crypto::RandomBytes(12);
    // 256 is a multiple of 64, so the remainder favours no character. Keys made in one millisecond
    // share their first 8 characters and sort by chance.
    for (size_t i = 0; i < 12; ++i)
        key[8 + i] = ALPHABET[static_cast<unsigned char>(random[i]) % 64];
    return key;
}

/// The value as the tree will hold it: nulls and empty objects dropped, lists as objects with
/// index keys, {".sv": "timestamp"} replaced by the time. Throws std::invalid_argument naming
/// what cannot be stored.
nlohmann::json Normalize(const nlohmann::json& value, int depthLeft, int64_t nowMs) {
    // Must come before the key check, which would refuse ".sv" for its dot. With a second key
    // beside it, the object is treated as plain data and is refused there.
    if (value.is_object() && value.size() == 1 && value.contains(".sv")) {
        if (value[".sv"] == "timestamp")
            return nowMs;
        throw std::invalid_argument("unknown server value " + value[".sv"].dump());
    }
    // Scalars and null pass at whatever depth; only containers use up a level.
    if (!value.is_object() && !value.is_array())
        return value;
    // Counts the key levels still free. With 1 left, {"a": 1} fits, but {"a": {"b": 1}} throws, as
    // the inner object arrives with 0.
    if (depthLeft <= 0)
        throw std::invalid_argument("the data is nested deeper than the tree allows");
    nlohmann::json out = nlohmann::json::object();
    const auto add = [&](const std::string& key, const nlohmann::json& child) {
        if (const auto problem = KeyProblem(key); !problem.empty())
            throw std::invalid_argument("the data has " + problem);
        auto normal = Normalize(child, depthLeft - 1, nowMs);
        if (!normal.is_null())
            out[key] = std::move(normal);
    };
    // List gaps vanish but the indexes stay: [5, null, 7] becomes {"0": 5, "2": 7}.
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            add(std::to_string(i), value[i]);
    } else {
        for (const auto& [key, child] : value.items())
            add(key, child);
    }
    // Returning null for an empty object lets emptiness climb: in {"a": {"b": null}} the inner
    // object becomes null, add drops it, and the whole value is null.
    return out.empty() ? nlohmann::json() : out;
}

// A path counts as a prefix of itself, and the empty root path as one of every path. The size test
// must come first, as std::equal reads prefix.size() keys from path.
bool IsPrefix(const TreePath& prefix, const TreePath& path) {
    return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

void Prune(nlohmann::json& value) {
    if (!value.is_object())
        return;
    for (auto it = value.begin(); it != value.end();) {
        // Children first, so that a parent emptied by the loop becomes null in turn and its own
        // parent can drop it.
        Prune(*it);
        if (it->is_null())
            it = value.erase(it);
        else
            ++it;
    }
    if (value.empty())
        value = nullptr;
}

/// What the rules read: the stored tree, and the tree as the pending writes would leave it.
class PendingView : public RuleDataSource {
public:
    // Keeps references only: the tree and the writes must outlive the view, and the list must not
    // change, or cached answers go stale.
    PendingView(const DatabaseTree& tree, const std::vector<std::pair<TreePath, nlohmann::json>>& writes)
        : _tree(tree), _writes(writes) {}

    nlohmann::json Read(const TreePath& path, bool afterWrite) override {
        // Each path is worked out once per side; Get and Write hold the storage lock while they
        // use the view, so a cached value stays current. The reference survives the nested Read in
        // After, since std::map does not move its entries on insertion.
        auto& cached = (afterWrite ? _after : _before)[path];
        if (!cached)
            cached = afterWrite ? After(path) : _tree.Read(path);
        return *cached;
    }

private:
    // Builds the value at a path in two passes: a write at or above it replaces the stored value,
    // then writes below it are laid in. After writing {"points": 5} to scores/anna,
    // scores/anna/points reads 5, scores/anna/name reads null, and scores is the stored object
    // with anna replaced.
    nlohmann::json After(const TreePath& path) {
        nlohmann::json result;
        bool covered = false;
        for (const auto& [where, value] : _writes) {
            if (IsPrefix(where, path)) {
                const nlohmann::json* at = &value;
                // Walks down inside the written value; a key missing on the way means the write
                // leaves nothing there, so the result is null and the stored value is not
                // consulted.
                for (size_t i = where.size(); at && i < path.size(); ++i)
                    at = at->is_object() && at->contains(path[i]) ? &(*at)[path[i]] : nullptr;
                result = at ? *at : nlohmann::json();
                covered = true;
            }
        }
        if (!covered)
            result = Read(path, false);
        for (const auto& [where, value] : _writes) {
            if (where.size() <= path.size() || !IsPrefix(path, where))
                continue;
            nlohmann::json* at = &result;
            for (size_t i = path.size(); i < where.size(); ++i) {
                if (!at->is_object())
                    *at = nlohmann::json::object();
                at = &(*at)[where[i]];
            }
            *at = value;
        }
        Prune(result);
        return result;
    }

    const DatabaseTree& _tree;
    const std::vector<std::pair<TreePath, nlohmann::json>>& _writes;
    // An empty optional means not read yet, while a cached JSON null means read and found empty.
    std::map<TreePath, std::optional<nlohmann::json>> _before, _after;
};

} // namespace

// What one request carries from Handle into Get or Write. It refers to the request and response,
// so it must not outlive the handler call.
struct DatabaseService::Call {
    const httplib::Request& request;
    httplib::Response& response;
    TreePath path;
    nlohmann::json auth; ///< null when signed out
    // Built from the address of auth above, so a Call must not be copied or moved once this is
    // set.
    DatabaseRules::Caller caller;
    bool silent = false;
    bool pretty = false;

    void Reply(const nlohmann::json& value) {
        // Only successful answers pass through here; error replies go straight to DatabaseError
        // and keep their body even with print=silent.
        if (silent) {
            response.status = 204;
            return;
        }
        response.status = 200;
        response.set_content(pretty ? value.dump(2) : value.dump(), "application/json; charset=utf-8");
    }
};

DatabaseService::DatabaseService(Storage& storage, const DatabaseRules& rules, Accounts& accounts,
                                 Options options)
    : _storage(storage), _rules(rules), _accounts(accounts), _options(std::move(options)),
      _tree(storage, rules) {}

void DatabaseService::Register(httplib::Server& http) {
    // The handler captures this, so the service must outlive the server's use of it.
    const auto handler = [this](const httplib::Request& q, httplib::Response& r) { Handle(q, r); };
    // The group also matches slashes and nothing at all: /.json is the root. Handle cuts five
    // characters off the path, relying on this ending.
    const std::string pattern = R"(/(.*)\.json)";
    http.Get(pattern, handler);
    http.Put(pattern, handler);
    http.Patch(pattern, handler);
    http.Post(pattern, handler);
    http.Delete(pattern, handler);
}

void DatabaseService::Handle(const httplib::Request& request, httplib::Response& response) {
    Call call{request, response, {}, nullptr, {}};
    // The path: keys between slashes, before ".json".
    const std::string text = request.path.substr(0, request.path.size() - 5);
    // For /scores/anna.json the text is "/scores/anna": start 1 finds the slash at 7 and gives
    // "scores", start 8 finds none and runs to 12 for "anna". Doubled or trailing slashes give
    // empty pieces, which are skipped.
    size_t start = 1;
    while (start < text.size()) {
        const size_t slash = std::min(text.find('/', start), text.size());
        if (slash > start) {
            std::string key = text.substr(start, slash - start);
            if (const auto problem = KeyProblem(key); !problem.empty()) {
                HttpJson::DatabaseError(response, 400, "Invalid path: " + problem);
                return;
            }
            call.path.push_back(std::move(key));
        }
        start = slash + 1;
    }
    if (static_cast<int>(call.path.size()) > _options.maxDepth) {
        HttpJson::DatabaseError(response, 400,
                                "Invalid path: deeper than " + std::to_string(_options.maxDepth) + " keys");
        return;
    }
    const std::string print = request.get_param_value("print");
    if (!print.empty() && print != "silent" && print != "pretty") {
        HttpJson::DatabaseError(response, 400, "print must be \"silent\" or \"pretty\"");
        return;
    }
    call.silent = print == "silent";
    call.pretty = print == "pretty";

    // No auth parameter means a signed-out caller, left to the rules; a token that fails the check
    // is refused here and does not fall back to signed out.
    if (request.has_param("auth")) {
        std::string error;
        const auto claims = _accounts.Verify(request.get_param_value("auth"), error);
        if (!claims) {
            HttpJson::DatabaseError(response, 401,
                                    error == "TOKEN_EXPIRED"    ? "Auth token is expired"
                                    : error == "USER_NOT_FOUND" ? "Auth token's account no longer exists"
                                                                : "Could not parse auth token.");
            return;
        }
        nlohmann::json token = {{"sub", claims->uid},
                                {"iat", claims->issuedAt},
                                {"exp", claims->expiresAt},
                                {"auth_time", claims->authTime},
                                {"firebase", {{"sign_in_provider", claims->signInProvider}}}};
        if (!claims->email.empty()) {
            token["email"] = claims->email;
            token["email_verified"] = false;
        }
        call.auth = {{"uid", claims->uid}, {"provider", claims->signInProvider}, {"token", token}};
    }
    // The clock is read once per request, so the rules, server timestamps and push key all get the
    // same time.
    call.caller = {call.auth.is_null() ? nullptr : &call.auth, _options.clock()};

    try {
        if (request.method == "GET")
            Get(call);
        else
            Write(call, request.method);
    } catch (const StorageError&) {
        HttpJson::DatabaseError(response, 500,
                                "The database could not complete the request; nothing was changed");
    }
}

void DatabaseService::Get(Call& call) {
    const auto& request = call.request;
    const bool shallow = request.get_param_value("shallow") == "true";
    if (request.has_param("shallow") && !shallow && request.get_param_value("shallow") != "false") {
        HttpJson::DatabaseError(call.response, 400, "shallow must be true or false");
        return;
    }
    static const char* QUERY_PARAMS[] = {"orderBy", "limitToFirst", "limitToLast",
                                         "startAt", "endAt",        "equalTo"};
    bool querying = false;
    for (const char* name : QUERY_PARAMS)
        querying = querying || request.has_param(name);
    if (shallow && querying) {
        HttpJson::DatabaseError(call.response, 400,
                                "Mixing 'shallow' and querying parameters is not supported");
        return;
    }

    // Our one addition to the protocol: count=true on an ordered query answers how many children
    // it matches, as a bare number, so a player's place needs no download of the entries above him.
    const bool count = request.get_param_value("count") == "true";
    if (request.has_param("count") && !count && request.get_param_value("count") != "false") {
        HttpJson::DatabaseError(call.response, 400, "count must be true or false");
        return;
    }
    if (count && !_options.countQueries) {
        HttpJson::DatabaseError(call.response, 400, "Invalid query parameter: count");
        return;
    }
    if (count && !querying) {
        HttpJson::DatabaseError(call.response, 400, "count needs an ordered query (orderBy)");
        return;
    }
    if (count && (request.has_param("limitToFirst") || request.has_param("limitToLast"))) {
        HttpJson::DatabaseError(call.response, 400,
                                "count cannot be combined with limitToFirst or limitToLast");
        return;
    }

    TreeQuery query;
    if (querying) {
        const auto fail = [&](const std::string& message) {
            HttpJson::DatabaseError(call.response, 400, message);
        };
        if (!request.has_param("orderBy")) {
            fail("orderBy must be defined when other query parameters are defined");
            return;
        }
        // The value is JSON, so the quotes belong to it: orderBy="points" is accepted, while
        // orderBy=points fails to parse, and the discarded value is not a string.
        const auto orderBy = nlohmann::json::parse(request.get_param_value("orderBy"), nullptr, false);
        if (!orderBy.is_string() || orderBy.get<std::string>().empty()) {
            fail("orderBy must be a valid JSON encoded path");
            return;
        }
        const std::string order = orderBy.get<std::string>();
        if (order == "$key") {
            query.order = TreeQuery::Order::Key;
        } else if (order == "$value") {
            query.order = TreeQuery::Order::Value;
        } else if (order.starts_with("$")) {
            fail("orderBy " + order + " is not supported (use \"$key\", \"$value\" or a child key)");
            return;
        } else {
            query.order = TreeQuery::Order::Child;
            query.child = order;
            // Unlike KeyProblem, this lets a slash through, so a path such as a/b is accepted.
            for (const char c : order) {
                if (c == '.' || c == '$' || c == '#' || c == '[' || c == ']') {
                    fail("orderBy must be a valid JSON encoded path");
                    return;
                }
            }
        }
        for (const auto& [name, target] :
             {std::pair{"limitToFirst", &query.limitToFirst}, std::pair{"limitToLast", &query.limitToLast}}) {
            if (!request.has_param(name))
                continue;
            const auto limit = nlohmann::json::parse(request.get_param_value(name), nullptr, false);
            if (!limit.is_number_integer() || limit.get<int64_t>() < 0) {
                fail(std::string(name) + " must be a non-negative integer");
                return;
            }
            *target = limit.get<int64_t>();
        }
        if (query.limitToFirst && query.limitToLast) {
            fail("limitToFirst and limitToLast cannot both be set");
            return;
        }
        // equalTo is a range whose two ends are the same value, so it shares startAt's slot and
        // sets endAt below.
        for (const auto& [name, target] :
             {std::pair{"startAt", &query.startAt}, std::pair{"endAt", &query.endAt},
              std::pair{"equalTo", &query.startAt}}) {
            if (!request.has_param(name))
                continue;
            const auto bound = nlohmann::json::parse(request.get_param_value(name), nullptr, false);
            if (bound.is_discarded() || bound.is_object() || bound.is_array()) {
                fail(std::string(name) +
                     " must be a JSON primitive (a number, a quoted text, true, false or null)");
                return;
            }
            if (query.order == TreeQuery::Order::Key && !bound.is_string()) {
                fail(std::string(name) + " must be a quoted text when ordering by $key");
                return;
            }
            *target = bound;
            if (std::string(name) == "equalTo") {
                if (request.has_param("startAt") || request.has_param("endAt")) {
                    fail("equalTo cannot be combined with startAt or endAt");
                    return;
                }
                query.endAt = bound;
            }
        }
    }

    // Held until the reply is built, so the data sent is the data the rules allowed.
    std::lock_guard lock(_storage.Lock());
    static const std::vector<std::pair<TreePath, nlohmann::json>> NO_WRITES;
    PendingView view(_tree, NO_WRITES); // a read: newData is the data as it is
    if (!_rules.CanRead(call.path, call.caller, view)) {
        HttpJson::DatabaseError(call.response, 401, "Permission denied");
        return;
    }
    if (querying) {
        if (!_tree.HasIndex(call.path, query)) {
            const std::string child = query.order == TreeQuery::Order::Value ? ".value" : query.child;
            const std::string location = call.path.empty() ? "/" : DatabaseTree::PathText(call.path);
            HttpJson::DatabaseError(call.response, 400,
                                    "Index not defined, add \".indexOn\": \"" + child + "\", for path \"" +
                                        location + "\", to the rules");
            return;
        }
        call.Reply(count ? nlohmann::json(_tree.Count(call.path, query)) : _tree.Query(call.path, query));
        return;
    }
    nlohmann::json value = _tree.Read(call.path);
    // Shallow replaces nested values by true and keeps scalars: {"a": 1, "b": {"c": 2}} becomes
    // {"a": 1, "b": true}. A scalar at the path itself is sent unchanged.
    if (shallow && (value.is_object() || value.is_array())) {
        nlohmann::json keys = nlohmann::json::object();
        if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_null())
                    keys[std::to_string(i)] = value[i].is_structured() ? nlohmann::json(true) : value[i];
            }
        } else {
            for (const auto& [key, child] : value.items())
                keys[key] = child.is_structured() ? nlohmann::json(true) : child;
        }
        value = std::move(keys);
    }
    call.Reply(value);
}

void DatabaseService::Write(Call& call, const std::string& method) {
    nlohmann::json body;
    if (method != "DELETE") {
        body = nlohmann::json::parse(call.request.body, nullptr, false);
        // The body null is valid JSON: a PUT of null yields the same single write as DELETE.
        if (body.is_discarded() || call.request.body.empty()) {
            HttpJson::DatabaseError(call.response, 400,
                                    "Invalid data; couldn't parse JSON object, array, or value.");
            return;
        }
    }
    const int64_t now = call.caller.nowMs;
    const int depthLeft = _options.maxDepth - static_cast<int>(call.path.size());
    std::vector<std::pair<TreePath, nlohmann::json>> writes;
    nlohmann::json answer;
    try {
        if (method == "PUT") {
            writes.emplace_back(call.path, Normalize(body, depthLeft, now));
        } else if (method == "POST") {
            // The new key takes up a level itself, hence depthLeft - 1 for the value.
            const std::string key = PushKey(now);
            TreePath path = call.path;
            path.push_back(key);
            writes.emplace_back(path, Normalize(body, depthLeft - 1, now));
            answer = {{"name", key}};
        } else if (method == "PATCH") {
            if (!body.is_object()) {
                HttpJson::DatabaseError(call.response, 400,
                                        "Invalid data; a PATCH body must be an object of paths to values");
                return;
            }
            for (const auto& [relative, value] : body.items()) {
                TreePath path = call.path;
                size_t start = 0;
                // Update keys may be paths: "anna/points" sent to /scores writes
                // scores/anna/points. Empty pieces are skipped, so "" or "/" adds no key and is
                // refused after the loop.
                while (start <= relative.size()) {
                    const size_t slash = std::min(relative.find('/', start), relative.size());
                    if (slash > start) {
                        std::string key = relative.substr(start, slash - start);
                        if (const auto problem = KeyProblem(key); !problem.empty())
                            throw std::invalid_argument("the update path \"" + relative + "\" has " +
                                                        problem);
                        path.push_back(std::move(key));
                    }
                    start = slash + 1;
                }
                if (path.size() == call.path.size())
                    throw std::invalid_argument("an update path is empty");
                writes.emplace_back(path,
                                    Normalize(value, _options.maxDepth - static_cast<int>(path.size()), now));
            }
            // IsPrefix looks one way, so both orders of each pair are tried. Overlapping writes
            // would make the result depend on their order; equal paths, such as "a/b" and "a//b",
            // count as overlapping too.
            for (size_t i = 0; i < writes.size(); ++i) {
                for (size_t j = 0; j < writes.size(); ++j) {
                    if (i != j && IsPrefix(writes[i].first, writes[j].first))
                        throw std::invalid_argument("the update paths \"" +
                                                    DatabaseTree::PathText(writes[i].first) + "\" and \"" +
                                                    DatabaseTree::PathText(writes[j].first) + "\" overlap");
                }
            }
        } else { // DELETE
            writes.emplace_back(call.path, nullptr);
        }
    } catch (const std::invalid_argument& e) {
        HttpJson::DatabaseError(call.response, 400, std::string("Invalid data; ") + e.what());
        return;
    }
    // Needed for a POST of a scalar: the new key adds a level, and Normalize lets scalars pass at
    // whatever depth.
    if (static_cast<int>(call.path.size()) + (method == "POST" ? 1 : 0) > _options.maxDepth) {
        HttpJson::DatabaseError(call.response, 400, "Invalid path: deeper than the tree allows");
        return;
    }

    // The lock spans the rule checks, the write and the read back, so no other holder of it can
    // change the data between the decision and the write.
    std::lock_guard lock(_storage.Lock());
    PendingView view(_tree, writes);
    std::vector<std::pair<TreePath, const nlohmann::json*>> checks;
    // One refused path refuses the whole request, as nothing has been stored yet.
    for (const auto& [path, value] : writes) {
        if (!_rules.CanWrite(path, call.caller, view)) {
            HttpJson::DatabaseError(call.response, 401, "Permission denied");
            return;
        }
        // Points into writes, which must not grow or change until Validate is done.
        checks.emplace_back(path, &value);
    }
    if (!_rules.Validate(checks, call.caller, view)) {
        HttpJson::DatabaseError(call.response, 401, "Permission denied");
        return;
    }
    _tree.Write(writes);
    if (method == "POST") {
        call.Reply(answer);
    } else if (method == "PATCH") {
        // Echoes the values as sent, keyed by their update paths; a PUT instead reads back what
        // was stored, with timestamps filled in.
        nlohmann::json written = nlohmann::json::object();
        for (const auto& [relative, value] : body.items())
            written[relative] = value;
        call.Reply(written);
    } else {
        call.Reply(method == "DELETE" ? nlohmann::json() : _tree.Read(call.path));
    }
}

} // namespace server
