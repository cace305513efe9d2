/*
 * Turns reads and writes of user nodes and leaderboard entries into REST requests to a JSON
 * database, sent one after another. The entry calls check their ids and the connection, build an
 * escaped path with Key and go through Write, Read or straight to Send, which queues a job. A job
 * asks for a token, makes the request, hands the answer to the callback and then starts the next
 * job, so a request that never finishes holds up those behind it. Ranking uses queries ordered by
 * score, and the list and the single place break ties by key in the same direction.
 */
#include "game/cloud/FirebaseDatabaseManager.h"

#include "engine/core/Log.h"
#include "engine/io/JsonUtility.h"
#include "engine/net/WebRequest.h"
#include "game/cloud/FirebaseExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ZorvGames::PlayerSystem::Firebase {

FirebaseDatabaseManager::FirebaseDatabaseManager(std::string databaseUrl, std::function<bool()> isConnected,
                                                 TokenSource tokens)
    : _databaseUrl(std::move(databaseUrl)), _isConnected(std::move(isConnected)), _tokens(std::move(tokens)) {
}

// Destroying _alive with the object is what stops late answers: the callbacks hold only a weak
// pointer to it and return once it has expired.
FirebaseDatabaseManager::~FirebaseDatabaseManager() = default;

// Sets _root only while connected. A failed attempt changes nothing, so a later call can still
// succeed.
void FirebaseDatabaseManager::Init() {
    if (_isConnected())
        _root = true;
}

// Tries Init again on each call until it has succeeded once. After that the connection is no
// longer asked for here, and a dropped one shows up as a failed request instead.
bool FirebaseDatabaseManager::Root() {
    if (!_root)
        Init();
    return _root;
}

