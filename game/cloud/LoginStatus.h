#pragma once

namespace ZorvGames::PlayerSystem::Firebase {

/// How far the sign-in has come; the start-up screen shows a text for each value.
enum class LoginStatus : int {
    None = 0,
    Loading = 1,
    NeedToSignIn = 2,
    SignInAsGuest = 3,
    SignInByServices = 4,
    LinkingGuest = 5,
    LinkingServices = 6,
    LoadingSaveData = 7,
    Complete = 8,
};

} // namespace ZorvGames::PlayerSystem::Firebase
