#include "game/cloud/FirebaseManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Settings.h"
#include "engine/net/Network.h"
#include "engine/net/SystemInfo.h"
#include "game/cloud/CloudModule.h"
#include "game/cloud/DesktopSocialProvider.h"
#include "game/player/ProgressManager.h"
#include "game/remote_config/RestRemoteConfigService.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

using Player::ProgressManager;

namespace ZorvGames::PlayerSystem::Firebase {

namespace {

std::string SettingOr(const char* key, const std::string& fallback) {
    const std::string value = engine::Settings::GetString(key);
    return value.empty() ? fallback : value;
}

bool CloudConfigured() {
    const std::string host = engine::Settings::GetString("cloud.host");
    if (engine::Network::isOffline() || host.empty() || host == engine::Network::EMBEDDED_HOST)
        return false;
    // A seeded headless run repeats exactly and its wall clock is fixed: a sign-in (timed by the
    // network) would change the run, and its saves' times would mislead a cloud copy's merges.
    // It signs in only when --cloud asks for a cloud by name.
    if (engine::Application::options().headless && engine::Application::options().seed &&
        CloudModule::requestedHost.empty()) {
        engine::Log::Info(
            "[Cloud] a seeded run plays without signing in (give --cloud to sign in all the same)");
        return false;
    }
    return true;
}

} // namespace

CloudProjectSettings CloudProjectSettings::FromSettings() {
    CloudProjectSettings s;
    s.host = engine::Settings::GetString("cloud.host");
    while (!s.host.empty() && s.host.back() == '/')
        s.host.pop_back();
    s.apiKey = SettingOr("cloud.apiKey", "pawbolt-local-key");
    s.projectId = SettingOr("cloud.projectId", "pawbolt-local");
    s.databaseUrl = SettingOr("cloud.databaseUrl", s.host);
    s.accountsBase = SettingOr("cloud.accountsUrl", s.host + "/identitytoolkit.googleapis.com");
    s.tokenBase = SettingOr("cloud.tokenUrl", s.host + "/securetoken.googleapis.com");
    s.remoteConfigBase = SettingOr("cloud.remoteConfigUrl", s.host + "/firebaseremoteconfig.googleapis.com");
    s.emailDomain = SettingOr("cloud.emailDomain", "players.pawbolt.example");
    return s;
}

FirebaseManager* FirebaseManager::EnsureForCloud() {
    if (instance)
        return instance.get();
    if (!CloudConfigured())
        return nullptr;
    engine::GameObject* holder = engine::GameObject::Create("FirebaseManager");
    engine::GameObject::DontDestroyOnLoad(holder);
    FirebaseManager* manager = holder->AddComponent<FirebaseManager>();
    Services::RemoteConfigs::RemoteConfigService::SetDefaultInstance(
        std::make_shared<Services::RemoteConfigs::RestRemoteConfigService>(
            Services::RemoteConfigs::RestRemoteConfigService::SettingsFrom(
                manager->_settings.remoteConfigBase, manager->_settings.projectId,
                manager->_settings.apiKey)));
    return manager;
}

FirebaseManager::FirebaseManager() = default;

FirebaseManager::~FirebaseManager() = default;

void FirebaseManager::Awake() {
    instance = this;
    if (!_settingsRead) {
        _settings = CloudProjectSettings::FromSettings();
        _settingsRead = true;
    }
    ICloudLoginManager::SetLookup([]() -> ICloudLoginManager* { return instance.get(); });
    ProgressManager::SetCloudDatabaseLookup(
        []() -> Player::IProgressCloudDatabase* { return instance ? &instance->DataBase() : nullptr; });
}

void FirebaseManager::OnDestroy() {
    if (_waiterToken)
        _waiterToken->Dispose();
    // The game quits (or the manager goes): no sign-in is tried again.
    ResetRetry();
    // The start-up wired this manager to the progress events; they must not call it once gone.
    const void* self = static_cast<const ICloudLoginManager*>(this);
    ProgressManager::OnLastTimeChanged.RemoveAll(self);
    ProgressManager::OnDataChanged.RemoveAll(self);
    ProgressManager::OnDataPartChanged.RemoveAll(self);
    if (instance.get() == this) {
        instance.reset();
        ICloudLoginManager::SetLookup({});
        ProgressManager::SetCloudDatabaseLookup({});
    }
}

FirebaseAuthentication& FirebaseManager::Auth() {
    if (!_auth)
        _auth = std::make_unique<FirebaseAuthentication>(
            _settings.EmailSuffix(),
            AccountServiceSettings{_settings.accountsBase, _settings.tokenBase, _settings.apiKey},
            [this] { return IsInternetConnected(); });
    return *_auth;
}

FirebaseDatabaseManager& FirebaseManager::DataBase() {
    if (!_dataBase) {
        _dataBase = std::make_unique<FirebaseDatabaseManager>(
            _settings.databaseUrl, [this] { return IsInternetConnected(); },
            [this](std::function<void(const std::string&)> onToken) {
                Auth().GetIdToken(std::move(onToken));
            });
        _dataBase->onWriteDone = [this](const std::string& path, bool ok) { OnWriteDone(path, ok); };
    }
    return *_dataBase;
}

void FirebaseManager::OnWriteDone(const std::string& path, bool ok) {
    const std::string& id = ProgressManager::playerData().UserId;
    const std::string node = std::string(FirebaseDatabaseManager::USERS) + "/" + id;
    if (id.empty() || path.rfind(node, 0) != 0)
        return; // the leaderboard, or another account's node
    if (!ok) {
        // A change the cloud copy lacks: from now on its LastTime must not move on, or the stale
        // copy would win the next merge over the local record.
        if (!_cloudBehind)
            engine::Log::Warning(
                "[GameManager] the cloud copy fell behind; it is brought up to date when the "
                "cloud answers again");
        _cloudBehind = true;
        return;
    }
    if (path == node) {
        _cloudBehind = false; // the whole record went up
        return;
    }
    // The cloud answers again: merge and upload the whole record, unless that already runs.
    if (_cloudBehind && !_reloading && _loginStatus == LoginStatus::Complete)
        ReloadCloudCopy();
}

void FirebaseManager::ReloadCloudCopy() {
    _reloading = true;
    GetUserData(ProgressManager::playerData().UserId);
}

bool FirebaseManager::Mirroring() const { return _loginStatus == LoginStatus::Complete && !_reloading; }

CustomSocialProviders::ISocialProvider& FirebaseManager::SocialProvider() {
    if (!_socialProvider)
        _socialProvider = std::make_unique<CustomSocialProviders::DesktopSocialProvider>();
    return *_socialProvider;
}

void FirebaseManager::SetSocialProvider(std::unique_ptr<CustomSocialProviders::ISocialProvider> provider) {
    _socialProvider = std::move(provider);
}

void FirebaseManager::Init() {
    if (!IsInternetConnected())
        return;
    Auth().Init();
    DataBase().Init();
}

std::string FirebaseManager::GetSocialUserId() {
    std::optional<std::string> id = SocialProvider().RetrieveSocialUserId();
    if (!id || id->empty())
        return engine::SystemInfo::deviceUniqueIdentifier();
    return *id;
}

std::string FirebaseManager::AccountIdOr(const std::string& userId) {
    if (const FirebaseUser* user = Auth().User(); user && !user->UserId.empty())
        return user->UserId;
    return userId;
}

void FirebaseManager::SignIn(const std::string& SignInUserId) {
    if (!IsInternetConnected()) {
        engine::Log::Warning(" no Internet!");
        StartWaiter();
        return;
    }
    // One sign-in at a time: a second one would race the first to make or link the account.
    if (_signInInFlight) {
        engine::Log::Info("[GameManager] a sign-in is on its way already; no second one");
        return;
    }
    _signInInFlight = true;
    ++_signInAttempts;
    engine::Ref<FirebaseManager> self = this;
    Auth().SignInByUserId(
        SignInUserId,
        [self, SignInUserId] {
            if (self)
                self->CheckAccount(SignInUserId);
        },
        [self, SignInUserId](const std::optional<std::string>&) {
            if (!self)
                return;
            // An earlier attempt made an anonymous account and failed to link it: linking that
            // one again leaves no account behind on the server for every passing fault.
            if (self->Auth().HoldsUnlinkedAccount()) {
                engine::Log::Info("[GameManager] linking the anonymous account made before, " +
                                  self->Auth().User()->UserId);
                self->StartRoutine(self->LinkingRoutine(SignInUserId, false));
                return;
            }
            self->SignInAnonymouslyAndLink(SignInUserId);
        });
}

void FirebaseManager::SignInAnonymouslyAndLink(const std::string& userId) {
    engine::Log::Info(" Signing Anounymously with : "); // the id stays out of the log
    engine::Ref<FirebaseManager> self = this;
    Auth().SignInAnonymous(
        [self, userId] {
            if (self)
                self->StartRoutine(self->LinkingRoutine(userId, true));
        },
        [self](const std::optional<std::string>& error) {
            if (self)
                self->ReportSignInFailure(error);
        });
}

engine::Routine FirebaseManager::LinkingRoutine(std::string userId, bool madeNow) {
    if (userId.empty()) {
        _signInInFlight = false; // signed in anonymously, with nothing to link to
        co_return;
    }
    co_await engine::WaitForSecondsRealtime{LINK_DELAY_SECONDS};
    engine::Log::Info(" Linking with : "); // the id stays out of the log
    engine::Ref<FirebaseManager> self = this;
    try {
        Auth().LinkByUserId(
            userId,
            [self, userId] {
                if (self)
                    self->CheckAccount(userId);
            },
            [self, userId, madeNow](const std::optional<std::string>& error) {
                if (!self)
                    return;
                if (!madeNow && FirebaseAuthentication::IsAccountRefused(error)) {
                    // The account made before is gone, or its tokens are refused: only now
                    // is another one made.
                    engine::Log::Info("[GameManager] the anonymous account made before is refused; "
                                      "making a new one");
                    self->Auth().ForgetUser();
                    self->SignInAnonymouslyAndLink(userId);
                    return;
                }
                self->ReportSignInFailure(error);
            });
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(" Error when Linking ") + typeid(e).name() + " " + e.what());
        // No answer will come for this sign-in: it failed, and may be tried again.
        ReportSignInFailure(std::string(e.what()));
    }
}