std::string FirebaseDatabaseManager::Key(const std::string& key) {
    // Ids and field names are plain, but a key is never allowed to change the path or the query.
    std::string out;
    // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
    // can hold for bytes above 127. Bytes are escaped singly, so "a/b" becomes "a%2Fb" and stays
    // one path segment.
    for (const unsigned char c : key) {
        if (std::isalnum(c) || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing zero.
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The path must already be escaped and the query already be in URL form, since both are pasted
// into the address unchanged.
void FirebaseDatabaseManager::Send(const std::string& method, const std::string& path,
                                   const std::string& query, std::string body, const std::string& operation,
                                   bool continuationOnMainThread,
                                   std::function<void(const engine::Json&)> onJson, ErrorCallback onError) {
    // One request at a time, in the order asked: a field write sent after a whole-node write must
    // not overtake it, and a read sees every write asked for before it.
    _queue.push_back([this, method, path, query, body = std::move(body), operation, continuationOnMainThread,
                      onJson = std::move(onJson), onError = std::move(onError)]() mutable {
        std::weak_ptr<bool> alive = _alive;
        // The token is asked for when the job starts, not when it is queued, so a request that
        // waited behind others does not go out with a token fetched long before.
        _tokens([this, alive, method, path, query, body = std::move(body), operation,
                 continuationOnMainThread, onJson = std::move(onJson),
                 onError = std::move(onError)](const std::string& token) mutable {
            if (alive.expired())
                return;
            std::string url = _databaseUrl + "/" + path + ".json?";
            // Without a token the request still goes out, just without the auth parameter. With
            // token T and query shallow=true the address ends in ".json?auth=T&shallow=true".
            if (!token.empty())
                url += "auth=" + token + "&";
            // Writes need no answer body; reads take the query as given.
            url += method == "GET" ? query : query.empty() ? std::string("print=silent") : query;
            engine::WebRequestOptions options;
            options.method = method;
            options.url = url;
            options.body = std::move(body);
            if (method != "GET" && method != "DELETE")
                options.contentType = "application/json";
            // A missing node reads as null, and a write answers with no body: both are answers.
            const CloudTask<engine::Json> task =
                FirebaseExtensions::JsonRequest(engine::WebRequest::Create(std::move(options)), true);
            // Success and failure both end here, because SendNext has to run either way or the
            // queue would stop. A request made inside the callback is only appended, as _sending
            // is still true, and its turn comes through SendNext.
            auto done = [this, alive, onJson, onError](const engine::Json* answer,
                                                       const std::optional<std::string>& error) {
                if (alive.expired())
                    return;
                // A null pointer means the request failed. A JSON null is a real answer and goes
                // to onJson.
                if (answer && onJson)
                    onJson(*answer);
                else if (!answer && onError)
                    onError(error);
                SendNext();
            };
            auto complete = [done](const engine::Json& answer) { done(&answer, std::nullopt); };
            auto fail = [done](const std::optional<std::string>& error) { done(nullptr, error); };
            if (continuationOnMainThread)
                FirebaseExtensions::CustomAwait<engine::Json>(task, operation, complete, fail);
            else
                FirebaseExtensions::Await<engine::Json>(task, operation, complete, fail);
        });
    });
    // When a request is already running, its completion picks this job up. Starting it here as
    // well would put two requests in flight and lose the order.
    if (!_sending)
        SendNext();
}

// Takes the error callback before the answer callback, the reverse of Send. It does not check
// Root, so that is up to the caller.
void FirebaseDatabaseManager::Read(const std::string& path, const std::string& query,
                                   const std::string& operation, ErrorCallback onError,
                                   std::function<void(const engine::Json&)> onJson) {
    Send("GET", path, query, "", operation, false, std::move(onJson), std::move(onError));
}

void FirebaseDatabaseManager::SendNext() {
    if (_queue.empty()) {
        // Marks the queue idle, so that the next Send starts its own job.
        _sending = false;
        return;
    }
    _sending = true;
    // The job leaves the queue before it runs. If its callbacks run at once, it re-enters SendNext
    // before returning, and a job still at the front would then be sent a second time.
    auto job = std::move(_queue.front());
    _queue.pop_front();
    job();
}

// Without a connection the write is dropped: it is not counted and onWriteDone is not called. The
// text must already be valid JSON, as it becomes the request body unchanged.
void FirebaseDatabaseManager::Write(const std::string& path, std::string jsonText,
                                    const std::string& operation) {
    if (!Root())
        return;
    // Counts writes asked for, by escaped path, whether or not they succeed later.
    ++_writesAsked[path];
    // A failed write is logged by the wrapper; it is not queued or tried again here.
    Send(
        "PUT", path, "", std::move(jsonText), operation, false,
        [this, path](const engine::Json&) {
            // onWriteDone is looked up when the answer arrives, so the handler set at that moment
            // is the one called.
            if (onWriteDone)
                onWriteDone(path, true);
        },
        [this, path](const std::optional<std::string>&) {
            if (onWriteDone)
                onWriteDone(path, false);
        });
}

// Replaces the whole user node without looking whether one exists. A caller that must not
// overwrite an account has to ask CheckUserExists first.
void FirebaseDatabaseManager::RegisterNewUser(const std::string& userId, const std::string& jsonData) {
    if (userId.empty())
        return;
    Write(std::string(USERS) + "/" + Key(userId), jsonData, "Register New User");
}

// A PUT on the whole node: fields missing from jsonData are removed from the database, not kept.
void FirebaseDatabaseManager::UpdateUserData(const std::string& userId, const std::string& jsonData) {
    if (userId.empty())
        return;
    Write(std::string(USERS) + "/" + Key(userId), jsonData, "Update User Data");
}

// Writes one field and leaves its siblings alone. The value is serialised here, so a string gets
// its quotes.
void FirebaseDatabaseManager::UpdateUserValue(const std::string& userId, const std::string& field,
                                              const engine::Json& value) {
    if (userId.empty() || field.empty())
        return;
    Write(std::string(USERS) + "/" + Key(userId) + "/" + Key(field), engine::DumpJson(value),
          "Update User Value");
}

// A std::string argument selects this overload and is sent as it is, so it must be JSON text: the
// name Bob has to arrive with its double quotes.
void FirebaseDatabaseManager::UpdateUserValue(const std::string& userId, const std::string& field,
                                              const std::string& jsonData) {
    if (userId.empty() || field.empty())
        return;
    Write(std::string(USERS) + "/" + Key(userId) + "/" + Key(field), jsonData, "Update User Value");
}

// Goes one level deeper than UpdateUserValue, replacing one subfield while the rest of the field
// stays. The text must be JSON here too.
void FirebaseDatabaseManager::UpdateUserValueSubValue(const std::string& userId, const std::string& field,
                                                      const std::string& subfield,
                                                      const std::string& jsonData) {
    if (userId.empty() || field.empty() || subfield.empty())
        return;
    Write(std::string(USERS) + "/" + Key(userId) + "/" + Key(field) + "/" + Key(subfield), jsonData,
          "Update User Sub Value");
}

// Keeps "does not exist" apart from "could not find out": the first is onCheck(false), the second
// goes to onCheckFailed. As the read is queued, it sees writes asked for earlier.
void FirebaseDatabaseManager::CheckUserExists(const std::string& userId, std::function<void(bool)> onCheck,
                                              std::function<void(const std::string&)> onCheckFailed) {
    if (userId.empty() || !Root()) {
        if (onCheckFailed)
            onCheckFailed(userId.empty() ? "UserID = null!" : "No Internet");
        return;
    }
    // With shallow=true the database returns the child keys without their contents, enough to tell
    // a node from a missing one without loading all the user's data.
    Send(
        "GET", std::string(USERS) + "/" + Key(userId), "shallow=true", "", "Check User", true,
        [onCheck](const engine::Json& node) {
            if (onCheck)
                onCheck(!node.is_null());
        },
        [onCheckFailed](const std::optional<std::string>& error) {
            if (onCheckFailed)
                onCheckFailed(error.value_or("the read failed"));
        });
}

void FirebaseDatabaseManager::GetUserData(const std::string& userId,
                                          std::function<void(const std::string&)> onComplete,
                                          ErrorCallback onError) {
    if (userId.empty() || !Root()) {
        if (onError)
            onError(std::string("UserID = null!"));
        return;
    }
    Read(std::string(USERS) + "/" + Key(userId), "", "Get User Data", onError,
         [onComplete, onError](const engine::Json& node) {
             // A missing node reads as null, so a user without data ends in onError although the
             // request itself succeeded. An empty string stored at the node counts as no data too.
             if (node.is_null() || (node.is_string() && node.get<std::string>().empty())) {
                 if (onError)
                     onError(std::string("data is epmty or null"));
                 return;
             }
             if (onComplete)
                 onComplete(engine::DumpJson(node));
         });
}

// The entry is stored under the user's id, so a user has one entry and a new one replaces it. The
// stored score is not compared, so a lower score overwrites a higher one.
void FirebaseDatabaseManager::UpdateLeaderBoard(const LeaderBordData& newScoreLeaderboardData) {
    if (newScoreLeaderboardData.UserId.empty())
        return;
    Write(std::string(LeaderBoardPath) + "/" + Key(newScoreLeaderboardData.UserId),
          engine::JsonUtility::ToJson(newScoreLeaderboardData), "Update LeaderBoard");
}

void FirebaseDatabaseManager::UpdateLeaderBordField(const std::string& UserId, const std::string& fieldName,
                                                    const engine::Json& value) {
    if (UserId.empty() || fieldName.empty())
        return;
    Write(std::string(LeaderBoardPath) + "/" + Key(UserId) + "/" + Key(fieldName), engine::DumpJson(value),
          "Update LeaderBoard Field");
}

// The bound is inclusive, and ascending picks the side of it, not the order of the result. With
// scores 10, 20, 30, 40 and a count of 2, ascending from 20 selects 20 and 30, and descending from
// 30 selects the same two. Both arrive as 30, 20.
void FirebaseDatabaseManager::GetFirstNValuesFrom(
    std::int64_t numberOfEntries, double valueToOderBy, bool ascending,
    std::function<void(const std::optional<std::vector<LeaderBordData>>&)> onComplete,
    ErrorCallback onError) {
    if (!Root()) {
        if (onError)
            onError(std::string("No Internet"));
        return;
    }
    const std::string boundText = BoundText(valueToOderBy);
    // A negative count is sent as 0.
    const std::string count = std::to_string(std::max<std::int64_t>(0, numberOfEntries));
    const std::string query = std::string("orderBy=%22HighScore%22&") +
                              (ascending ? "startAt=" + boundText + "&limitToFirst=" + count
                                         : "endAt=" + boundText + "&limitToLast=" + count);
    Read(LeaderBoardPath, query, "Get LeaderBoard", onError, [onComplete](const engine::Json& answer) {
        // No matching entries is a normal result, reported as nullopt through onComplete and not
        // as an error.
        if (!answer.is_object() || answer.empty()) {
            if (onComplete)
                onComplete(std::nullopt);
            return;
        }
        std::vector<std::pair<std::string, LeaderBordData>> entries;
        for (const auto& [key, value] : answer.items()) {
            LeaderBordData entry;
            // An entry that cannot be parsed is logged and left out, so one damaged entry does not
            // cost the caller the whole list.
            const auto status = engine::JsonUtility::FromJsonValueOverwrite(value, entry);
            if (!status) {
                engine::Log::Warning("[Leaderboard] skipping the entry " + key + ": " + status.error());
                continue;
            }
            entries.emplace_back(key, std::move(entry));
        }
        // Ascending by score (ties by key), then reversed: highest first.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.second.HighScore != b.second.HighScore ? a.second.HighScore < b.second.HighScore
                                                            : a.first < b.first;
        });
        std::vector<LeaderBordData> list;
        // Reversing also turns the ties round: with a=50, b=50 and c=70 the list is c, b, a.
        // CountAbove relies on this when it counts equal scores with a greater key as ahead.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            list.push_back(std::move(it->second));
        // The list can be empty even for a non-empty answer, when every entry was skipped. That
        // gives nullopt as well.
        if (onComplete)
            onComplete(list.empty() ? std::nullopt : std::optional(std::move(list)));
    });
}

// Seventeen significant digits bring any finite double back exactly. Fewer could round the bound
// from nextafter back to the score itself, and entries equal to it would count as above.
std::string FirebaseDatabaseManager::BoundText(double value) {
    char bound[64];
    std::snprintf(bound, sizeof(bound), "%.17g", value);
    std::string text;
    for (const char c : std::string(bound))
        text += c == '+' ? std::string("%2B") : std::string(1, c); // "3.4e+38": a bare + reads as a space
    return text;
}

void FirebaseDatabaseManager::GetLeaderbordPlace(
    const std::string& userId,
    std::function<void(const std::optional<LeaderBordData>& entry, std::int64_t place)> onComplete,
    ErrorCallback onError) {
    if (userId.empty() || !Root()) {
        if (onError)
            onError(std::string(userId.empty() ? "UserID = null!" : "No Internet"));
        return;
    }
    Read(std::string(LeaderBoardPath) + "/" + Key(userId), "", "Get LeaderBoard Entry", onError,
         [this, alive = std::weak_ptr<bool>(_alive), userId, onComplete, onError](const engine::Json& node) {
             if (alive.expired())
                 return;
             LeaderBordData entry;
             // A user without a readable entry is an answer, not a failure: onComplete gets
             // nullopt and place -1.
             if (!node.is_object() || !engine::JsonUtility::FromJsonValueOverwrite(node, entry)) {
                 if (onComplete)
                     onComplete(std::nullopt, -1);
                 return;
             }
             // The id asked for replaces whatever the stored entry holds, because CountAbove
             // compares it with the child keys to settle ties.
             entry.UserId = userId;
             CountAbove(entry, onComplete, onError);
         });
}

// The place is the entries with a higher score, plus the equal ones with a greater key, plus one.
// With a=50, b=50 and c=70, user a has c above and b ahead in the tie, so the place is 3, and b
// gets 2.
void FirebaseDatabaseManager::CountAbove(
    const LeaderBordData& entry,
    std::function<void(const std::optional<LeaderBordData>&, std::int64_t)> onComplete,
    ErrorCallback onError) {
    const double score = static_cast<double>(entry.HighScore);
    // Strictly above: from the next number after the score.
    const std::string above = std::string("orderBy=%22HighScore%22&startAt=") +
                              BoundText(std::nextafter(score, std::numeric_limits<double>::infinity()));
    // This query also returns the user's own entry. The strict key comparison in finish keeps it
    // from being counted.
    const std::string ties = "orderBy=%22HighScore%22&equalTo=" + BoundText(score);
    std::weak_ptr<bool> alive = _alive;
    const auto finish = [this, alive, entry, ties, onComplete, onError](std::int64_t higher) {
        if (alive.expired())
            return;
        Read(LeaderBoardPath, ties, "Get LeaderBoard Ties", onError,
             [entry, higher, onComplete](const engine::Json& answer) {
                 std::int64_t before = 0;
                 if (answer.is_object())
                     for (const auto& [key, unused] : answer.items())
                         if (key > entry.UserId)
                             ++before;
                 if (onComplete)
                     onComplete(entry, higher + before + 1);
             });
    };
    // A host that ignores `count` answers the plain query: its children are the entries above.
    const auto sizeOf = [](const engine::Json& answer) -> std::int64_t {
        return answer.is_object() ? static_cast<std::int64_t>(answer.size()) : 0;
    };
    // After a failed count: when the plain query works the host is one that cannot count (a
    // request that failed for a dropped connection fails here too and changes nothing).
    const auto plainQuery = [this, alive, above, finish, sizeOf, onError](bool afterFailedCount) {
        if (alive.expired())
            return;
        Read(LeaderBoardPath, above, "Get LeaderBoard Above", onError,
             [this, alive, afterFailedCount, finish, sizeOf](const engine::Json& answer) {
                 if (alive.expired())
                     return;
                 // Remembered for the life of this object, so later calls skip the count request
                 // and the warning is logged once.
                 if (afterFailedCount && !_countRefused) {
                     engine::Log::Warning("[Leaderboard] the database cannot count; the place is found "
                                          "from the entries above instead from now on");
                     _countRefused = true;
                 }
                 finish(sizeOf(answer));
             });
    };
    if (_countRefused) {
        plainQuery(false);
        return;
    }
    // The reason for a failed count is not passed on. The caller hears of an error only if the
    // plain query or the ties query fails.
    Read(
        LeaderBoardPath, above + "&count=true", "Count LeaderBoard Above",
        // Refused or not understood: the plain query.
        [alive, plainQuery](const std::optional<std::string>&) {
            if (!alive.expired())
                plainQuery(true);
        },
        [alive, finish, sizeOf, plainQuery](const engine::Json& answer) {
            if (alive.expired())
                return;
            // An integer is the count itself. An object comes from a host that ignored the
            // parameter, so its children are counted, and null means nobody is above. Any other
            // answer falls back to the plain query.
            if (answer.is_number_integer())
                finish(answer.get<std::int64_t>());
            else if (answer.is_object() || answer.is_null())
                finish(sizeOf(answer));
            else
                plainQuery(true);
        });
}

} // namespace ZorvGames::PlayerSystem::Firebase
