#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/app/IDisposableObject.h"
#include "game/cloud/FirebaseAuthentication.h"
#include "game/cloud/FirebaseDatabaseManager.h"
#include "game/cloud/ICloudLoginManager.h"
#include "game/cloud/ISocialProvider.h"

#include <memory>
#include <optional>
#include <string>

namespace ZorvGames::PlayerSystem::Firebase {

/// Where the cloud client's calls go, from the settings "cloud.*". Against pawbolt-server (the
/// embedded one or a standalone one) everything is under "cloud.host"; a hosted project names its
/// services one by one.
struct CloudProjectSettings {
    std::string host;         ///< "cloud.host": the checked host, and the base of every service below
    std::string apiKey;       ///< "cloud.apiKey" (pawbolt-server takes any)
    std::string projectId;    ///< "cloud.projectId", for Remote Config
    std::string databaseUrl;  ///< "cloud.databaseUrl", default the host
    std::string accountsBase; ///< "cloud.accountsUrl", default <host>/identitytoolkit.googleapis.com
    std::string tokenBase;    ///< "cloud.tokenUrl", default <host>/securetoken.googleapis.com
    std::string
        remoteConfigBase;    ///< "cloud.remoteConfigUrl", default <host>/firebaseremoteconfig.googleapis.com
    std::string emailDomain; ///< "cloud.emailDomain": the accounts' e-mail domain

    static CloudProjectSettings FromSettings();
    /// "@" and the e-mail domain.
    std::string EmailSuffix() const { return "@" + emailDomain; }
};

/// The cloud login manager: signs the player in with the game service's id (the id's e-mail
/// credential, else an anonymous account linked to it), finds or makes his node under "users",
/// merges the cloud copy into the local record through the progress manager, and then mirrors every
/// announced change to the cloud field by field, with whole-record uploads at most every 5 s. It
/// watches the connection and signs in again, or reloads the cloud copy, when it comes back, and
/// tries a sign-in that failed while connected again after growing waits.
/// Lives on its own object kept across scene loads; `instance` finds it. Main thread only.
class FirebaseManager final : public engine::Component, public ICloudLoginManager {
public:
    using LoginStatus = Firebase::LoginStatus;

    /// The live manager; empty before it is made and after it is destroyed.
    static inline engine::Ref<FirebaseManager> instance;
    /// Raised once when loginStatus becomes Complete; its listeners are dropped right after.
    static inline engine::Event<> onCompleteAuthorization;
    /// Raised with false when the connection is lost, true when it comes back.
    static inline engine::Event<bool> onInternetConnection;

    /// Seconds between two full uploads of the player record.
    float _timeoutUpdatePlayerData = 5.0f;
    static constexpr float LINK_DELAY_SECONDS = 0.5f;
    static constexpr float WAITER_SECONDS = 5.0f;
    /// Seconds of real time before a failed sign-in is tried again; each further failure doubles
    /// the wait, up to RETRY_MAX_SECONDS. A success or a change of the connection starts over.
    static constexpr float RETRY_FIRST_SECONDS = 5.0f;
    static constexpr float RETRY_MAX_SECONDS = 300.0f;

    /// When a cloud is configured (not --offline, and "cloud.host" names an address): makes the
    /// manager on an object of its own kept across scene loads, unless one lives already, and puts
    /// the cloud's Remote Config service in place. Returns the manager, or null when there is no
    /// cloud (the offline manager is then used).
    static FirebaseManager* EnsureForCloud();

    FirebaseManager();
    ~FirebaseManager() override;

    void Awake() override;
    void OnDestroy() override;

    /// The collaborators, made on first use.
    FirebaseAuthentication& Auth();
    FirebaseDatabaseManager& DataBase();
    CustomSocialProviders::ISocialProvider& SocialProvider();
    /// Replaces the game service (tests); before the first use.
    void SetSocialProvider(std::unique_ptr<CustomSocialProviders::ISocialProvider> provider);
    /// Replaces the settings (tests); before the first use of Auth or DataBase.
    void SetProjectSettings(CloudProjectSettings settings) { _settings = std::move(settings); }

    LoginStatus loginStatus() const override { return _loginStatus; }
    void SetLoginStatus(LoginStatus status) override { _loginStatus = status; }
    bool isNewUser() const { return _isNewUser; }