void FirebaseManager::CheckAccount(const std::string& userId) {
    const std::string id = AccountIdOr(userId);
    engine::Ref<FirebaseManager> self = this;
    DataBase().CheckUserExists(
        id,
        [self, id](bool exists) {
            if (!self)
                return;
            self->_signInInFlight = false;
            if (exists)
                self->onUserSingIn.Invoke(true, id);
            else
                self->onCreateUser.Invoke(id);
        },
        [self](const std::string& reason) {
            // Not an answer that the account is new: making a node now could overwrite the
            // player's cloud copy. The sign-in counts as failed and is tried again later.
            if (self)
                self->ReportSignInFailure("the account check could not be made: " + reason);
        });
}

void FirebaseManager::ReportSignInFailure(const std::optional<std::string>& error) {
    _signInInFlight = false;
    onUserSingIn.Invoke(false, error.value_or(std::string()));
}

void FirebaseManager::ScheduleRetry() {
    // Offline, the connection waiter signs in when the connection comes back.
    if (_retryRoutine || !IsInternetConnected())
        return;
    const float wait = _retryDelay;
    _retryDelay = std::min(_retryDelay * 2.0f, RETRY_MAX_SECONDS);
    engine::Log::Warning("[GameManager] sign-in attempt " + std::to_string(_signInAttempts) +
                         " failed; trying again in " + std::to_string(static_cast<int>(wait)) + " s");
    _retryRoutine = StartRoutine(RetryRoutine(wait));
}

