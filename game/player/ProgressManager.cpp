#include "game/player/ProgressManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/WallClock.h"
#include "engine/net/Network.h"
#include "game/player/PlayerPrefsGameDataSerializer.h"
#include "game/player/PlayerPrefsRecordStore.h"
#include "game/player/PlayerPrefsSerializer.h"
#include "game/remote_config/FirebaseRemoteConfig.h"
#include "game/remote_config/RemoteConfigService.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace Player {
namespace {

using Services::RemoteConfigs::FirebaseRemoteConfig;
using Services::RemoteConfigs::GameData;
using Services::RemoteConfigs::IRemoteConfig;
using Services::RemoteConfigs::RemoteConfigService;
using ZorvGames::InnerPlayer::PlayerData;
using ZorvGames::Utilities::Serializer::IDataSerializer;
using ZorvGames::Utilities::Serializer::PlayerPrefsGameDataSerializer;
using ZorvGames::Utilities::Serializer::PlayerPrefsRecordStore;
using ZorvGames::Utilities::Serializer::PlayerPrefsSerializer;

struct ManagerState {
    engine::Ref<engine::Component> host;
    std::unique_ptr<IDataSerializer<PlayerData>> saver;
    std::optional<PlayerData> playerData;
    std::function<IProgressCloudDatabase*()> cloudLookup;
    std::unique_ptr<IDataSerializer<GameData>> remoteConfigSerializer;
    std::unique_ptr<IRemoteConfig<GameData>> remoteConfigProvider;
    std::optional<GameData> gameData;
    ProgressManager::RemoteStatus remoteStatus = ProgressManager::RemoteStatus::NON_INITIALIZED;
    bool isDataDirty = false;
    /// The store holds the current record of a player with no account id yet.
    bool keptWithoutId = false;
    /// Listens for the network while the balance record came from the stored values only.
    engine::EventToken remoteRetry;
    /// The service the provider made here was built over.
    std::shared_ptr<RemoteConfigService> providerService;
};

ManagerState& S() {
    static ManagerState s;
    return s;
}

IDataSerializer<GameData>& RemoteConfigSerializer() {
    ManagerState& s = S();
    if (!s.remoteConfigSerializer)
        s.remoteConfigSerializer = std::make_unique<PlayerPrefsGameDataSerializer<GameData>>();
    return *s.remoteConfigSerializer;
}

// Asks the provider for the balance record. An answer given while the network looked unreachable
// comes from the stored values only; at start-up that is usual (the first reachability check of
// the cloud has not answered yet), so the request is made again once, when the network appears.
void RequestRemoteBalance() {
    ManagerState& s = S();
    const std::shared_ptr<RemoteConfigService> service = RemoteConfigService::DefaultInstance();
    const bool answeredOffline = !service || !service->IsNetworkReachable();
    // The player's record (and so this manager) may be read before the cloud is set up; a
    // provider made then over the offline service is made again over the cloud's.
    if (!s.remoteConfigProvider || (s.providerService && s.providerService != service)) {
        s.remoteConfigProvider = std::make_unique<FirebaseRemoteConfig<GameData>>(service);
        s.providerService = service;
    }
    s.remoteStatus = ProgressManager::RemoteStatus::WORKING;
    s.remoteConfigProvider->GetRemotes(
        *s.gameData,
        [](const GameData& fetched) {
            S().remoteStatus = ProgressManager::RemoteStatus::SUCCESS;
            ProgressManager::SetGameData(fetched);
            ProgressManager::onFetchedRemoteConfigs.Invoke();
            engine::Log::Warning(" Fetched : + " + fetched.ToJson());
        },
        [](const std::string& message) {
            S().remoteStatus = ProgressManager::RemoteStatus::FAILURE;
            engine::Log::Error(message);
            ProgressManager::onFetchedRemoteConfigs.Invoke();
        });
    if (answeredOffline && !s.remoteRetry) {
        s.remoteRetry = engine::Network::ReachabilityChanged().Add([](bool reachable) {
            if (!reachable)
                return;
            engine::Network::ReachabilityChanged().Remove(S().remoteRetry);
            S().remoteRetry = {};
            RequestRemoteBalance();
        });
    }
}

engine::GameObject& RootOf(engine::GameObject& object) {
    engine::Transform* t = &object.transform();
    while (t->parent() != nullptr)
        t = t->parent();
    return t->gameObject();
}

/// Balance values from the store or the remote service are outside input: a value no run can use
/// goes back to its default, with a warning naming it.
void CheckBalanceValues(GameData& data, const char* from) {
    for (const std::string& replaced : data.ResetOutOfRangeValues())
        engine::Log::Warning(std::string("[ProgressManager] the ") + from + " balance record: " + replaced);
}

/// A stored record had values no game writes: the text as it was is kept beside it (as a
/// corrupt copy is), the repaired record is saved over it at the next save.
void KeepRepairedOriginal(const std::vector<std::string>& changes) {
    const std::string key = ProgressManager::saver().SaveName();
    std::string copy;
    if (std::optional<std::string> original = PlayerPrefsRecordStore::LoadText(key))
        copy = PlayerPrefsRecordStore::KeepCopy(key, *original);
    for (const std::string& change : changes)
        engine::Log::Warning("[ProgressManager] the stored player record: " + change +
                             (copy.empty() ? std::string() : " (the stored text is kept as '" + copy + "')"));
    S().isDataDirty = true;
    S().keptWithoutId = false;
}

} // namespace