    void Init() override;
    bool IsSocialProviderReady() override { return SocialProvider().IsReady(); }
    std::string GetSocialUserId() override;
    void SignIn(const std::string& SignInUserId) override;
    bool IsInternetConnected() override;

    void GetUserData(const std::string& userId);
    void RegisterNewUser(const std::string& userId, const std::string& playerDataJson);
    std::string GetDefaultUserName(const std::string& userId) const;
    void UpdateUserName(const std::string& userId);

    void OnNewUserCreated(const std::string& userId) override;
    void OnUserSingIn(bool isSuccess, const std::string& userId) override;
    void OnPlayerData(bool isSuccess, const std::string& data) override;
    void OnLastTimeChanged(std::int64_t timestamp) override;
    void OnDataChanged(const ZorvGames::InnerPlayer::PlayerData& data) override;
    void OnDataPartChanged(const Player::DataPart& data) override;

    /// Whether a full upload routine runs, and whether a connection waiter runs (tests).
    bool uploadRoutineRunning() const { return static_cast<bool>(_updatePlayerDataCorotine); }
    bool waiterRunning() const { return Utilities::IDisposableObject::IsValid(_waiterToken); }
    bool cloudBehind() const { return _cloudBehind; }
    /// Whether a sign-in waits for its answers, whether a retry is waiting, and the wait the next
    /// failure will get (tests).
    bool signInInFlight() const { return _signInInFlight; }
    bool retryPending() const { return static_cast<bool>(_retryRoutine); }
    float nextRetrySeconds() const { return _retryDelay; }

private:
    /// The account check: the node of the signed-in account exists, or not, or could not be read.
    void CheckAccount(const std::string& userId);
    void ReportSignInFailure(const std::optional<std::string>& error);
    /// After a failed sign-in with the connection up: signs in again after the current wait.
    void ScheduleRetry();
    /// Drops a waiting retry and starts the waits over (a success, a change of the connection).
    void ResetRetry();
    engine::Routine RetryRoutine(float seconds);
    void CompleteAuthorization();
    void RequestUpload(const ZorvGames::InnerPlayer::PlayerData& data);
    /// Makes an anonymous account and links it to the id's credential.
    void SignInAnonymouslyAndLink(const std::string& userId);
    /// Links the held anonymous account; `madeNow`: it was made by this attempt (else by an
    /// earlier one, and a refusal of it makes a new one).
    engine::Routine LinkingRoutine(std::string userId, bool madeNow);
    engine::Routine UpdatePlayerDataRoutine();
    engine::Routine ConnectionWaiter(std::shared_ptr<Utilities::IDisposableObject> token);
    void OnWriteDone(const std::string& path, bool ok);
    /// Reads the cloud copy again and merges it; the whole record goes up after.
    void ReloadCloudCopy();
    /// Whether changes go to the cloud as they come: signed in, merged, and no reload running.
    bool Mirroring() const;
    /// Starts the connection waiter unless one runs; true when it started one.
    bool StartWaiter();
    void OnConnectionAppear();
    void OnConnectionLose();
    /// The signed-in account's id, else the given one.
    std::string AccountIdOr(const std::string& userId);

    CloudProjectSettings _settings;
    bool _settingsRead = false;
    std::unique_ptr<FirebaseAuthentication> _auth;
    std::unique_ptr<FirebaseDatabaseManager> _dataBase;
    std::unique_ptr<CustomSocialProviders::ISocialProvider> _socialProvider;
    LoginStatus _loginStatus = LoginStatus::None;
    bool _isNewUser = false;
    bool _isUpdatePlayerData = false;
    std::optional<ZorvGames::InnerPlayer::PlayerData> _lastPlayerData;
    engine::RoutineHandle _updatePlayerDataCorotine;
    std::optional<bool> _IsInternetConnected;
    std::shared_ptr<Utilities::IDisposableObject> _waiterToken;
    /// A write of the player's node failed: the cloud copy lacks a change until the next whole upload.
    bool _cloudBehind = false;
    /// The cloud copy is being read again to be merged.
    bool _reloading = false;
    /// A sign-in has started and its outcome (the account check's answer, or a failure) is not in.
    bool _signInInFlight = false;
    engine::RoutineHandle _retryRoutine;
    float _retryDelay = RETRY_FIRST_SECONDS;
    /// Sign-ins started in this launch (the log counts them).
    int _signInAttempts = 0;
};

} // namespace ZorvGames::PlayerSystem::Firebase