void FirebaseManager::ResetRetry() {
    if (_retryRoutine)
        StopRoutine(_retryRoutine);
    _retryRoutine = {};
    _retryDelay = RETRY_FIRST_SECONDS;
}

engine::Routine FirebaseManager::RetryRoutine(float seconds) {
    // Real time: a paused game still gets signed in.
    co_await engine::WaitForSecondsRealtime{seconds};
    _retryRoutine = {};
    if (_loginStatus != LoginStatus::NeedToSignIn || _signInInFlight)
        co_return;
    engine::Log::Info("[GameManager] signing in again (attempt " + std::to_string(_signInAttempts + 1) + ")");
    Init();
    SignIn(GetSocialUserId());
}

void FirebaseManager::OnNewUserCreated(const std::string& userId) {
    (void)IsInternetConnected();
    engine::Log::Info("[GameManager] On NewUser Created: " + userId);
    _isNewUser = true;
    auto& record = ProgressManager::playerData();
    record.UserId = userId;
    UpdateUserName(userId);
    RegisterNewUser(userId, engine::JsonUtility::ToJson(record));
    OnUserSingIn(true, userId);
}

void FirebaseManager::RegisterNewUser(const std::string& userId, const std::string& playerDataJson) {
    DataBase().RegisterNewUser(AccountIdOr(userId), playerDataJson);
}