void ProgressManager::Init(engine::Component* host) {
    ManagerState& s = S();
    if (s.host)
        return;
    if (host == nullptr) {
        engine::GameObject* object = engine::GameObject::Create(HOST_NAME);
        host = object->AddComponent<ProgressManagerHost>();
    }
    s.host = host;
    engine::GameObject::DontDestroyOnLoad(&RootOf(host->gameObject()));
    host->StartRoutine(SaveChecker());
    gameData();
}

engine::Routine ProgressManager::SaveChecker() {
    int frames = 0;
    while (true) {
        co_await engine::WaitForEndOfFrame{};
        if (++frames >= SAVE_CHECK_FRAMES) {
            frames = 0;
            CheckIsNeedToSaveLocal();
        }
    }
}

PlayerData& ProgressManager::playerData() {
    ManagerState& s = S();
    if (!s.playerData) {
        Init();
        s.playerData = saver().Load();
        if (!s.playerData)
            s.playerData = CreateDefaultData(std::string());
        else if (const std::vector<std::string> changes = s.playerData->RepairOutOfRange(); !changes.empty())
            KeepRepairedOriginal(changes);
    }
    return *s.playerData;
}

void ProgressManager::SetPlayerData(PlayerData data) {
    ManagerState& s = S();
    if (!s.playerData)
        Init();
    s.playerData = std::move(data);
    MarkDirty();
}

PlayerData ProgressManager::CreateDefaultData(const std::string& userId) { return PlayerData(userId, 0); }

void ProgressManager::SetSaver(std::unique_ptr<IDataSerializer<PlayerData>> saver) {
    S().saver = std::move(saver);
}

IDataSerializer<PlayerData>& ProgressManager::saver() {
    ManagerState& s = S();
    if (!s.saver)
        s.saver = std::make_unique<PlayerPrefsSerializer<PlayerData>>();
    return *s.saver;
}

DataMergeResult ProgressManager::MergeData(std::string_view newJsonData) {
    if (newJsonData.empty())
        return DataMergeResult::EmptyData;
    engine::Result<PlayerDataProxy> proxy = engine::JsonUtility::FromJson<PlayerDataProxy>(newJsonData);
    if (!proxy.ok()) {
        engine::Log::Error("[ProgressManager] the cloud copy of the player record cannot be read (" +
                           proxy.error() + "); the local record stays");
        return DataMergeResult::EmptyData;
    }
    PlayerData& record = playerData();
    const bool sameUser = proxy->UserId == record.UserId;
    if (sameUser && proxy->LastTime < record.LastTime)
        return DataMergeResult::LocalDataNewest;
    const engine::Status merged = engine::JsonUtility::FromJsonOverwrite(newJsonData, record);
    if (!merged.ok()) {
        engine::Log::Error("[ProgressManager] the cloud copy of the player record cannot be merged (" +
                           merged.error() + "); the local record stays");
        return DataMergeResult::EmptyData;
    }
    for (const std::string& change : record.RepairOutOfRange())
        engine::Log::Warning("[ProgressManager] the cloud copy of the player record: " + change);
    return sameUser ? DataMergeResult::CloudDataNewest : DataMergeResult::UserIDMismatch;
}

void ProgressManager::CheckIsNeedToSaveLocal() {
    ManagerState& s = S();
    if (!s.isDataDirty)
        return;
    if (playerData().UserId.empty()) {
        // Not signed in yet (offline since the first start): the progress is kept all the same,
        // with its save time left as it was, so that it never counts as newer than an account's
        // cloud copy when a later sign-in merges the two. The flag stays set, so the first check
        // after an id has been given saves it with its time.
        if (!s.keptWithoutId && saver().Save(playerData()))
            s.keptWithoutId = true;
        return;
    }
    s.isDataDirty = false;
    SaveLocal();
}

void ProgressManager::SaveLocal() {
    PlayerData& record = playerData();
    record.LastTime = GetNowTimestampTicks();
    if (!saver().Save(record)) {
        // Still unsaved: the next check tries again.
        S().isDataDirty = true;
        return;
    }
    OnLastTimeChanged.Invoke(record.LastTime);
}

bool ProgressManager::isDataDirty() { return S().isDataDirty; }

void ProgressManager::MarkDirty() {
    S().isDataDirty = true;
    S().keptWithoutId = false;
}

void ProgressManager::SaveAll(bool notifyListeners) {
    MarkDirty();
    if (notifyListeners && OnDataChanged.HasSubscribers())
        OnDataChanged.Invoke(playerData());
}

void ProgressManager::RaiseDataPart(const char* fieldName, std::string jsonData) {
    MarkDirty();
    if (!OnDataPartChanged.HasSubscribers())
        return;
    DataPart part;
    part.UserId = playerData().UserId;
    part.FieldName = fieldName;
    part.JsonData = std::move(jsonData);
    OnDataPartChanged.Invoke(part);
}

