#pragma once

#include "engine/io/Json.h"
#include "game/player/IProgressCloudDatabase.h"
#include "game/player/LeaderBordData.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZorvGames::PlayerSystem::Firebase {

/// The game's only access to the cloud database: the player nodes under "users" and the
/// leaderboard, over the database's REST protocol (`<databaseUrl>/<path>.json?auth=<ID token>`).
/// Writes without a connection or with an empty id are skipped silently and never queued; failed
/// writes are logged. Reads answer on the main thread. Main thread only.
class FirebaseDatabaseManager : public Player::IProgressCloudDatabase {
public:
    static constexpr const char* USERS = "users";
    static constexpr const char* LeaderBoardPath = "leaderboard";

    /// Hands a usable ID token to the continuation (empty when signed out).
    using TokenSource = std::function<void(std::function<void(const std::string&)>)>;
    using ErrorCallback = std::function<void(const std::optional<std::string>&)>;

    /// `databaseUrl` is "http://HOST:PORT" for pawbolt-server or the project's database address.
    FirebaseDatabaseManager(std::string databaseUrl, std::function<bool()> isConnected, TokenSource tokens);
    ~FirebaseDatabaseManager() override;

    /// Told of every write that was sent, with its path ("users/<id>/Currencies") and whether the
    /// database took it; the cloud login manager uses it to know when the cloud copy fell behind.
    std::function<void(const std::string& path, bool ok)> onWriteDone;
    /// Writes asked for at this path ("users/<id>") since the manager was made, sent or still
    /// waiting for a token or for the request before them (tests).
    int writesAsked(const std::string& path) const {
        const auto it = _writesAsked.find(path);
        return it != _writesAsked.end() ? it->second : 0;
    }

    /// When connected, takes the database root.
    void Init();
    /// Whether the root has been taken (Init on first use).
    bool Root();

    /// Replaces users/<userId> with the JSON text.
    void RegisterNewUser(const std::string& userId, const std::string& jsonData);
    /// The same write, for full uploads.
    void UpdateUserData(const std::string& userId, const std::string& jsonData);
    /// Sets users/<userId>/<field> to a plain value.
    void UpdateUserValue(const std::string& userId, const std::string& field,
                         const engine::Json& value) override;
    /// Replaces users/<userId>/<field> with a JSON text.
    void UpdateUserValue(const std::string& userId, const std::string& field, const std::string& jsonData);
    /// Replaces users/<userId>/<field>/<subfield> with a JSON text.
    void UpdateUserValueSubValue(const std::string& userId, const std::string& field,
                                 const std::string& subfield, const std::string& jsonData);
    /// Reads users/<userId> ("Check User"): onCheck(true) when it exists, onCheck(false) when the read
    /// shows that it does not. A read that could not be made (no connection, empty id, a failed
    /// request) calls onCheckFailed with the reason instead, so it is never taken for a new account.
    void CheckUserExists(const std::string& userId, std::function<void(bool)> onCheck,
                         std::function<void(const std::string&)> onCheckFailed = {});
    /// Reads users/<userId> ("Get User Data"): the node's JSON text, or onError with
    /// "UserID = null!" (empty id, no connection) or "data is epmty or null" (no such node).
    void GetUserData(const std::string& userId, std::function<void(const std::string&)> onComplete,
                     ErrorCallback onError);

    /// Replaces leaderboard/<entry.UserId> with the entry.
    void UpdateLeaderBoard(const LeaderBordData& newScoreLeaderboardData) override;
    /// Sets leaderboard/<UserId>/<fieldName> to a plain value.
    void UpdateLeaderBordField(const std::string& UserId, const std::string& fieldName,
                               const engine::Json& value) override;
    /// The leaderboard ordered by HighScore: ascending, the first n entries from valueToOderBy;
    /// descending, the last n up to it. onComplete gets the entries from the highest score down
    /// (sorted here: the answer's order means nothing), or no list when there are none. Without a
    /// connection onError gets "No Internet".
    void
    GetFirstNValuesFrom(std::int64_t numberOfEntries, double valueToOderBy, bool ascending,
                        std::function<void(const std::optional<std::vector<LeaderBordData>>&)> onComplete,
                        ErrorCallback onError);

    /// The player's place on the leaderboard without downloading the entries above him: his own
    /// entry (leaderboard/<userId>), then a count of the entries with a higher score and the
    /// entries with the same score (ties rank as in GetFirstNValuesFrom's list: the higher key
    /// first). The count is pawbolt-server's `count=true`; a host that refuses it or does not
    /// know it (a hosted project) gets the plain ordered query of the higher scores instead,
    /// once, and this manager remembers to ask that way from then on. onComplete gets the entry
    /// and its place (1 = first), or no entry and -1 when the player has none. Without a
    /// connection onError gets "No Internet"; a failed read gets its reason.
    void GetLeaderbordPlace(
        const std::string& userId,
        std::function<void(const std::optional<LeaderBordData>& entry, std::int64_t place)> onComplete,
        ErrorCallback onError);
    /// Whether the host answered a count query (false once it refused or did not know it).
    bool countsOnServer() const { return !_countRefused; }

private:
    /// Counts the entries above `score` (count query, else the plain query), then finishes the
    /// place with the ties.
    void CountAbove(const LeaderBordData& entry,
                    std::function<void(const std::optional<LeaderBordData>&, std::int64_t)> onComplete,
                    ErrorCallback onError);
    /// A query value as the REST parameters take it ("3.4e+38" with its plus escaped).
    static std::string BoundText(double value);
    /// Sends one request with a fresh token, through the task wrappers under `operation`
    /// (CustomAwait when `continuationOnMainThread`): onJson gets the answer (null for a missing
    /// node or a write), onError the failure's cause.
    void Send(const std::string& method, const std::string& path, const std::string& query, std::string body,
              const std::string& operation, bool continuationOnMainThread,
              std::function<void(const engine::Json&)> onJson, ErrorCallback onError);
    void SendNext();
    /// A GET whose answer must be JSON; onError gets the failure's cause or the reason it is not JSON.
    void Read(const std::string& path, const std::string& query, const std::string& operation,
              ErrorCallback onError, std::function<void(const engine::Json&)> onJson);
    void Write(const std::string& path, std::string jsonText, const std::string& operation);
    static std::string Key(const std::string& key);

    std::string _databaseUrl;
    std::function<bool()> _isConnected;
    TokenSource _tokens;
    bool _root = false;
    /// Requests waiting for the one in flight.
    std::deque<std::function<void()>> _queue;
    bool _sending = false;
    bool _countRefused = false;
    std::map<std::string, int> _writesAsked;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace ZorvGames::PlayerSystem::Firebase