void FirebaseManager::OnUserSingIn(bool isSuccess, const std::string& userId) {
    (void)IsInternetConnected();
    engine::Log::Info(std::string("[GameManager] On User SingIn isSuccess = ") +
                      (isSuccess ? "True" : "False"));
    if (!isSuccess) {
        if (!userId.empty())
            engine::Log::Warning("[GameManager] sign-in failed: " + userId);
        // Not signed in yet (the first sign-in, or a later one after a failure): stay at
        // NeedToSignIn and try again later, so that one passing fault does not keep the player
        // off the cloud for the whole launch.
        if (_loginStatus == LoginStatus::Loading || _loginStatus == LoginStatus::NeedToSignIn) {
            _loginStatus = LoginStatus::NeedToSignIn;
            ScheduleRetry();
        } else {
            CompleteAuthorization();
        }
        return;
    }
    ResetRetry();
    if (_isNewUser) {
        ProgressManager::SaveAll(false);
        CompleteAuthorization();
        return;
    }
    auto& record = ProgressManager::playerData();
    if (record.UserId != userId) {
        if (record.UserId.empty())
            record.UserId = userId;
        else
            engine::Log::Error("[GameManager] User ID != Local User");
    }
    UpdateUserName(userId);
    _loginStatus = LoginStatus::LoadingSaveData;
    GetUserData(userId);
}

void FirebaseManager::CompleteAuthorization() {
    _loginStatus = LoginStatus::Complete;
    onCompleteAuthorization.Invoke();
    onCompleteAuthorization.Clear();
}

void FirebaseManager::GetUserData(const std::string& userId) {
    const std::string id = AccountIdOr(userId);
    engine::Ref<FirebaseManager> self = this;
    DataBase().GetUserData(
        id,
        [self](const std::string& text) {
            if (self)
                self->onPlayerData.Invoke(true, text);
        },
        [self](const std::optional<std::string>& error) {
            engine::Log::Warning("[GameManager] the cloud copy could not be loaded: " +
                                 error.value_or("no reason given"));
            if (self)
                self->_reloading = false;
        });
}

void FirebaseManager::OnPlayerData(bool isSuccess, const std::string& data) {
    (void)IsInternetConnected();
    if (isSuccess) {
        const Player::DataMergeResult merged = ProgressManager::MergeData(data);
        // A record taken from the cloud is kept locally too (at the next save check), so this
        // install has it when it next starts without a connection.
        if (merged == Player::DataMergeResult::CloudDataNewest ||
            merged == Player::DataMergeResult::UserIDMismatch)
            ProgressManager::SaveAll(false);
    }
    _reloading = false;
    RequestUpload(ProgressManager::playerData());
    CompleteAuthorization();
}

std::string FirebaseManager::GetDefaultUserName(const std::string& userId) const {
    return FirebaseAuthentication::GetGuestName(userId);
}

void FirebaseManager::UpdateUserName(const std::string&) {
    std::optional<std::string> name;
    if (SocialProvider().IsReady())
        name = SocialProvider().RetrieveSocialUserName();
    ProgressManager::playerData().UserName =
        name && !name->empty() ? *name : GetDefaultUserName(engine::SystemInfo::deviceUniqueIdentifier());
}

