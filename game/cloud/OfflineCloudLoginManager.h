#pragma once

#include "game/cloud/ICloudLoginManager.h"

namespace ZorvGames::PlayerSystem::Firebase {

/// The cloud login manager with no cloud behind it: the connection is always down, so the
/// start-up takes its "no connection" way (local record only) and every cloud write is dropped.
/// The game service counts as ready and the id is the device's unique identifier.
class OfflineCloudLoginManager final : public ICloudLoginManager {
public:
    LoginStatus loginStatus() const override { return _loginStatus; }
    void SetLoginStatus(LoginStatus status) override { _loginStatus = status; }

    void Init() override {}
    bool IsSocialProviderReady() override { return true; }
    std::string GetSocialUserId() override;
    /// Logs " no Internet!" and stays where it is: there is no connection to wait for.
    void SignIn(const std::string& SignInUserId) override;
    bool IsInternetConnected() override { return false; }

    void OnNewUserCreated(const std::string&) override {}
    void OnUserSingIn(bool, const std::string&) override {}
    void OnPlayerData(bool, const std::string&) override {}
    void OnLastTimeChanged(std::int64_t) override {}
    void OnDataChanged(const ZorvGames::InnerPlayer::PlayerData&) override {}
    void OnDataPartChanged(const Player::DataPart&) override {}

    int signInCalls() const { return _signInCalls; }

private:
    LoginStatus _loginStatus = LoginStatus::None;
    int _signInCalls = 0;
};

} // namespace ZorvGames::PlayerSystem::Firebase
