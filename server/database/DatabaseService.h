#pragma once

#include "server/core/HttpJson.h"
#include "server/database/DatabaseTree.h"
#include "server/rules/DatabaseRules.h"

#include <functional>
#include <optional>
#include <string>

namespace server {

class Accounts;

/// The Realtime Database REST protocol at the server's root: GET, PUT, PATCH, POST and DELETE on
/// "/<path>.json", with `auth=<ID token>`, `print=silent|pretty`, `shallow=true` and the ordered
/// queries (`orderBy` = "$key", "$value" or a child key, with `limitToFirst`, `limitToLast`,
/// `startAt`, `endAt`, `equalTo`), and one addition of ours: `count=true` on an ordered query
/// answers the number of matching children instead of the children. Every request is checked against the
/// rules before anything is read or written, and a write with its checks and index upkeep is one transaction.
/// Errors answer
/// {"error": "..."} with the hosted service's status codes.
class DatabaseService {
public:
    struct Options {
        /// Keys from the root to the deepest value, path and written data together.
        int maxDepth = 32;
        Clock clock;
        /// Serve `count=true`; off, it is refused.
        bool countQueries = true;
    };

    DatabaseService(Storage& storage, const DatabaseRules& rules, Accounts& accounts, Options options);
    void Register(httplib::Server& http);

private:
    struct Call;
    void Handle(const httplib::Request& request, httplib::Response& response);
    void Get(Call& call);
    void Write(Call& call, const std::string& method);

    Storage& _storage;
    const DatabaseRules& _rules;
    Accounts& _accounts;
    Options _options;
    DatabaseTree _tree;
};

} // namespace server