void FirebaseManager::OnLastTimeChanged(std::int64_t timestamp) {
    (void)IsInternetConnected();
    // Before the cloud copy is merged, or while it lacks a change, a newer time would make a stale
    // cloud copy win the merge.
    if (!Mirroring() || _cloudBehind)
        return;
    DataBase().UpdateUserValue(ProgressManager::playerData().UserId, "LastTime", engine::Json(timestamp));
}

void FirebaseManager::OnDataPartChanged(const Player::DataPart& data) {
    (void)IsInternetConnected();
    if (data.FieldName.empty() || data.JsonData.empty() || data.UserId.empty())
        return;
    // Until the merge the whole record goes up after it instead.
    if (!Mirroring())
        return;
    if (data.SubFieldName.empty())
        DataBase().UpdateUserValue(data.UserId, data.FieldName, data.JsonData);
    else
        DataBase().UpdateUserValueSubValue(data.UserId, data.FieldName, data.SubFieldName, data.JsonData);
}

void FirebaseManager::OnDataChanged(const ZorvGames::InnerPlayer::PlayerData& data) {
    (void)IsInternetConnected();
    // Until the merge a local record must not replace the cloud copy; the merge uploads it.
    if (!Mirroring())
        return;
    RequestUpload(data);
}

void FirebaseManager::RequestUpload(const ZorvGames::InnerPlayer::PlayerData& data) {
    if (data.UserId.empty())
        return; // no node to write to
    _lastPlayerData = data;
    _isUpdatePlayerData = true;
    if (!_updatePlayerDataCorotine)
        _updatePlayerDataCorotine = StartRoutine(UpdatePlayerDataRoutine());
}

engine::Routine FirebaseManager::UpdatePlayerDataRoutine() {
    while (_isUpdatePlayerData) {
        co_await engine::NextFrame{};
        _isUpdatePlayerData = false;
        if (_lastPlayerData)
            DataBase().UpdateUserData(_lastPlayerData->UserId, engine::JsonUtility::ToJson(*_lastPlayerData));
        // Real time: a paused game still uploads.
        co_await engine::WaitForSecondsRealtime{_timeoutUpdatePlayerData};
    }
    _updatePlayerDataCorotine = {};
}

bool FirebaseManager::IsInternetConnected() {
    const bool now = engine::Network::IsReachable();
    if (!_IsInternetConnected) {
        _IsInternetConnected = now;
        return now;
    }
    if (*_IsInternetConnected != now) {
        _IsInternetConnected = now;
        if (now)
            OnConnectionAppear();
        else
            OnConnectionLose();
    }
    return now;
}

bool FirebaseManager::StartWaiter() {
    if (Utilities::IDisposableObject::IsValid(_waiterToken))
        return false;
    _waiterToken = std::make_shared<Utilities::IDisposableObject>();
    StartRoutine(ConnectionWaiter(_waiterToken));
    return true;
}

void FirebaseManager::OnConnectionLose() {
    ResetRetry(); // the waiter takes over
    if (StartWaiter())
        onInternetConnection.Invoke(false);
}

engine::Routine FirebaseManager::ConnectionWaiter(std::shared_ptr<Utilities::IDisposableObject> token) {
    while (Utilities::IDisposableObject::IsValid(token) && !IsInternetConnected()) {
        engine::Log::Warning(" now is Enabled Waiter For internet!");
        co_await engine::WaitForSecondsRealtime{WAITER_SECONDS};
    }
}

void FirebaseManager::OnConnectionAppear() {
    ResetRetry();
    if (Utilities::IDisposableObject::IsValid(_waiterToken)) {
        _waiterToken->Dispose();
        const std::string id = GetSocialUserId();
        if (_loginStatus == LoginStatus::Complete) {
            _reloading = true;
            GetUserData(id);
        } else {
            Init();
            SignIn(id);
        }
    }
    onInternetConnection.Invoke(true);
}

} // namespace ZorvGames::PlayerSystem::Firebase
