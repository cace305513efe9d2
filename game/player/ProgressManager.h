#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/io/Json.h"
#include "engine/io/JsonUtility.h"
#include "game/player/DataMergeResult.h"
#include "game/player/DataPart.h"
#include "game/player/IDataSerializer.h"
#include "game/player/IProgressCloudDatabase.h"
#include "game/player/PlayerData.h"
#include "game/remote_config/GameData.h"
#include "game/remote_config/IRemoteConfig.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Player {

/// The empty component on the progress manager's own scene object, on which its save checker
/// runs.
class ProgressManagerHost final : public engine::Component {};

/// Owns the current player record and the current balance record; everyone reads and changes
/// progress through it. Changes mark the player record dirty; a checker on a persistent host
/// object saves it locally every 20th frame while it is dirty and has an account id, and the
/// change events let the cloud login manager mirror it. Main thread only.
class ProgressManager {
public:
    using PlayerData = ZorvGames::InnerPlayer::PlayerData;
    using GameData = Services::RemoteConfigs::GameData;
    template <class T> using IDataSerializer = ZorvGames::Utilities::Serializer::IDataSerializer<T>;

    enum class RemoteStatus : int { NON_INITIALIZED = 0, WORKING = 1, SUCCESS = 2, FAILURE = 3 };

    /// The two keys of a cloud text that decide a merge.
    struct PlayerDataProxy {
        std::string UserId;
        std::int64_t LastTime = 0;

        template <class V> void VisitFields(V& v) {
            v("UserId", UserId);
            v("LastTime", LastTime);
        }
    };

    /// Turns a value the JSON writer cannot write at top level (a bare list) into JSON text by
    /// writing it as {"data":<value>} and cutting the wrapper off again.
    template <class T> struct JsonWrapper {
        T data;

        template <class V> void VisitFields(V& v) { v("data", data); }

        /// The value's JSON text; empty when the written text is too short to hold a value.
        std::string ToJson() const;
    };

    static constexpr int SAVE_CHECK_FRAMES = 20;
    static constexpr const char* HOST_NAME = "ProgressManager";

    // Raised after every local save with the record's new LastTime (100 ns ticks).
    static inline engine::Event<std::int64_t> OnLastTimeChanged;
    // Raised by SaveAll(true) with the current record.
    static inline engine::Event<const PlayerData&> OnDataChanged;
    // Raised when one top-level field changed.
    static inline engine::Event<const DataPart&> OnDataPartChanged;
    // Raised after every change of the coin balance, with the new balance.
    static inline engine::Event<int> OnCoinsChanged;
    // Raised when the remote balance request ends, with success or with an error.
    static inline engine::Event<> onFetchedRemoteConfigs;

    /// Makes the host (a new root object "ProgressManager" when none is given), keeps it across
    /// scene loads, starts the save checker on it and reads gameData once. Does nothing while a
    /// host is alive. Needs a running engine with an active scene.
    static void Init(engine::Component* host = nullptr);

    /// The current record: loaded from the local store on first use, else a new one with an
    /// empty id.
    static PlayerData& playerData();
    /// Replaces the record and marks it dirty.
    static void SetPlayerData(PlayerData data);
    static PlayerData CreateDefaultData(const std::string& userId);

    static void SetSaver(std::unique_ptr<IDataSerializer<PlayerData>> saver);
    static IDataSerializer<PlayerData>& saver();

    /// Merges a cloud copy of the record by account id and LastTime. Does not mark the record
    /// dirty. A text that cannot be read is logged and answers EmptyData, changing nothing.
    static DataMergeResult MergeData(std::string_view newJsonData);

    /// Saves when the record is dirty and has an account id.
    static void CheckIsNeedToSaveLocal();
    [[nodiscard]] static bool isDataDirty();

    /// Marks dirty; with true also raises OnDataChanged.
    static void SaveAll(bool notifyListeners);
    static void SendNewCurrencies();
    /// Stores the score and writes it to the player's cloud node.
    static void SendNewHighScore(int highScore);
    /// Writes the player's whole leaderboard entry with this score.
    static void CreateLeaderboardForPlayer(int highScore);
    /// Writes one field of the player's leaderboard entry.
    static void SetNewLeaderBordFieldValue(const std::string& fieldName, const engine::Json& value);
    static void SendNewSkin();
    static void SaveSettings();
    static void AddCoins(int amount);
    /// Pays the amount when the balance covers it; false (and no change, no event) otherwise.
    [[nodiscard]] static bool TryBuyCoins(int amount);
    static void UpdateSessions();

    /// Now, in 100 ns ticks since 1970-01-01 00:00 UTC.
    static std::int64_t GetNowTimestampTicks();
    /// Now, in whole seconds since 1970-01-01 00:00 UTC.
    static std::int64_t GetNowTimestampSeconds();
    /// A UTC date-time in whole seconds since 1970-01-01 00:00 (the fraction dropped).
    static std::int64_t GetTimestampSeconds(std::chrono::system_clock::time_point date);

    /// The current balance record; the first read loads it (else its defaults) and starts the
    /// remote request, and returns before that request ends.
    static GameData& gameData();
    /// Replaces the balance record and stores it locally at once.
    static void SetGameData(GameData data);
    [[nodiscard]] static RemoteStatus CurrentRemoteStatus();

    /// How the cloud database is found: called on each use, nullptr while there is no cloud login
    /// manager (the cloud writes are then skipped).
    static void SetCloudDatabaseLookup(std::function<IProgressCloudDatabase*()> lookup);

    /// Forgets both records, the host, the collaborators and every subscriber (tests, and an
    /// engine restart in the same process).
    static void Reset();

private:
    static engine::Routine SaveChecker();
    static void MarkDirty();
    static void SaveLocal();
    static void SetCoins(int coins);
    static void RaiseDataPart(const char* fieldName, std::string jsonData);
    static IProgressCloudDatabase* CloudDatabase();
};

template <class T> std::string ProgressManager::JsonWrapper<T>::ToJson() const {
    static constexpr std::size_t PREFIX = 8; // {"data":
    std::string text = engine::JsonUtility::ToJson(*this);
    if (text.size() <= PREFIX)
        return std::string();
    // Exactly the wrapper's closing brace goes, so an object value keeps its own.
    text.pop_back();
    return text.substr(PREFIX);
}

} // namespace Player