void ProgressManager::SendNewCurrencies() {
    RaiseDataPart("Currencies", engine::JsonUtility::ToJson(playerData().Currencies));
}

void ProgressManager::SendNewSkin() {
    JsonWrapper<decltype(PlayerData::OwnedSkins)> wrapper{playerData().OwnedSkins};
    RaiseDataPart("OwnedSkins", wrapper.ToJson());
}

void ProgressManager::SaveSettings() {
    RaiseDataPart("Settings", engine::JsonUtility::ToJson(playerData().Settings));
}

void ProgressManager::UpdateSessions() {
    PlayerData& record = playerData();
    if (record.Sessions < std::numeric_limits<int>::max())
        ++record.Sessions;
    RaiseDataPart("Sessions", std::to_string(record.Sessions));
}

void ProgressManager::SetCoins(int coins) {
    playerData().Currencies.Coins = coins;
    SendNewCurrencies();
    OnCoinsChanged.Invoke(coins);
}

void ProgressManager::AddCoins(int amount) {
    // Kept inside the balance's range instead of wrapping round to a negative balance.
    const std::int64_t sum = static_cast<std::int64_t>(playerData().Currencies.Coins) + amount;
    SetCoins(static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

bool ProgressManager::TryBuyCoins(int amount) {
    const int balance = playerData().Currencies.Coins;
    if (balance < amount)
        return false;
    const std::int64_t rest = static_cast<std::int64_t>(balance) - amount;
    SetCoins(static_cast<int>(std::min<std::int64_t>(rest, std::numeric_limits<int>::max())));
    return true;
}

IProgressCloudDatabase* ProgressManager::CloudDatabase() {
    ManagerState& s = S();
    return s.cloudLookup ? s.cloudLookup() : nullptr;
}

void ProgressManager::SetCloudDatabaseLookup(std::function<IProgressCloudDatabase*()> lookup) {
    S().cloudLookup = std::move(lookup);
}

void ProgressManager::SendNewHighScore(int highScore) {
    PlayerData& record = playerData();
    record.HighScore = highScore;
    MarkDirty();
    if (IProgressCloudDatabase* db = CloudDatabase())
        db->UpdateUserValue(record.UserId, "HighScore", engine::Json(highScore));
    else
        engine::Log::Debug("[ProgressManager] no cloud login manager: the high score stays local");
}

void ProgressManager::CreateLeaderboardForPlayer(int highScore) {
    IProgressCloudDatabase* db = CloudDatabase();
    if (db == nullptr) {
        engine::Log::Debug("[ProgressManager] no cloud login manager: no leaderboard entry written");
        return;
    }
    const PlayerData& record = playerData();
    LeaderBordData entry;
    entry.UserId = record.UserId;
    entry.UserName = record.UserName;
    entry.HighScore = highScore;
    entry.CharacterSkin = record.Settings.CurrentSkin;
    db->UpdateLeaderBoard(entry);
}

void ProgressManager::SetNewLeaderBordFieldValue(const std::string& fieldName, const engine::Json& value) {
    IProgressCloudDatabase* db = CloudDatabase();
    if (db == nullptr) {
        engine::Log::Debug("[ProgressManager] no cloud login manager: leaderboard field '" + fieldName +
                           "' not written");
        return;
    }
    db->UpdateLeaderBordField(playerData().UserId, fieldName, value);
}

std::int64_t ProgressManager::GetNowTimestampTicks() { return engine::WallClock::UtcNowTicks(); }

std::int64_t ProgressManager::GetNowTimestampSeconds() { return engine::WallClock::UtcNowUnixSeconds(); }

std::int64_t ProgressManager::GetTimestampSeconds(std::chrono::system_clock::time_point date) {
    return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

GameData& ProgressManager::gameData() {
    ManagerState& s = S();
    if (s.gameData)
        return *s.gameData;
    s.gameData = RemoteConfigSerializer().Load();
    if (s.gameData)
        CheckBalanceValues(*s.gameData, "stored");
    else
        s.gameData.emplace();
    RequestRemoteBalance();
    // The provider may have answered at once (no network) and replaced the record.
    return *s.gameData;
}

void ProgressManager::SetGameData(GameData data) {
    ManagerState& s = S();
    CheckBalanceValues(data, "new");
    s.gameData = std::move(data);
    RemoteConfigSerializer().Save(*s.gameData);
}

ProgressManager::RemoteStatus ProgressManager::CurrentRemoteStatus() { return S().remoteStatus; }

void ProgressManager::Reset() {
    ManagerState& s = S();
    if (engine::Component* host = s.host.get())
        host->StopAllRoutines();
    if (s.remoteRetry)
        engine::Network::ReachabilityChanged().Remove(s.remoteRetry);
    s = ManagerState{};
    OnLastTimeChanged.Clear();
    OnDataChanged.Clear();
    OnDataPartChanged.Clear();
    OnCoinsChanged.Clear();
    onFetchedRemoteConfigs.Clear();
}

} // namespace Player
