#pragma once

#include "engine/core/Event.h"
#include "game/cloud/LoginStatus.h"
#include "game/player/DataPart.h"
#include "game/player/PlayerData.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZorvGames::PlayerSystem::Firebase {

/// What the start-up sequence needs of the cloud login manager: it signs the player in with the
/// platform game service's id, loads the cloud copy of the record and mirrors progress changes
/// to the cloud. It outlives the start-up scene; Current() finds the one in use. Main thread only.
class ICloudLoginManager {
public:
    virtual ~ICloudLoginManager() = default;

    /// The account check found no node for the account id.
    engine::Event<const std::string&> onCreateUser;
    /// The account check found the node (true, the id), or a sign-in failed (false, the error).
    engine::Event<bool, const std::string&> onUserSingIn;
    /// The cloud read of the player node: success and the node's JSON text.
    engine::Event<bool, const std::string&> onPlayerData;

    [[nodiscard]] virtual LoginStatus loginStatus() const = 0;
    virtual void SetLoginStatus(LoginStatus status) = 0;

    /// When connected, starts the authentication and the database root; otherwise nothing.
    virtual void Init() = 0;
    /// Whether the platform game service (SocialProvider) is ready to give an id.
    [[nodiscard]] virtual bool IsSocialProviderReady() = 0;
    /// The game service's id, or the device's unique identifier when that is empty.
    [[nodiscard]] virtual std::string GetSocialUserId() = 0;
    /// Signs in with that id (credential sign-in, else anonymous and linking).
    virtual void SignIn(const std::string& SignInUserId) = 0;
    /// The connection state; reading it may notice a change.
    [[nodiscard]] virtual bool IsInternetConnected() = 0;

    // Handlers of the sign-in events (wired by the start-up sequence).
    virtual void OnNewUserCreated(const std::string& userId) = 0;
    virtual void OnUserSingIn(bool isSuccess, const std::string& userId) = 0;
    virtual void OnPlayerData(bool isSuccess, const std::string& data) = 0;
    // Handlers of the progress manager's change events (wired by the start-up sequence).
    virtual void OnLastTimeChanged(std::int64_t timestamp) = 0;
    virtual void OnDataChanged(const ZorvGames::InnerPlayer::PlayerData& data) = 0;
    virtual void OnDataPartChanged(const Player::DataPart& data) = 0;

    /// The manager in use: what the lookup gives, else the process's offline manager.
    static ICloudLoginManager& Current();
    /// How the manager in use is found (the cloud's own manager sets it); an empty function goes
    /// back to the offline manager.
    static void SetLookup(std::function<ICloudLoginManager*()> lookup);
};

} // namespace ZorvGames::PlayerSystem::Firebase
